// The main window's stored layout as plain data, in pixels at 96 dots per inch relative to the
// window's client area. Every window toolkit builds the same window from this one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quorvex {

struct FontSpec {
    std::string_view Face;
    int PixelHeight;  // the em height of the font, without internal leading
    bool Bold;
    bool Italic;
};

struct PixelRect {
    int Left;
    int Top;
    int Width;
    int Height;
};

enum class ControlKind {
    PushButton,
    Memo,
};

struct ControlSpec {
    std::string_view Name;  // also the toolkit's object name
    ControlKind Kind;
    PixelRect Bounds;
    std::string_view Caption;  // a button's caption; the memo's first line
    FontSpec Font;
    int TabOrder;
};

// Asked for first; a toolkit falls back to its own sans-serif face where it is missing.
inline constexpr std::string_view FontFace = "Segoe UI";

inline constexpr std::string_view MainFormCaption = "Drevik ROM CRC fixer Version 1.0";
inline constexpr int MainFormClientWidth = 624;
inline constexpr int MainFormClientHeight = 441;
inline constexpr FontSpec MainFormFont{FontFace, 12, false, false};

// What the memo holds when the window is created: the greeting line and one line break.
inline constexpr std::string_view InitialLogText =
    "                                             LogMemo is greeting you!\r\n";
inline constexpr std::string_view GreetingLine = InitialLogText.substr(0, 69);

inline constexpr FontSpec ButtonFont{FontFace, 19, true, false};
inline constexpr FontSpec SaveButtonFont{FontFace, 19, true, true};
inline constexpr FontSpec MemoFont{FontFace, 16, true, false};

// In creation order. Button captions wrap onto several lines; the memo wraps long lines at its
// width, has a vertical scroll bar only and is editable. No control follows a resize.
inline constexpr std::array<ControlSpec, 4> MainFormControls{{
    {"OpenFileButton",
     ControlKind::PushButton,
     {24, 24, 161, 97},
     "Check and fix CRC",
     ButtonFont,
     0},
    {"TestCRCButton",
     ControlKind::PushButton,
     {424, 24, 169, 97},
     "Test CRC for 123456789",
     ButtonFont,
     1},
    {"LogMemo", ControlKind::Memo, {8, 136, 608, 297}, GreetingLine, MemoFont, 2},
    {"btnSaveMemo",
     ControlKind::PushButton,
     {232, 24, 145, 97},
     "Save Memo to file",
     SaveButtonFont,
     3},
}};

// The control that takes the keyboard focus when the window opens: the first in tab order.
inline constexpr std::string_view InitialFocusControl = "OpenFileButton";

// The file-open dialog's one filter; there is no entry for all files. Names match the patterns
// in any letter case.
inline constexpr std::string_view OpenDialogFilterName = "TOS Image files";
inline constexpr std::string_view OpenDialogPatternList = "*.BIN; *.IMG; *.ROM";
inline constexpr std::array<std::string_view, 3> OpenDialogPatterns{"*.BIN", "*.IMG", "*.ROM"};

// The place in the table of the control with the given name. Evaluated while compiling only:
// a name that is none of the table's reaches the throw, which no constant evaluation passes, so
// the program does not compile.
consteval std::size_t ControlIndex(std::string_view Name) {
    for (std::size_t Index = 0; Index < MainFormControls.size(); ++Index) {
        if (MainFormControls[Index].Name == Name) {
            return Index;
        }
    }
    throw "no control of the stored layout has this name";
}

// The control of the table with the given name, found while compiling.
consteval const ControlSpec& FindControl(std::string_view Name) {
    return MainFormControls[ControlIndex(Name)];
}

static_assert(&FindControl("btnSaveMemo") == &MainFormControls[3]);
static_assert(FindControl("LogMemo").Kind == ControlKind::Memo);
static_assert(FindControl(InitialFocusControl).TabOrder == 0);

}  // namespace quorvex
