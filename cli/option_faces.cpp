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

// The helpers of the bash completion: the word typed as the shell will read it, the values
// that it begins, and the files whose names it begins.
constexpr std::string_view BashUnquoted = R"sh(
# The word typed, as the shell will read it: without an opening quote, and without the
# backslash before an escaped character; into the variable named second.
_quorvex_cli_unquoted() {
    # Names of their own, not those of the caller's variable.
    local _qc_typed=$1 _qc_plain= _qc_i
    case $_qc_typed in
        \'*) _qc_plain=${_qc_typed#\'} ;;
        \"*) _qc_typed=${_qc_typed#\"} ;&
        *) for ((_qc_i = 0; _qc_i < ${#_qc_typed}; _qc_i++)); do
               [[ ${_qc_typed:_qc_i:1} == \\ ]] && ((++_qc_i))
               _qc_plain+=${_qc_typed:_qc_i:1}
           done ;;
    esac
    printf -v "$2" %s "$_qc_plain"
}

# The values (from the third argument on) that begin with the typed word, in any letter case;
# within an opened quote readline closes it, else a blank is escaped.
_quorvex_cli_values() {
    local cur=$1 typed=$2 word
    shift 2
    for word; do
        [[ ${word,,} == "${typed,,}"* ]] || continue
        [[ $cur == [\'\"]* ]] || printf -v word %q "$word"
        COMPREPLY+=("$word")
    done
}

# The files whose names begin with the typed word, each one offer as the file system has it,
# quoted by readline; the typed word in quotes is matched as it stands, not as a pattern.
_quorvex_cli_files() {
    local nullglob
    compopt -o filenames
    nullglob=$(shopt -p nullglob)
    shopt -s nullglob
    COMPREPLY=("$1"*)
    eval "$nullglob"
}

)sh";

// Words as a shell array's items: each in single quotes, which none of them holds.
std::string QuotedWords(const std::vector<std::string>& Words) {
    std::string Text;
    for (const std::string& Word : Words) {
        Text += (Text.empty() ? "'" : " '") + Word + "'";
    }
    return Text;
}

// Words for zsh's compadd inside a single-quoted spec: in double quotes.
std::string DoubleQuotedWords(const std::vector<std::string>& Words) {
    std::string Text;
    for (const std::string& Word : Words) {
        Text += (Text.empty() ? "\"" : " \"") + Word + "\"";
    }
    return Text;
}

}  // namespace

// A value is offered in any letter case, quoted where it has a blank; a file name is offered
// as the file system has it and left to readline to quote (compopt -o filenames), never split
// into words or taken as a pattern. The word typed so far is taken without its quoting, which
// the shell's words keep.
std::string BashCompletion() {
    std::string Values;
    for (const Option& Entry : Options()) {
        if (Entry.Values != nullptr) {
            Values += "        " + std::string(Entry.Name) + ") words=(" +
                      QuotedWords(Entry.Values()) + ") ;;\n";
        }
    }
    return "# bash completion of quorvex-cli, written from its table of options\n" +
           std::string(BashUnquoted) +
           "_quorvex_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i typed\n"
           "    local -a words=()\n"
           "    COMPREPLY=()\n"
           "    # --name=VALUE comes as three words: --name, = and the value\n"
           "    if [[ $cur == = ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-1]} cur=\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "    fi\n"
           "    _quorvex_cli_unquoted \"$cur\" typed\n"
           "    case $prev in\n" +
           Values +
           "    esac\n"
           "    if ((${#words[@]})); then\n"
           "        _quorvex_cli_values \"$cur\" \"$typed\" \"${words[@]}\"\n"
           "        return\n"
           "    fi\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        [[ ${COMP_WORDS[i]} == -- ]] && break\n"
           "    done\n"
           "    if [[ $cur == -* && $i -eq $COMP_CWORD ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W '" +
           AllForms() +
           "' -- \"$cur\")\n"
           "    else\n"
           "        _quorvex_cli_files \"$typed\"\n"
           "    fi\n"
           "}\n"
           "complete -F _quorvex_cli quorvex-cli\n";
}

// A value in any letter case (compadd's matcher, kept out of the specs, whose fields a colon
// ends); a file by _files, which quotes it.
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
                    (Entry.Values != nullptr
                         ? "{_quorvex_cli_words " + DoubleQuotedWords(Entry.Values()) + "}"
                         : " ");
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
           "_quorvex_cli_words() {\n"
           "  compadd -M 'm:{a-zA-Z}={A-Za-z}' -- \"$@\"\n"
           "}\n"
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
