#include "cli/option_faces.h"

#include "cli/options.h"

namespace quorvex::cli {

namespace {

std::string Joined(const std::vector<std::string>& Words) {
    std::string Text;
    for (const std::string& Word : Words) {
        Text += (Text.empty() ? "" : " ") + Word;
    }
    return Text;
}

std::string AllForms() {
    std::vector<std::string> Forms;
    for (const Option& Entry : Options()) {
        if (IsReadOption(Entry)) {
            Forms.emplace_back(Entry.Name);
            if (!Entry.Short.empty()) {
                Forms.emplace_back(Entry.Short);
            }
        }
    }
    return Joined(Forms);
}

// What an option does, its quotes and brackets fit for zsh's single-quoted specs.
std::string MenuText(std::string_view Does) {
    std::string Quoted;
    for (const char Each : Does) {
        if (Each == '\'') {
            Quoted += "'\\''";
        } else {
            Quoted +=
                Each == '[' || Each == ']' ? "\\" + std::string(1, Each) : std::string(1, Each);
        }
    }
    return Quoted;
}

}  // namespace

std::string BashCompletion() {
    std::string Values;
    for (const Option& Entry : Options()) {
        if (Entry.Values != nullptr) {
            Values += "        " + std::string(Entry.Name) + ") words='" + Joined(Entry.Values()) +
                      "' ;;\n";
        }
    }
    return "# bash completion of quorvex-cli, written from its table of options\n"
           "_quorvex_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} words= i\n"
           "    # --name=VALUE comes as three words: --name, = and the value\n"
           "    if [[ $cur == = ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-1]} cur=\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    case $prev in\n" +
           Values +
           "    esac\n"
           "    if [[ -n $words ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        [[ ${COMP_WORDS[i]} == -- ]] && break\n"
           "    done\n"
           "    if [[ $cur == -* && $i -eq $COMP_CWORD ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           AllForms() +
           "' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _quorvex_cli quorvex-cli\n";
}

std::string ZshCompletion() {
    std::string Specs;
    for (const Option& Entry : Options()) {
        if (!IsReadOption(Entry)) {
            continue;
        }
        const std::string Name(Entry.Name);
        const std::string Text = "[" + MenuText(Entry.Does) + "]";
        std::string Value;
        if (!Entry.Argument.empty()) {
            Value = ":" + std::string(Entry.Argument) + ":" +
                    (Entry.Values != nullptr ? "(" + Joined(Entry.Values()) + ")" : " ");
        }
        if (Entry.Short.empty()) {
            Specs += "  '" + Name + (Value.empty() ? "" : "=") + Text + Value + "' \\\n";
        } else {
            const std::string Short(Entry.Short);
            Specs += "  '(" + Short + " " + Name + ")'{" + Short + "," + Name + "}'" + Text +
                     Value + "' \\\n";
        }
    }
    return "#compdef quorvex-cli\n"
           "# zsh completion of quorvex-cli, written from its table of options\n"
           "_arguments -s \\\n" +
           Specs + "  '*:file:_files'\n";
}

std::string ManualHeadings() {
    std::string Lines;
    for (const Option& Entry : Options()) {
        Lines += ManualHeading(Entry) + '\n';
    }
    return Lines;
}

}  // namespace quorvex::cli
