// The launcher window on Win32: real controls built from the control table,
// at the window's own DPI. It decides nothing; every event goes to the
// presenter.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/scoped_win.h"
#include "window/focus_order.h"
#include "window/layout.h"
#include "window/view.h"
#include "window/win32/form_controls.h"
#include "window/win32/portrait_bitmaps.h"

namespace zorth {

class LauncherPresenter;

class Win32View final : public View {
public:
    explicit Win32View(HINSTANCE instance) : instance_(instance) {}
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    // Creates the window with every control of the table, hidden, sized and
    // centred for its DPI. False when Windows refused.
    bool Create(LauncherPresenter& presenter);
    HWND Window() const { return window_; }
    // After the presenter's Load: shows the window with the focus on the
    // first control of the focus order.
    void Show(int showCommand);

    // The focus moves the controls cannot make themselves (Tab, Shift+Tab,
    // arrows in the option group). Call with every message before it is
    // translated; true when the message was used up.
    bool HandleFocusKey(const MSG& message);

    // View
    void SetText(ControlId id, std::string_view text) override;
    std::string Text(ControlId id) const override;
    void SetVisible(ControlId id, bool visible) override;
    bool IsChecked(ControlId id) const override;
    void AddItem(ControlId list, std::string_view item) override;
    std::string SelectedItemText(ControlId list) const override;
    void SetFocus(ControlId id) override;
    void Close() override;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateTooltip();
    // Everything that depends on the DPI; `suggested` is where Windows wants
    // the window after a DPI change, none at creation (then it is centred).
    void ApplyDpi(UINT dpi, const RECT* suggested);
    void ApplyFonts(UINT dpi);
    void PlaceWindow(UINT dpi, const RECT* suggested);
    void PlaceControls(UINT dpi);
    void DrawPortrait(const DRAWITEMSTRUCT& item) const;
    void Command(WPARAM wParam, LPARAM lParam);
    void Unload();

    HWND Control(ControlId id) const { return controls_[IndexOf(id)]; }
    std::optional<ControlId> ControlOfWindow(HWND window) const;
    FocusState CurrentFocusState() const;
    void MoveFocus(ControlId id);
    void TurnOptionOn(ControlId option);
    // Where the focus goes back to when the window is activated again.
    HWND FocusToRestore() const;

    HINSTANCE instance_;
    LauncherPresenter* presenter_ = nullptr;
    HWND window_ = nullptr;
    HWND tooltip_ = nullptr;  // made once the window is up (Show)
    std::array<HWND, ControlCount> controls_{};
    PortraitBitmaps portraits_;
    FormFonts fonts_;
    HWND savedFocus_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace zorth
