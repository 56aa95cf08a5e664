// Drives the launcher window from another process, the way a player does,
// for the end-to-end scenarios under Wine. Every wait is bounded; every
// message to the launcher's process goes with a time limit, so a hung
// launcher fails a check instead of stalling the run.
//
//   driver wait SECONDS        until the launcher window is shown
//   driver gone SECONDS        until the launcher window no longer exists
//   driver window              the window and, one line each, its controls:
//                              control ID VISIBLE LEFT TOP WIDTH HEIGHT CHECK TEXT
//                              (client coordinates; CHECK is 0/1, or - for no box)
//   driver focus [FROM SECONDS]  the id of the control with the keyboard focus (0: none);
//                              with FROM, once it has moved away from that id (or
//                              the seconds are up)
//   driver click ID            clicks a button, box or option (BM_CLICK)
//   driver type ID TEXT        replaces a text box's text
//   driver items ID            the list's selection and entries, in list order
//   driver pick ID TEXT        picks the list entry with exactly that text
//   driver menu KEY            chooses the menu bar item with that access key
//   driver point ID            screen coordinates of the middle of a control
//   driver drawn ID            the area of a control that differs from its top-left
//                              pixel, as shown on screen: LEFT TOP WIDTH HEIGHT in
//                              the control (a picture's visible part)
//   driver closebox            screen coordinates of the window's close box
//   driver close               closes the window as the close box does (WM_CLOSE)
//   driver message SECONDS     waits for the launcher's message box; its title,
//                              text, icon, buttons, and whether it is modal
//   driver ok SECONDS          presses OK on that message box, waits until it is gone
//   driver tooltip SECONDS     waits for the launcher's tooltip to show; its text
//   driver listing PATTERN     the names FindFirstFileW yields for PATTERN, in
//                              order, without folders, hidden or system files
//   driver browser SECONDS     waits for a Wine Internet Explorer window; its state
//   driver browser-close SECONDS  closes every such window, waits until they are gone
//   driver play FILE SECONDS   one launch as a player makes it, for the hostile-install
//                              run: see Play below
//
// Texts are printed in UTF-8 with control characters shown as <CR>, <LF> or
// <xHH>, so that a line break inside a text stays visible in one line.
// Exit code 0 on success, 1 when the thing looked for is not there in time,
// 2 on bad usage.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/tools/hex_text.h"
#include "platform/win32/late_calls.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"

namespace {

using zorth::e2e::Hex;
using zorth::e2e::Unhex;

constexpr wchar_t LauncherCaption[] = L"Velt v1.2.2 Launcher";
// Per cross-process message: long enough for a busy launcher, short enough
// that a hung one fails the check quickly.
constexpr UINT MessageTimeoutMs = 5000;
constexpr DWORD PollMs = 50;
constexpr UINT ClickTimeoutMs = 1000;

std::string Shown(const std::wstring& text) {
    std::string out;
    for (const char c : zorth::Narrow(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r') {
            out += "<CR>";
        } else if (byte == '\n') {
            out += "<LF>";
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<x%02X>", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG | SMTO_BLOCK, MessageTimeoutMs,
                               result ? result : &ignored) != 0;
}

// WM_GETTEXT, since GetWindowText cannot read another process's controls.
std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &copied)) return {};
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool WaitUntil(double seconds, const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (done()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(PollMs);
    }
}

HWND Launcher() {
    return FindWindowW(nullptr, LauncherCaption);
}

HWND ShownLauncher() {
    const HWND window = Launcher();
    return window && IsWindowVisible(window) ? window : nullptr;
}

