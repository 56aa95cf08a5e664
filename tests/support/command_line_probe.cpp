// A stand-in for a program the launcher starts. It writes what it was given
// to started.txt beside itself, one item a line (UTF-8): the command line,
// the working folder, and the show command (-1 when none was passed).
#include <filesystem>
#include <fstream>
#include <string>

#include <windows.h>

#include "platform/win32/utf.h"

int main() {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);

    std::wstring current(32768, L'\0');
    current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;

    std::ofstream out(std::filesystem::path(folder + L"started.txt"), std::ios::binary);
    out << zorth::Narrow(GetCommandLineW()) << '\n' << zorth::Narrow(current) << '\n' << show << '\n';
    return out ? 0 : 1;
}
