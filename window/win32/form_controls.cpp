#include "window/win32/form_controls.h"

#include "platform/win32/utf.h"

namespace zorth {
namespace {

// The option group starts at the first option of a frame; every other
// control starts a group of its own, so the automatic option buttons turn
// off exactly their own siblings.
bool StartsGroup(std::size_t index) {
    const auto& control = Controls[index];
    if (control.kind != ControlKind::OptionButton || index == 0) return true;
    const auto& before = Controls[index - 1];
    return before.kind != ControlKind::OptionButton || before.parent != control.parent;
}

}  // namespace

const wchar_t* ControlClassOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Frame:
        case ControlKind::OptionButton:
        case ControlKind::CheckBox:
        case ControlKind::CommandButton:
            return L"BUTTON";
        case ControlKind::Image:
        case ControlKind::Label:
            return L"STATIC";
        case ControlKind::TextBox:
            return L"EDIT";
        case ControlKind::DropDownList:
            return L"COMBOBOX";
    }
    return L"STATIC";
}

DWORD ControlStyleOf(std::size_t index) {
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (StartsGroup(index)) style |= WS_GROUP;
    switch (Controls[index].kind) {
        case ControlKind::Frame:
            // Clipped by the controls drawn over it, which sit above it.
            return style | BS_GROUPBOX | WS_CLIPSIBLINGS;
        case ControlKind::OptionButton:
            return style | BS_AUTORADIOBUTTON | WS_TABSTOP;
        case ControlKind::CheckBox:
            return style | BS_AUTOCHECKBOX | WS_TABSTOP;
        case ControlKind::CommandButton:
            // Never BS_DEFPUSHBUTTON: Enter has no special effect.
            return style | BS_PUSHBUTTON | WS_TABSTOP;
        case ControlKind::Image:
            return style | SS_OWNERDRAW;
        case ControlKind::Label:
            return style | SS_LEFT;
        case ControlKind::TextBox:
            return style | ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
        case ControlKind::DropDownList:
            // No CBS_SORT: entries stay in the order they were added.
            return style | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    }
    return style;
}

DWORD ControlExStyleOf(ControlKind kind) {
    return kind == ControlKind::TextBox ? WS_EX_CLIENTEDGE : 0;
}

ScopedFont CreateFormFont(UINT dpi, bool bold) {
    const int hundredths = static_cast<int>(LauncherWindow.fontPoints * 100 + 0.5);
    return ScopedFont(CreateFontW(-MulDiv(hundredths, static_cast<int>(dpi), 72 * 100), 0, 0, 0,
                                  bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                  Widen(LauncherWindow.fontFace).c_str()));
}

}  // namespace zorth