BOOL CALLBACK Collect(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(parent, Collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The message box the launcher shows: a dialog of the standard class owned
// by the launcher window.
HWND MessageBoxOf(HWND launcher) {
    for (const HWND window : TopLevelWindows())
        if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == launcher && ClassOf(window) == L"#32770")
            return window;
    return nullptr;
}

int ParseId(const wchar_t* text) {
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

HWND ControlOrFail(HWND launcher, const wchar_t* id) {
    const HWND control = GetDlgItem(launcher, ParseId(id));
    if (!control) std::fprintf(stderr, "the launcher has no control %ls\n", id);
    return control;
}

bool IsCheckable(HWND control) {
    if (ClassOf(control) != L"Button") return false;
    switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return true;
        default:
            return false;
    }
}

UINT DpiOf(HWND window) {
    // Windows 10 1607's. Fallback: the system's DPI, from the screen's device context.
    const auto getDpi = zorth::late::System().GetDpiForWindow;
    if (getDpi) return getDpi(window);
    const zorth::ScopedWindowDc screen(nullptr);
    return static_cast<UINT>(GetDeviceCaps(screen.Get(), LOGPIXELSX));
}

int Window(HWND launcher) {
    Print("caption " + Shown(TextOf(launcher)));
    RECT client{};
    GetClientRect(launcher, &client);
    Print("client " + std::to_string(client.right - client.left) + " " + std::to_string(client.bottom - client.top));
    Print("dpi " + std::to_string(DpiOf(launcher)));
    const LONG style = GetWindowLongW(launcher, GWL_STYLE);
    Print(std::string("style") + " caption=" + ((style & WS_CAPTION) == WS_CAPTION ? "1" : "0") +
          " sysmenu=" + (style & WS_SYSMENU ? "1" : "0") + " minimizebox=" + (style & WS_MINIMIZEBOX ? "1" : "0") +
          " maximizebox=" + (style & WS_MAXIMIZEBOX ? "1" : "0") + " sizable=" + (style & WS_THICKFRAME ? "1" : "0"));
    // Twice the distance of the window's centre from the whole screen's
    // (taskbar included), a pixel either way for odd sizes.
    RECT frame{};
    GetWindowRect(launcher, &frame);
    Print("centre-offset " + std::to_string((frame.left + frame.right) - GetSystemMetrics(SM_CXSCREEN)) + " " +
          std::to_string((frame.top + frame.bottom) - GetSystemMetrics(SM_CYSCREEN)));

    std::vector<HWND> controls;
    for (const HWND child : ChildWindows(launcher))
        if (GetParent(child) == launcher && GetDlgCtrlID(child) != 0) controls.push_back(child);
    std::sort(controls.begin(), controls.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
    for (const HWND control : controls) {
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, launcher, reinterpret_cast<POINT*>(&rect), 2);
        std::string check = "-";
        if (IsCheckable(control)) {
            DWORD_PTR state = 0;
            Send(control, BM_GETCHECK, 0, 0, &state);
            check = state == BST_CHECKED ? "1" : "0";
        }
        const bool visible = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
        Print("control " + std::to_string(GetDlgCtrlID(control)) + " " + (visible ? "1" : "0") + " " +
              std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
              std::to_string(rect.right - rect.left) + " " + std::to_string(rect.bottom - rect.top) + " " + check +
              " " + Shown(TextOf(control)));
    }
    return 0;
}

int FocusedId(HWND launcher) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(launcher, nullptr), &info)) return -1;
    // A combo box's own edit or list would be a child of the control; the
    // control is what the player sees focused.
    HWND focus = info.hwndFocus;
    while (focus && GetParent(focus) && GetParent(focus) != launcher) focus = GetParent(focus);
    return focus && GetParent(focus) == launcher ? GetDlgCtrlID(focus) : 0;
}

// Keys reach the launcher through its message queue, a moment after they
// are sent: with FROM, wait until the focus has left that control.
int Focus(HWND launcher, const wchar_t* from, double seconds) {
    int focus = FocusedId(launcher);
    if (from) {
        const int previous = ParseId(from);
        WaitUntil(seconds, [&] { return (focus = FocusedId(launcher)) != previous; });
    }
    if (focus < 0) return 1;
    std::printf("%d\n", focus);
    return 0;
}

int Items(HWND list) {
    DWORD_PTR selected = 0;
    DWORD_PTR count = 0;
    if (!Send(list, CB_GETCURSEL, 0, 0, &selected) || !Send(list, CB_GETCOUNT, 0, 0, &count)) return 1;
    Print("selected " + std::to_string(static_cast<int>(static_cast<LRESULT>(selected))));
    Print("text " + Shown(TextOf(list)));
    for (DWORD_PTR index = 0; index < count; ++index) {
        DWORD_PTR length = 0;
        if (!Send(list, CB_GETLBTEXTLEN, index, 0, &length) || static_cast<LRESULT>(length) == CB_ERR) return 1;
        std::wstring text(length + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!Send(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()), &copied)) return 1;
        text.resize(std::min<std::size_t>(copied, length));
        Print("item " + Shown(text));
    }
    return 0;
}

