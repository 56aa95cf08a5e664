#include "window/win32/win32_view.h"

#include <commctrl.h>

#include <utility>

#include "platform/win32/late_calls.h"
#include "platform/win32/utf.h"
#include "window/presenter.h"
#include "window/resources/resource_ids.h"
#include "window/win32/form_controls.h"
#include "window/win32/startup_steps.h"

namespace zorth {
namespace {

constexpr wchar_t WindowClassName[] = L"ZorthLauncherWindow";
constexpr UINT DefaultDpi = 96;
// Makes the tooltip once the window is up.
constexpr UINT_PTR TooltipTimer = 1;

UINT WindowDpi(HWND window) {
    // Windows 10 1607's. Fallback: the system's DPI, from the screen's device
    // context; WM_DPICHANGED brings a window on another screen to its own.
    if (const auto getDpiForWindow = late::System().GetDpiForWindow) {
        if (const UINT dpi = getDpiForWindow(window)) return dpi;
    }
    const ScopedWindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : DefaultDpi;
}

// The outer size of the window at `dpi`: its client area (with a one-line
// menu bar) as the table gives it.
SIZE OuterSize(UINT dpi) {
    // Windows 10 1607's. Fallback: AdjustWindowRectEx, the frame at the
    // system's DPI, which is what Windows draws there.
    const auto adjustForDpi = late::System().AdjustWindowRectExForDpi;
    const int dpiValue = static_cast<int>(dpi);
    RECT rect{0, 0, TwipsToPixels(LauncherWindow.clientWidth, dpiValue),
              TwipsToPixels(LauncherWindow.clientHeight, dpiValue)};
    if (!adjustForDpi || !adjustForDpi(&rect, FormWindowStyle, TRUE, FormWindowExStyle, dpi))
        AdjustWindowRectEx(&rect, FormWindowStyle, TRUE, FormWindowExStyle);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Centred on the whole screen it opens on, taskbar or not; on a screen too
// small for it, the title bar stays reachable.
POINT CentredOrigin(HWND window, SIZE outer) {
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) screen = monitor.rcMonitor;
    return {std::max(screen.left, screen.left + (screen.right - screen.left - outer.cx) / 2),
            std::max(screen.top, screen.top + (screen.bottom - screen.top - outer.cy) / 2)};
}

bool IsClickable(ControlKind kind) {
    return kind == ControlKind::OptionButton || kind == ControlKind::CheckBox || kind == ControlKind::CommandButton;
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ZORTH_IDI_LAUNCHER), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(ZORTH_IDI_LAUNCHER), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WindowClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Win32View::~Win32View() {
    if (window_) DestroyWindow(window_);
}

bool Win32View::Create(LauncherPresenter& presenter) {
    presenter_ = &presenter;
    if (!RegisterWindowClass(instance_, &Win32View::WindowProcedure)) return false;
    ScopedMenu menu = CreateFormMenuBar();
    // Created at a provisional place: its size depends on its DPI, which is
    // only known once it exists.
    window_ = CreateWindowExW(FormWindowExStyle, WindowClassName, Widen(LauncherWindow.caption).c_str(),
                              FormWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              menu.Get(), instance_, this);
    if (!window_) return false;
    // The window destroys its menu from now on.
    menu.Release();
    StartupStepDone("window class, menu and window");
    // Its DPI is known now: the window takes its size and place, the
    // portraits are made at their size for it, and each control is created
    // once, at its place and with its font.
    const UINT dpi = WindowDpi(window_);
    fonts_ = FormFonts::At(dpi);
    PlaceWindow(dpi, nullptr);
    StartupStepDone("fonts and window place");
    portraits_.Load(instance_, dpi);
    StartupStepDone("portraits");
    if (!CreateFormControls(window_, instance_, dpi, fonts_, controls_)) return false;
    StartupStepDone("controls");
    return true;
}

// One tooltip window for every control that has a tip; a window without
// tips is still a working window.
void Win32View::CreateTooltip() {
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_,
                               nullptr);
    for (const auto& control : Controls) {
        if (control.tooltip.empty() || !tooltip_) continue;
        std::wstring text = Widen(control.tooltip);
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS | TTF_IDISHWND;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(Control(control.id));
        tool.lpszText = text.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void Win32View::ApplyDpi(UINT dpi, const RECT* suggested) {
    // Fonts first: a drop-down list's heights follow its font.
    ApplyFonts(dpi);
    PlaceWindow(dpi, suggested);
    PlaceControls(dpi);
    portraits_.Load(instance_, dpi);
    InvalidateRect(window_, nullptr, TRUE);
}

void Win32View::ApplyFonts(UINT dpi) {
    FormFonts fonts = FormFonts::At(dpi);
    std::swap(fonts_, fonts);
    for (const auto& control : Controls)
        SendMessageW(Control(control.id), WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Of(control)), FALSE);
    // The old fonts go only now, at the end of the scope, when no control uses them.
}

void Win32View::PlaceWindow(UINT dpi, const RECT* suggested) {
    const SIZE outer = OuterSize(dpi);
    const POINT origin = suggested ? POINT{suggested->left, suggested->top} : CentredOrigin(window_, outer);
    SetWindowPos(window_, nullptr, origin.x, origin.y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32View::PlaceControls(UINT dpi) {
    for (const auto& control : Controls) PlaceFormControl(Control(control.id), control, dpi);
}

void Win32View::Show(int showCommand) {
    savedFocus_ = Control(FirstFocus(CurrentFocusState()));
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    // Shown without being activated (minimized, say): the focus is set when it is.
    if (GetActiveWindow() == window_) ::SetFocus(FocusToRestore());
    // The tooltip shows only after the mouse has rested on a control: it is
    // made once the window is up and nothing else is waiting (a timer's
    // message comes only when the queue is otherwise empty).
    if (!tooltip_ && !SetTimer(window_, TooltipTimer, USER_TIMER_MINIMUM, nullptr)) CreateTooltip();
}

LRESULT CALLBACK Win32View::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* view = static_cast<Win32View*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        view->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
    auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        view->window_ = nullptr;
        view->tooltip_ = nullptr;
        view->controls_.fill(nullptr);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // No exception may unwind into the system's frames that called this (it
    // would end the launcher): an event that fails is dropped, the window stays.
    try {
        return view->Handle(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

LRESULT Win32View::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(wParam, lParam);
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlType != ODT_STATIC) break;
            DrawPortrait(item);
            return TRUE;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (ControlOfWindow(focus)) savedFocus_ = focus;
            }
            break;
        case WM_SETFOCUS:
            if (const HWND focus = FocusToRestore()) ::SetFocus(focus);
            return 0;
        case WM_DPICHANGED:
            ApplyDpi(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam != TooltipTimer) break;
            KillTimer(window_, TooltipTimer);
            if (!tooltip_) CreateTooltip();
            StartupStepDone("tooltip, after the window is up");
            return 0;
        case WM_CLOSE:
            Unload();
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32View::Command(WPARAM wParam, LPARAM lParam) {
    const WORD id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (lParam == 0) {
        if (code != 0) return;
        for (const auto& item : MenuBar)
            if (static_cast<WORD>(item.command) == id) presenter_->MenuChosen(item.command);
        return;
    }
    if (code != BN_CLICKED) return;
    const auto control = ControlOfWindow(reinterpret_cast<HWND>(lParam));
    if (control && IsClickable(ControlOf(*control).kind)) presenter_->ControlClicked(*control);
}

void Win32View::DrawPortrait(const DRAWITEMSTRUCT& item) const {
    // The parent's own background, so the picture's transparent parts show it.
    auto background =
        reinterpret_cast<HBRUSH>(SendMessageW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(item.hDC),
                                              reinterpret_cast<LPARAM>(item.hwndItem)));
    FillRect(item.hDC, &item.rcItem, background ? background : GetSysColorBrush(COLOR_BTNFACE));

    const auto id = ControlOfWindow(item.hwndItem);
    for (std::size_t row = 0; id && row < CharacterRoster::Rows.size(); ++row)
        if (PortraitOf(row) == *id) portraits_.Draw(row, item);
}

void Win32View::Unload() {
    if (unloaded_ || !window_) return;
    unloaded_ = true;
    // The window goes even when the unload step throws (memory running out
    // while the skins are cleared): after that no close would reach it.
    struct Destroy {
        HWND window;
        ~Destroy() { DestroyWindow(window); }
    } destroy{window_};
    presenter_->Unload();
}

std::optional<ControlId> Win32View::ControlOfWindow(HWND window) const {
    if (!window) return std::nullopt;
    for (std::size_t index = 0; index < controls_.size(); ++index)
        if (controls_[index] == window) return Controls[index].id;
    return std::nullopt;
}

FocusState Win32View::CurrentFocusState() const {
    FocusState state;
    for (const auto& control : Controls)
        state.SetVisible(control.id, (GetWindowLongW(Control(control.id), GWL_STYLE) & WS_VISIBLE) != 0);
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row)
        if (IsChecked(OptionOf(row))) state.optionOn = OptionOf(row);
    return state;
}

HWND Win32View::FocusToRestore() const {
    const auto state = CurrentFocusState();
    const auto saved = ControlOfWindow(savedFocus_);
    if (!saved) return Control(FirstFocus(state));
    if (state.IsVisible(*saved)) return savedFocus_;
    return Control(NextFocus(state, *saved));
}

void Win32View::MoveFocus(ControlId id) {
    ::SetFocus(Control(id));
}

void Win32View::TurnOptionOn(ControlId option) {
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row)
        SendMessageW(Control(OptionOf(row)), BM_SETCHECK, OptionOf(row) == option ? BST_CHECKED : BST_UNCHECKED, 0);
    MoveFocus(option);
    presenter_->ControlClicked(option);
}

bool Win32View::HandleFocusKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || !window_) return false;
    if (message.hwnd != window_ && GetParent(message.hwnd) != window_) return false;
    const auto from = ControlOfWindow(message.hwnd);

    if (message.wParam == VK_TAB) {
        if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
        const auto state = CurrentFocusState();
        const bool backwards = GetKeyState(VK_SHIFT) < 0;
        const ControlId target = !from       ? FirstFocus(state)
                                 : backwards ? PreviousFocus(state, *from)
                                             : NextFocus(state, *from);
        MoveFocus(target);
        // As in every dialog: a text box reached by Tab has its text selected,
        // so typing replaces it.
        if (ControlOf(target).kind == ControlKind::TextBox) SendMessageW(Control(target), EM_SETSEL, 0, -1);
        return true;
    }

    std::optional<ArrowKey> arrow;
    switch (message.wParam) {
        case VK_LEFT:
            arrow = ArrowKey::Left;
            break;
        case VK_UP:
            arrow = ArrowKey::Up;
            break;
        case VK_RIGHT:
            arrow = ArrowKey::Right;
            break;
        case VK_DOWN:
            arrow = ArrowKey::Down;
            break;
        default:
            return false;
    }
    if (!from) return false;
    const auto target = ArrowFocus(CurrentFocusState(), *from, *arrow);
    if (!target) return false;
    TurnOptionOn(*target);
    return true;
}

