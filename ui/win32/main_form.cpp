#include "ui/win32/main_form.h"

#include <filesystem>

#include "engine/process.h"
#include "engine/self_test.h"
#include "os/utf16_win32.h"
#include "ui/model/log_file.h"
#include "ui/model/log_text.h"

namespace quorvex::win32 {

// Each button's command is wired here, once.
TMainForm::TMainForm(HINSTANCE Instance)
    : Window_(Instance,
              {{"OpenFileButton", [this] { OpenFileButtonClick(); }},
               {"TestCRCButton", [this] { TestCRCButtonClick(); }},
               {"btnSaveMemo", [this] { btnSaveMemoClick(); }}},
              [this](const std::vector<std::wstring>& Files) { FilesDropped(Files); }) {}

void TMainForm::FilesDropped(const std::vector<std::wstring>& Files) {
    for (const std::wstring& File : Files) {
        CheckImageFile(File);
    }
}

void TMainForm::LogMessage(const std::string& Msg) {
    // Only the text's end decides how Msg is inserted.
    const std::wstring TextEnd = Window_.MemoTextEnd();
    Window_.AppendToMemo(LogInsertion(std::wstring_view(TextEnd), Utf8ToWide(Msg)));
}

void TMainForm::OpenFileButtonClick() {
    if (!OpenDialog_.Execute(Window_.Handle())) {
        return;
    }
    CheckImageFile(OpenDialog_.FileName());
}

void TMainForm::CheckImageFile(const std::wstring& FileName) {
    OpenDialog_.SetFileName(FileName);
    // The dialog does not move the current directory for a typed full path; log.txt lands
    // beside the last chosen image all the same.
    ::SetCurrentDirectoryW(std::filesystem::path(FileName).parent_path().c_str());
    // An error of the check becomes a line of the log, not a message box.
    ProcessFileGuarded(WideToUtf8(FileName), *this);
}

void TMainForm::TestCRCButtonClick() {
    RunSelfTest(*this);
}

void TMainForm::btnSaveMemoClick() {
    const std::wstring Text = Window_.MemoText();
    SaveLogFile(AsUtf16(Text));
}

}  // namespace quorvex::win32
