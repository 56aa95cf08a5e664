#include "window/win32/form_controls.h"

#include <string>

#include "platform/win32/utf.h"

namespace zorth {
namespace {

// How many entries the config list shows when it drops down.
constexpr int DroppedRows = 8;

// The option group starts at the first option of a frame; every other
// control starts a group of its own, so the automatic option buttons turn
// off exactly their own siblings.
bool StartsGroup(std::size_t index) {
    const auto& control = Controls[index];
    if (control.kind != ControlKind::OptionButton || index == 0) return true;
    const auto& before = Controls[index - 1];
    return before.kind != ControlKind::OptionButton || before.parent != control.parent;
}

Rect PlaceOf(ControlId id, UINT dpi) {
    return ToPixels(ClientRectTwips(id), static_cast<int>(dpi));
}

// The closed drop-down list is as high as its font makes it; this brings it
// to `height`. Measured again after each change: Wine reports the field's
// height with a margin that setting it does not take, so one step can miss.
void FitClosedHeight(HWND list, int height) {
    auto field = static_cast<int>(SendMessageW(list, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT shown{};
        GetWindowRect(list, &shown);
        const int difference = height - (shown.bottom - shown.top);
        if (difference == 0 || field + difference <= 0) break;
        field += difference;
        SendMessageW(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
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

FormFonts FormFonts::At(UINT dpi) {
    const int hundredths = static_cast<int>(LauncherWindow.fontPoints * 100 + 0.5);
    const int height = -MulDiv(hundredths, static_cast<int>(dpi), 72 * 100);
    const std::wstring face = Widen(LauncherWindow.fontFace);
    const auto font = [&](int weight) {
        return ScopedFont(CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
    };
    return {font(FW_NORMAL), font(FW_BOLD)};
}

ScopedMenu CreateFormMenuBar() {
    ScopedMenu menu(CreateMenu());
    if (!menu) return menu;
    // Plain items on the bar itself: choosing one sends WM_COMMAND at once.
    for (const auto& item : MenuBar)
        AppendMenuW(menu.Get(), MF_STRING, static_cast<UINT_PTR>(item.command), Widen(item.text).c_str());
    return menu;
}

bool CreateFormControls(HWND window, HINSTANCE instance, UINT dpi, const FormFonts& fonts,
                        std::array<HWND, ControlCount>& controls) {
    // Top to bottom: the controls in table order, then the frames beneath
    // everything, so no frame ever paints over what sits in it. Each new
    // child goes beneath its siblings, so creating them in that order does it.
    for (const bool frames : {false, true}) {
        for (std::size_t index = 0; index < Controls.size(); ++index) {
            const auto& control = Controls[index];
            if ((control.kind == ControlKind::Frame) != frames) continue;
            const std::wstring text = control.kind == ControlKind::Image ? std::wstring() : Widen(control.text);
            const Rect place = PlaceOf(control.id, dpi);
            // The id is the table's, for the window procedure and outside drivers.
            const HWND handle =
                CreateWindowExW(ControlExStyleOf(control.kind), ControlClassOf(control.kind), text.c_str(),
                                ControlStyleOf(index), place.left, place.top, place.width, place.height, window,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control.id)), instance, nullptr);
            if (!handle) return false;
            controls[index] = handle;
            SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Of(control)), FALSE);
            if (control.kind == ControlKind::DropDownList) PlaceFormControl(handle, control, dpi);
            if (control.kind == ControlKind::TextBox) SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);
            if (control.startsOn) SendMessageW(handle, BM_SETCHECK, BST_CHECKED, 0);
        }
    }
    return true;
}

void PlaceFormControl(HWND handle, const Control& control, UINT dpi) {
    const Rect place = PlaceOf(control.id, dpi);
    int height = place.height;
    if (control.kind == ControlKind::DropDownList) {
        // A drop-down list's window height is that of its dropped list.
        const auto row = static_cast<int>(SendMessageW(handle, CB_GETITEMHEIGHT, 0, 0));
        height += DroppedRows * (row > 0 ? row : place.height) + 2;
    }
    SetWindowPos(handle, nullptr, place.left, place.top, place.width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (control.kind == ControlKind::DropDownList) FitClosedHeight(handle, place.height);
}

}  // namespace zorth
