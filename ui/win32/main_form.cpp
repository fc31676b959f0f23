#include "ui/win32/main_form.h"

#include <filesystem>

#include "engine/guarded_check.h"
#include "engine/self_test.h"
#include "os/utf16_win32.h"
#include "ui/model/log_file.h"
#include "ui/model/log_text.h"

namespace quorvex::win32 {

namespace {

// FileName in full, from the current directory; as given when the system cannot say.
std::wstring FullPath(const std::wstring& FileName) {
    const DWORD Size = ::GetFullPathNameW(FileName.c_str(), 0, nullptr, nullptr);
    std::wstring Full(Size, L'\0');
    const DWORD Length =
        Size == 0 ? 0 : ::GetFullPathNameW(FileName.c_str(), Size, Full.data(), nullptr);
    if (Length == 0 || Length >= Size) {
        return FileName;
    }
    Full.resize(Length);
    return Full;
}

}  // namespace

// Each button's command is wired here, once.
TMainForm::TMainForm(HINSTANCE Instance)
    : Window_(Instance,
              {{"OpenFileButton", [this] { OpenFileButtonClick(); }},
               {"TestCRCButton", [this] { TestCRCButtonClick(); }},
               {"btnSaveMemo", [this] { btnSaveMemoClick(); }}},
              [this](const std::vector<std::wstring>& Files) { CheckImageFiles(Files); }) {}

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

void TMainForm::CheckImageFiles(const std::vector<std::wstring>& FileNames) {
    std::vector<std::wstring> FullPaths;
    for (const std::wstring& FileName : FileNames) {
        FullPaths.push_back(FullPath(FileName));
    }
    for (const std::wstring& FileName : FullPaths) {
        CheckImageFile(FileName);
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
