// Stands in for the game client zorthdm.exe in the demo and in tests under
// Wine: records the command line it received, its working folder and the show
// state it was started with in launched.txt (UTF-8, in the working folder) and
// shows them, unless ZORTH_STANDIN_QUIET is set (tests run it unattended).
// The arguments as the game parses its command line (CommandLineToArgvW,
// the usual rules) are recorded one a line, "argument 1=" onwards.
// It also records what the data folder holds the moment it starts (which pak
// names exist; copies of current.cfg and the generic skins in launched_data),
// so a test sees that the launch prepared everything before it started the game.
#include <windows.h>

#include <shellapi.h>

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

// Copies what the game reads at its start to launched_data next to the
// program; returns the pak names present, "none" when neither is.
std::string RecordDataFolder() {
    const std::wstring data = zorth::standin::NextToProgram(L"data\\");
    const std::wstring seen = zorth::standin::NextToProgram(L"launched_data\\");
    CreateDirectoryW(seen.c_str(), nullptr);
    for (const wchar_t* name : {L"current.cfg", L"skins\\m_handh.tga", L"skins\\w_sclaw.wal", L"skins\\w_glove.wal"}) {
        const std::wstring file = name;
        const std::wstring copy = seen + file.substr(file.find_last_of(L'\\') + 1);
        DeleteFileW(copy.c_str());  // what an earlier start saw
        CopyFileW((data + file).c_str(), copy.c_str(), FALSE);
    }
    std::string paks;
    for (const wchar_t* name : {L"pak5.pak", L"unused_pak5.pak"})
        if (GetFileAttributesW((data + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            paks += (paks.empty() ? "" : " ") + zorth::Narrow(name);
    return paks.empty() ? "none" : paks;
}

// "argument count=N" and each argument after the program's own name.
std::string ParsedArguments(const std::wstring& commandLine) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine.c_str(), &count);
    if (!words) return "argument count=unknown\r\n";
    std::string lines = "argument count=" + std::to_string(count > 0 ? count - 1 : 0) + "\r\n";
    for (int i = 1; i < count; ++i) lines += "argument " + std::to_string(i) + "=" + zorth::Narrow(words[i]) + "\r\n";
    LocalFree(words);
    return lines;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring commandLine = GetCommandLineW();
    const std::wstring folder = CurrentFolder();
    const std::string record = "program=zorthdm.exe\r\ncommand line=" + zorth::Narrow(commandLine) +
                               "\r\nworking folder=" + zorth::Narrow(folder) +
                               "\r\nshow state=" + zorth::standin::StartShowState() +
                               "\r\npak files=" + RecordDataFolder() + "\r\n" + ParsedArguments(commandLine);
    const bool recorded = zorth::standin::Append(L"launched.txt", record);
    if (GetEnvironmentVariableW(L"ZORTH_STANDIN_QUIET", nullptr, 0) == 0) {
        const std::wstring text = L"Command line:\n" + commandLine + L"\n\nWorking folder:\n" + folder +
                                  (recorded ? L"" : L"\n\n(launched.txt could not be written)");
        MessageBoxW(nullptr, text.c_str(), L"zorthdm.exe (stand-in)", MB_OK | MB_ICONINFORMATION);
    }
    return recorded ? 0 : 1;
}
