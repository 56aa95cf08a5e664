// Stands in for the game client zorthdm.exe in the demo and in tests under
// Wine: records the command line it received, its working folder and the show
// state it was started with in launched.txt (UTF-8, in the working folder) and
// shows them, unless ZORTH_STANDIN_QUIET is set (tests run it unattended).
#include <windows.h>

#include <string>

#include "e2e/standins/record.h"
#include "platform/win32/utf.h"

namespace {

std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH, L'\0');
    DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder.resize(length);
        length = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring commandLine = GetCommandLineW();
    const std::wstring folder = CurrentFolder();
    const std::string record = "program=zorthdm.exe\r\ncommand line=" + zorth::Narrow(commandLine) +
                               "\r\nworking folder=" + zorth::Narrow(folder) +
                               "\r\nshow state=" + zorth::standin::StartShowState() + "\r\n";
    const bool recorded = zorth::standin::Append(L"launched.txt", record);
    if (GetEnvironmentVariableW(L"ZORTH_STANDIN_QUIET", nullptr, 0) == 0) {
        const std::wstring text = L"Command line:\n" + commandLine + L"\n\nWorking folder:\n" + folder +
                                  (recorded ? L"" : L"\n\n(launched.txt could not be written)");
        MessageBoxW(nullptr, text.c_str(), L"zorthdm.exe (stand-in)", MB_OK | MB_ICONINFORMATION);
    }
    return recorded ? 0 : 1;
}