// Selects the entry and tells the window as the list does after a pick.
int Pick(HWND launcher, HWND list, const wchar_t* text) {
    DWORD_PTR index = 0;
    if (!Send(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text), &index) ||
        static_cast<LRESULT>(index) == CB_ERR) {
        std::fprintf(stderr, "the list has no entry \"%s\"\n", zorth::Narrow(text).c_str());
        return 1;
    }
    if (!Send(list, CB_SETCURSEL, index, 0)) return 1;
    const WPARAM id = static_cast<WPARAM>(GetDlgCtrlID(list));
    Send(launcher, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    Send(launcher, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    return 0;
}

int Point(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    return 0;
}

// Searches the title bar from the right for the point the window itself
// reports as its close box.
int CloseBox(HWND launcher) {
    RECT frame{};
    GetWindowRect(launcher, &frame);
    RECT client{};
    GetClientRect(launcher, &client);
    POINT clientTop{0, 0};
    ClientToScreen(launcher, &clientTop);
    for (LONG y = frame.top + 1; y < clientTop.y; ++y) {
        for (LONG x = frame.right - 1; x > frame.right - 200 && x > frame.left; --x) {
            DWORD_PTR hit = 0;
            if (!Send(launcher, WM_NCHITTEST, 0, MAKELPARAM(x, y), &hit)) return 1;
            if (hit == HTCLOSE) {
                // The middle of the box: keep going while the hit test agrees.
                LONG left = x;
                while (left > frame.left && Send(launcher, WM_NCHITTEST, 0, MAKELPARAM(left - 1, y), &hit) &&
                       hit == HTCLOSE)
                    --left;
                LONG bottom = y;
                while (bottom + 1 < clientTop.y && Send(launcher, WM_NCHITTEST, 0, MAKELPARAM(x, bottom + 1), &hit) &&
                       hit == HTCLOSE)
                    ++bottom;
                std::printf("%ld %ld\n", (left + x) / 2, (y + bottom) / 2);
                return 0;
            }
        }
    }
    std::fputs("no close box found on the title bar\n", stderr);
    return 1;
}

using Pixels = std::vector<COLORREF>;

// A bitmap to draw on, selected into a memory DC for the length of a scope.
class Canvas {
public:
    Canvas(HDC like, int width, int height)
        : dc_(CreateCompatibleDC(like)),
          bitmap_(CreateCompatibleBitmap(like, width, height)),
          selected_(dc_.Get(), bitmap_.Get()),
          width_(width),
          height_(height) {}

    HDC Get() const { return dc_.Get(); }
    Pixels Read() const {
        Pixels pixels;
        for (int row = 0; row < height_; ++row)
            for (int column = 0; column < width_; ++column) pixels.push_back(GetPixel(dc_.Get(), column, row));
        return pixels;
    }

private:
    // In this order: the bitmap is selected out before it and the DC go.
    zorth::ScopedCreatedDc dc_;
    zorth::ScopedBitmap bitmap_;
    zorth::ScopedSelection selected_;
    int width_;
    int height_;
};

Pixels ReadPixels(HDC source, int x, int y, int width, int height) {
    const Canvas canvas(source, width, height);
    BitBlt(canvas.Get(), 0, 0, width, height, source, x, y, SRCCOPY);
    return canvas.Read();
}

Pixels DrawnIcon(const wchar_t* icon, COLORREF background, int width, int height) {
    const zorth::ScopedWindowDc screen(nullptr);
    const Canvas canvas(screen.Get(), width, height);
    const zorth::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(background));
    RECT all{0, 0, width, height};
    FillRect(canvas.Get(), &all, brush.Get());
    DrawIconEx(canvas.Get(), 0, 0, LoadIconW(nullptr, icon), width, height, 0, nullptr, DI_NORMAL);
    return canvas.Read();
}

int Drawn(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return 1;
    const Pixels shown = ReadPixels(zorth::ScopedWindowDc(nullptr).Get(), rect.left, rect.top, width, height);
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shown[static_cast<std::size_t>(y * width + x)] != shown.front()) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (right == 0) {
        std::fputs("nothing is drawn in the control\n", stderr);
        return 1;
    }
    std::printf("%d %d %d %d\n", left, top, right - left, bottom - top);
    return 0;
}

