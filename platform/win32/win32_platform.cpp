/*
 * Starts programs and scripts, ends the process, and shows message boxes and the help page,
 * turning each UTF-8 text into UTF-16 at the call. Both kinds of start go through StartProcess
 * with an explicit application path, so CreateProcessW does not search for the program. A script
 * runs under cmd.exe from the system folder, with the prepared command line as its arguments.
 */
#include "platform/win32/win32_platform.h"

#include <optional>

#include "platform/command_line.h"
#include "platform/win32/help_page.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"

namespace zorth {
namespace {

bool StartProcess(const std::wstring& application, std::wstring commandLine) {
    if (application.empty() || commandLine.empty()) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // Suspended until it is allowed to take the focus, so it cannot ask first.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process))
        return false;
    // Both handles close when the function returns; the started process keeps running without
    // them.
    const ScopedHandle thread(process.hThread), started(process.hProcess);
    AllowSetForegroundWindow(process.dwProcessId);
    const bool running = ResumeThread(thread.Get()) != static_cast<DWORD>(-1);
    // A process that could not be resumed would stay suspended, so it is ended instead.
    if (!running) TerminateProcess(started.Get(), 1);
    return running;
}

}  // namespace

bool Win32Platform::Spawn(bool script, const std::string& path, const std::string&, const std::string& commandLine) {
    if (!script) return StartProcess(Widen(path), Widen(commandLine));
    const std::wstring system =
        GrowingText([](DWORD size, wchar_t* buffer) { return static_cast<DWORD>(GetSystemDirectoryW(buffer, size)); });
    if (system.empty()) return false;
    return StartProcess(system + L"\\cmd.exe", Widen(commandLine));
}

void Win32Platform::End() {
    ExitProcess(0);
}

static_assert(static_cast<UINT>(MessageIcon::Error) == MB_ICONERROR &&
                  static_cast<UINT>(MessageIcon::Warning) == MB_ICONWARNING &&
                  static_cast<UINT>(MessageIcon::Information) == MB_ICONINFORMATION,
              "a MessageIcon is passed to MessageBoxW as its icon flag");
void Win32Platform::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    // With no owner window, MB_TASKMODAL disables the thread's top-level windows while the box is
    // shown.
    const UINT modality = messageOwner_ ? MB_APPLMODAL : MB_TASKMODAL;
    MessageBoxW(messageOwner_, Widen(text).c_str(), Widen(title).c_str(), MB_OK | static_cast<UINT>(icon) | modality);
}

bool Win32Platform::ShowPage(const std::string& path) {
    return ShowHelpPage(Widen(path));
}

}  // namespace zorth
