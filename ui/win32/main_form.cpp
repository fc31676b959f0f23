#include "ui/win32/main_form.h"

#include <filesystem>

#include "core/os/utf16_win32.h"
#include "core/process.h"
#include "core/self_test.h"
#include "ui/log_file.h"
#include "ui/log_text.h"

namespace quorvex::win32 {

TMainForm::TMainForm(HINSTANCE Instance)
    : Window_(
          Instance, [this](std::string_view Name) { Clicked(Name); },
          [this](const std::vector<std::wstring>& Files) { FilesDropped(Files); }) {}

void TMainForm::Clicked(std::string_view ControlName) {
    if (ControlName == "OpenFileButton") {
        OpenFileButtonClick();
    } else if (ControlName == "TestCRCButton") {
        TestCRCButtonClick();
    } else if (ControlName == "btnSaveMemo") {
        btnSaveMemoClick();
    }
}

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
    // UTF-16 code units are wchar_t on this system.
    SaveLogFile(std::u16string_view(reinterpret_cast<const char16_t*>(Text.data()), Text.size()));
}

}  // namespace quorvex::win32
