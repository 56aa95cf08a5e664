// Stands in for a browser in the tests under Wine: registered in the test
// prefix as the program that opens .html files, it records the page it was
// asked to open and the show state it was started with in page_viewer.txt
// (UTF-8, next to itself), then ends. So the help page's fallback path is
// checked without any real browser.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/win32/utf.h"

namespace {

std::wstring RecordPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"page_viewer.txt";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"page_viewer.txt";
}

std::string StartShowState() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return "default";
    return std::to_string(startup.wShowWindow);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string record = "program=page_viewer.exe\r\n";
    for (int i = 1; arguments && i < count; ++i) record += "page=" + zorth::Narrow(arguments[i]) + "\r\n";
    if (arguments) LocalFree(arguments);
    record += "show state=" + StartShowState() + "\r\n";

    const HANDLE file = CreateFileW(RecordPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool ok = WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr) &&
                    written == record.size();
    CloseHandle(file);
    return ok ? 0 : 1;
}