void Win32View::SetText(ControlId id, std::string_view text) {
    SetWindowTextW(Control(id), Widen(text).c_str());
}

std::string Win32View::Text(ControlId id) const {
    const HWND handle = Control(id);
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
    const int length = GetWindowTextW(handle, text.data(), static_cast<int>(text.size()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return Narrow(text);
}

void Win32View::SetVisible(ControlId id, bool visible) {
    const HWND handle = Control(id);
    if (!visible && GetFocus() == handle) {
        // Windows would leave the focus nowhere; it moves on as Tab would.
        auto state = CurrentFocusState();
        state.SetVisible(id, false);
        ShowWindow(handle, SW_HIDE);
        MoveFocus(NextFocus(state, id));
        return;
    }
    ShowWindow(handle, visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32View::IsChecked(ControlId id) const {
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32View::AddItem(ControlId list, std::string_view item) {
    SendMessageW(Control(list), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

std::string Win32View::SelectedItemText(ControlId list) const {
    const HWND handle = Control(list);
    const LRESULT selected = SendMessageW(handle, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return {};
    const LRESULT length = SendMessageW(handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(handle, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
    return Narrow(text);
}

void Win32View::SetFocus(ControlId id) {
    MoveFocus(id);
}

void Win32View::Close() {
    Unload();
}

}  // namespace zorth