long Difference(const Pixels& a, const Pixels& b) {
    long sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) + std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
               std::abs(GetBValue(a[i]) - GetBValue(b[i]));
    return sum;
}

// Icon handles belong to the process that loaded them, so the box's icon is
// told by its picture: the one on screen against each system icon drawn on
// the same background.
std::string IconKind(HWND box) {
    HWND icon = nullptr;
    for (const HWND child : ChildWindows(box))
        if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child))
            icon = child;
    if (!icon) return "none";
    RECT rect{};
    GetWindowRect(icon, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return "none";
    const Pixels shown = ReadPixels(zorth::ScopedWindowDc(nullptr).Get(), rect.left, rect.top, width, height);

    // The system icons' resource ids (IDI_WARNING, IDI_ERROR, IDI_INFORMATION, IDI_QUESTION).
    static constexpr struct {
        const char* name;
        WORD id;
    } candidates[] = {{"warning", 32515}, {"error", 32513}, {"information", 32516}, {"question", 32514}};
    std::string best = "unknown";
    long bestDifference = -1;
    long secondDifference = -1;
    for (const auto& candidate : candidates) {
        const long difference =
            Difference(shown, DrawnIcon(MAKEINTRESOURCEW(candidate.id), shown.front(), width, height));
        if (bestDifference < 0 || difference < bestDifference) {
            secondDifference = bestDifference;
            bestDifference = difference;
            best = candidate.name;
        } else if (secondDifference < 0 || difference < secondDifference) {
            secondDifference = difference;
        }
    }
    // A clear winner only: anything else is no system icon.
    if (bestDifference * 4 > secondDifference) return "unknown";
    return best;
}

int Message(HWND launcher, double seconds) {
    HWND box = nullptr;
    if (!WaitUntil(seconds, [&] { return (box = MessageBoxOf(launcher)) != nullptr; })) {
        std::fputs("no message box of the launcher appeared\n", stderr);
        return 1;
    }
    // Let it finish drawing before its icon is looked at.
    Send(box, WM_NULL, 0, 0);
    Sleep(200);
    Print("title " + Shown(TextOf(box)));
    std::string text;
    std::string buttons;
    for (const HWND child : ChildWindows(box)) {
        const std::wstring kind = ClassOf(child);
        if (kind == L"Button") {
            if (!buttons.empty()) buttons += ',';
            buttons += Shown(TextOf(child));
        } else if (kind == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            const std::wstring shown = TextOf(child);
            if (!shown.empty()) text = Shown(shown);
        }
    }
    Print("text " + text);
    // On a busy machine the box may still be painting its icon: look again,
    // for at most two more seconds, until one system icon clearly matches.
    std::string icon = IconKind(box);
    for (int attempt = 0; icon == "unknown" && attempt < 10; ++attempt) {
        Sleep(200);
        icon = IconKind(box);
    }
    Print("icon " + icon);
    Print("buttons " + buttons);
    Print(std::string("modal ") + (IsWindowEnabled(launcher) ? "0" : "1"));
    return 0;
}

int Ok(HWND launcher, double seconds) {
    HWND box = nullptr;
    if (!WaitUntil(seconds, [&] { return (box = MessageBoxOf(launcher)) != nullptr; })) {
        std::fputs("no message box of the launcher appeared\n", stderr);
        return 1;
    }
    const HWND ok = GetDlgItem(box, IDOK);
    if (!ok) {
        std::fputs("the message box has no OK button\n", stderr);
        return 1;
    }
    PostMessageW(ok, BM_CLICK, 0, 0);
    if (!WaitUntil(seconds, [&] { return !IsWindow(box); })) {
        std::fputs("the message box stayed after OK\n", stderr);
        return 1;
    }
    return 0;
}

int Tooltip(HWND launcher, double seconds) {
    DWORD process = 0;
    GetWindowThreadProcessId(launcher, &process);
    HWND tip = nullptr;
    const bool found = WaitUntil(seconds, [&] {
        for (const HWND window : TopLevelWindows()) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process && IsWindowVisible(window) && ClassOf(window) == L"tooltips_class32") {
                tip = window;
                return true;
            }
        }
        return false;
    });
    if (!found) {
        std::fputs("no tooltip of the launcher appeared\n", stderr);
        return 1;
    }
    Print(Shown(TextOf(tip)));
    return 0;
}

