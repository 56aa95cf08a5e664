// Stands in for a browser in the tests under Wine: registered in the test
// prefix as the program that opens .html files, it records the page it was
// asked to open and the show state it was started with in page_viewer.txt
// (UTF-8, next to itself), then ends. So the help page's fallback path is
// checked without any real browser.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "e2e/standins/record.h"
#include "platform/win32/utf.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string record = "program=page_viewer.exe\r\n";
    for (int i = 1; arguments && i < count; ++i) record += "page=" + zorth::Narrow(arguments[i]) + "\r\n";
    if (arguments) LocalFree(arguments);
    record += "show state=" + zorth::standin::StartShowState() + "\r\n";

    return zorth::standin::Append(zorth::standin::NextToProgram(L"page_viewer.txt"), record) ? 0 : 1;
}
