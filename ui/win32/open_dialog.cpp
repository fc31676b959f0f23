#include "ui/win32/open_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "os/utf16_win32.h"
#include "ui/model/pure/form_layout.h"

namespace quorvex::win32 {

namespace {

// Room for the longest path the system knows, so a chosen path is never cut.
constexpr std::size_t PathCapacity = 32768;

// One entry: its display name and its pattern, each ended by a NUL, the list by another.
std::wstring FilterList() {
    std::wstring Filter = Utf8ToWide(OpenDialogFilterName);
    Filter.push_back(L'\0');
    Filter += Utf8ToWide(OpenDialogPatternList);
    Filter.push_back(L'\0');
    Filter.push_back(L'\0');
    return Filter;
}

}  // namespace

bool OpenDialog::Execute(HWND Owner) {
    const std::wstring Filter = FilterList();
    std::vector<wchar_t> Path(PathCapacity, L'\0');
    std::copy_n(FileName_.begin(), std::min(FileName_.size(), PathCapacity - 1), Path.begin());

    OPENFILENAMEW Dialog{};
    Dialog.lStructSize = sizeof Dialog;
    Dialog.hwndOwner = Owner;
    Dialog.lpstrFilter = Filter.c_str();
    Dialog.nFilterIndex = 1;
    Dialog.lpstrFile = Path.data();
    Dialog.nMaxFile = static_cast<DWORD>(Path.size());
    // Neither the current directory is kept nor a typed name required to exist: a chosen
    // file's folder becomes the current directory, where log.txt is saved afterwards.
    Dialog.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    if (!::GetOpenFileNameW(&Dialog)) {
        return false;
    }
    FileName_ = Path.data();
    return true;
}

}  // namespace quorvex::win32