int Listing(const wchar_t* pattern) {
    WIN32_FIND_DATAW found;
    const zorth::ScopedFileSearch search(FindFirstFileW(pattern, &found));
    if (!search) return 0;
    constexpr DWORD leftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((found.dwFileAttributes & leftOut) == 0) Print(Shown(found.cFileName));
    } while (FindNextFileW(search.Get(), &found));
    return 0;
}

std::vector<HWND> BrowserWindows() {
    std::vector<HWND> found;
    for (const HWND window : TopLevelWindows())
        if (ClassOf(window) == L"IEFrame") found.push_back(window);
    return found;
}

int Browser(double seconds) {
    HWND browser = nullptr;
    if (!WaitUntil(seconds, [&] {
            for (const HWND window : BrowserWindows())
                if (IsWindowVisible(window)) browser = window;
            return browser != nullptr;
        })) {
        std::fputs("no browser window appeared\n", stderr);
        return 1;
    }
    // Shown first and maximized a moment later: give it that moment.
    WaitUntil(5, [&] { return IsZoomed(browser) != FALSE; });
    Print(std::string("maximized ") + (IsZoomed(browser) ? "1" : "0"));
    Print("windows " + std::to_string(BrowserWindows().size()));
    return 0;
}

int BrowserClose(double seconds) {
    for (const HWND window : BrowserWindows()) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitUntil(seconds, [] { return BrowserWindows().empty(); })) {
        std::fputs("a browser window stayed after closing\n", stderr);
        return 1;
    }
    return 0;
}

// The player's choices from FILE: "NAME HEX" lines (row, config, dedicated,
// public, mod, port, text), each value's UTF-8 bytes in hex. Waits for the
// window; prints the config list ("item HEX"); chooses the character, picks
// the config when the list has it, sets the boxes and both texts as a player
// would and prints the texts as the window then holds them ("port HEX",
// "text HEX"); clicks Launch; then waits until the window is gone ("ended")
// or a message box of the launcher shows ("message", then its title, text and
// icon as `message` prints them). "others N": other windows of the launcher's
// process that showed meanwhile. Every wait is bounded by SECONDS.
int Play(const wchar_t* file, double seconds) {
    std::string choices;
    {
        const zorth::ScopedHandle in(
            CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!in) return 2;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(in.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) choices.append(buffer, got);
    }
    auto value = [&](const std::string& name) {
        const std::size_t at = choices.find(name + " ");
        if (at == std::string::npos) return std::string();
        const std::size_t from = at + name.size() + 1;
        return Unhex(std::string_view(choices).substr(from, choices.find('\n', from) - from));
    };
    HWND launcher = nullptr;
    if (!WaitUntil(seconds, [&] { return (launcher = ShownLauncher()) != nullptr; })) {
        std::fputs("the launcher window did not show\n", stderr);
        return 1;
    }
    const HWND list = GetDlgItem(launcher, 1011);
    DWORD_PTR count = 0;
    Send(list, CB_GETCOUNT, 0, 0, &count);
    for (DWORD_PTR index = 0; index < count; ++index) {
        DWORD_PTR length = 0;
        if (!Send(list, CB_GETLBTEXTLEN, index, 0, &length) || static_cast<LRESULT>(length) == CB_ERR) continue;
        std::wstring text(length + 1, L'\0');
        DWORD_PTR copied = 0;
        Send(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()), &copied);
        text.resize(std::min<std::size_t>(copied, length));
        Print("item " + Hex(zorth::Narrow(text)));
    }
    auto click = [&](int id) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(GetDlgItem(launcher, id), BM_CLICK, 0, 0, SMTO_NORMAL, ClickTimeoutMs, &ignored);
    };
    click(1002 + std::atoi(value("row").c_str()));
    const std::string config = value("config");
    if (!config.empty()) Pick(launcher, list, zorth::Widen(config).c_str());
    if (value("dedicated") == "1") click(1012);
    if (value("public") == "1") click(1013);
    if (value("mod") == "1") click(1018);
    for (const auto& [name, id] : {std::pair<const char*, int>{"port", 1015}, {"text", 1017}}) {
        const HWND box = GetDlgItem(launcher, id);
        Send(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(zorth::Widen(value(name)).c_str()));
        Print(std::string(name) + " " + Hex(zorth::Narrow(TextOf(box))));
    }
    DWORD process = 0;
    GetWindowThreadProcessId(launcher, &process);
    int others = 0;
    auto countOthers = [&] {
        const HWND box = MessageBoxOf(launcher);
        int shown = 0;
        for (const HWND window : TopLevelWindows()) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process && window != launcher && window != box && IsWindowVisible(window) &&
                ClassOf(window) != L"tooltips_class32")
                ++shown;
        }
        others = std::max(others, shown);
    };
    click(1019);
    HWND box = nullptr;
    const bool settled = WaitUntil(seconds, [&] {
        countOthers();
        return !IsWindow(launcher) || (box = MessageBoxOf(launcher)) != nullptr;
    });
    if (!settled) {
        Print("stays");
    } else if (!box) {
        Print("ended");
    } else {
        Print("message");
        Message(launcher, seconds);
    }
    Print("others " + std::to_string(others));
    return 0;
}

