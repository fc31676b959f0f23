#include "ui/win32/main_form.h"

#include "core/os/utf16_win32.h"
#include "core/process.h"
#include "core/self_test.h"
#include "ui/log_file.h"
#include "ui/log_text.h"

namespace quorvex::win32 {

TMainForm::TMainForm(HINSTANCE Instance)
    : Window_(Instance, [this](std::string_view Name) { Clicked(Name); }) {}

void TMainForm::Clicked(std::string_view ControlName) {
    if (ControlName == "OpenFileButton") {
        OpenFileButtonClick();
    } else if (ControlName == "TestCRCButton") {
        TestCRCButtonClick();
    } else if (ControlName == "btnSaveMemo") {
        btnSaveMemoClick();
    }
}

void TMainForm::LogMessage(const std::string& Msg) {
    const std::wstring Text = Window_.MemoText();
    Window_.AppendToMemo(LogInsertion(std::wstring_view(Text), Utf8ToWide(Msg)));
}

void TMainForm::OpenFileButtonClick() {
    if (!OpenDialog_.Execute(Window_.Handle())) {
        return;
    }
    // An error of the check becomes a line of the log, not a message box.
    ProcessFileGuarded(WideToUtf8(OpenDialog_.FileName()), *this);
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
