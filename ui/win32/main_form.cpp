#include "ui/win32/main_form.h"

#include <string>

#include "engine/base/terminal_text.h"
#include "engine/crc/self_test.h"
#include "os/utf16_win32.h"
#include "ui/model/files/image_check.h"
#include "ui/model/files/log_file.h"
#include "ui/model/pure/log_text.h"
#include "ui/win32/window_ids.h"

namespace quorvex::win32 {

// Each button's command is wired here, once.
TMainForm::TMainForm(HINSTANCE Instance)
    : Window_(Instance,
              {{ControlId("OpenFileButton"), [this] { OpenFileButtonClick(); }},
               {ControlId("TestCRCButton"), [this] { TestCRCButtonClick(); }},
               {ControlId("btnSaveMemo"), [this] { btnSaveMemoClick(); }}},
              [this](const std::vector<std::wstring>& Files) { CheckImageFiles(Files); }) {}

// A control character in a file name is escaped as the Qt window, the command line and the page
// escape it, so that a name can neither break a line of the memo and log.txt in two, nor turn
// the text after it around, nor drive a terminal that shows log.txt.
void TMainForm::LogMessage(const std::string& Msg) {
    // Only the text's end decides how Msg is inserted.
    const std::wstring TextEnd = Window_.MemoTextEnd();
    Window_.AppendToMemo(LogInsertion(std::wstring_view(TextEnd), Utf8ToWide(EscapeControls(Msg))));
}

void TMainForm::OpenFileButtonClick() {
    if (!OpenDialog_.Execute(Window_.Handle())) {
        return;
    }
    CheckImageFiles({OpenDialog_.FileName()});
}

void TMainForm::CheckImageFiles(const std::vector<std::wstring>& FileNames) {
    std::vector<std::string> Names;
    for (const std::wstring& FileName : FileNames) {
        Names.push_back(WideToUtf8(FileName));
    }
    // The dialog does not move the current directory for a typed full path; log.txt lands
    // beside the last chosen image all the same.
    const std::vector<std::string> Checked = CheckChosenImages(Names, *this);
    if (!Checked.empty()) {
        OpenDialog_.SetFileName(Utf8ToWide(Checked.back()));
    }
}

void TMainForm::TestCRCButtonClick() {
    RunSelfTest(*this);
}

void TMainForm::btnSaveMemoClick() {
    const std::wstring Text = Window_.MemoText();
    SaveLogFile(AsUtf16(Text));
}

}  // namespace quorvex::win32