int Usage() {
    std::fputs(
        "usage: driver (wait|gone SECONDS | window | focus [FROM SECONDS] | close | click ID | type ID TEXT | items ID |\n"
        "              pick ID TEXT | menu KEY | point ID | drawn ID | closebox | message SECONDS | ok SECONDS |\n"
        "              tooltip SECONDS | listing PATTERN | browser SECONDS | browser-close SECONDS |\n"
        "              play FILE SECONDS)\n",
        stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Real pixels at any DPI, not the scaled ones a DPI-unaware program sees.
    SetProcessDPIAware();
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    const auto argument = [&](int index) { return index < argc ? argv[index] : nullptr; };
    const auto seconds = [&] { return argument(2) ? std::wcstod(argument(2), nullptr) : -1.0; };

    if (command == L"listing") return argument(2) ? Listing(argument(2)) : Usage();
    if (command == L"browser") return seconds() >= 0 ? Browser(seconds()) : Usage();
    if (command == L"browser-close") return seconds() >= 0 ? BrowserClose(seconds()) : Usage();
    if (command == L"play")
        return argument(2) && argument(3) ? Play(argument(2), std::wcstod(argument(3), nullptr)) : Usage();
    if (command == L"wait") {
        if (seconds() < 0) return Usage();
        if (WaitUntil(seconds(), [] { return ShownLauncher() != nullptr; })) return 0;
        std::fputs("the launcher window did not show\n", stderr);
        return 1;
    }
    if (command == L"gone") {
        if (seconds() < 0) return Usage();
        if (WaitUntil(seconds(), [] { return Launcher() == nullptr; })) return 0;
        std::fputs("the launcher window stayed\n", stderr);
        return 1;
    }

    const HWND launcher = Launcher();
    if (!launcher) {
        std::fputs("no launcher window\n", stderr);
        return 1;
    }
    if (command == L"window") return Window(launcher);
    if (command == L"focus") return Focus(launcher, argument(2), argument(3) ? std::wcstod(argument(3), nullptr) : 0);
    if (command == L"close") return PostMessageW(launcher, WM_CLOSE, 0, 0) ? 0 : 1;
    if (command == L"closebox") return CloseBox(launcher);
    if (command == L"message") return seconds() >= 0 ? Message(launcher, seconds()) : Usage();
    if (command == L"ok") return seconds() >= 0 ? Ok(launcher, seconds()) : Usage();
    if (command == L"tooltip") return seconds() >= 0 ? Tooltip(launcher, seconds()) : Usage();
    if (command == L"menu") {
        if (!argument(2) || !argument(2)[0]) return Usage();
        return PostMessageW(launcher, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(argument(2)[0])) ? 0 : 1;
    }

    if (!argument(2)) return Usage();
    const HWND control = ControlOrFail(launcher, argument(2));
    if (!control) return 1;
    if (command == L"click") {
        // Sent, so that what the click does has happened when the next
        // command looks; a click that opens a message box or ends the
        // launcher does not return, and the short limit lets it go on.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(control, BM_CLICK, 0, 0, SMTO_NORMAL, ClickTimeoutMs, &ignored);
        return 0;
    }
    if (command == L"items") return Items(control);
    if (command == L"point") return Point(control);
    if (command == L"drawn") return Drawn(control);
    if (command == L"type" && argument(3))
        return Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument(3))) ? 0 : 1;
    if (command == L"pick" && argument(3)) return Pick(launcher, control, argument(3));
    return Usage();
}
