#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace zorth {
namespace {

struct LineCase {
    const char* name;
    std::string path;
    std::string arguments;
    std::optional<std::string> expected;
};

TEST(ProgramCommandLine, QuotesAPathWithBlanksAndKeepsTheArgumentsAsBuilt) {
    const LineCase cases[] = {
        {"plain", "C:\\Games\\X\\zorthdm.exe", " +set console 1", "C:\\Games\\X\\zorthdm.exe +set console 1"},
        {"blank in path", "C:\\Program Files\\Velt\\zorthdm.exe", " +set console 1",
         "\"C:\\Program Files\\Velt\\zorthdm.exe\" +set console 1"},
        {"tab in path", "C:\\a\tb\\zorthdm.exe", " x", "\"C:\\a\tb\\zorthdm.exe\" x"},
        {"empty arguments", "C:\\X\\zorthdm.exe", " ", "C:\\X\\zorthdm.exe "},
        {"shell characters are plain for a program", "C:\\A&B (1)\\zorthdm.exe", " \"a b\" & %x% ^",
         "\"C:\\A&B (1)\\zorthdm.exe\" \"a b\" & %x% ^"},
        {"shell characters without a blank", "C:\\A&B\\zorthdm.exe", " &", "C:\\A&B\\zorthdm.exe &"},
        {"doubled backslash of a drive root", "D:\\\\zorthdm.exe", " a", "D:\\\\zorthdm.exe a"},
        {"letters outside ASCII", "C:\\Spiele\\V\xC3\xA4lkommen\\zorthdm.exe", " a",
         "C:\\Spiele\\V\xC3\xA4lkommen\\zorthdm.exe a"},
        {"line feed in arguments", "C:\\X\\zorthdm.exe", " a\nb", std::nullopt},
        {"carriage return in arguments", "C:\\X\\zorthdm.exe", " a\rb", std::nullopt},
        {"line break in path", "C:\\X\n\\zorthdm.exe", " a", std::nullopt},
        {"quote in path", "C:\\X\"\\zorthdm.exe", " a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramCommandLine(c.path, c.arguments), c.expected) << c.name;
}

TEST(ScriptCommandLine, EscapesEverythingTheCommandInterpreterWouldActOn) {
    const std::string head = "cmd.exe /d /v:off /s /c \"\"";
    const LineCase cases[] = {
        {"plain", "C:\\X\\s.bat", " +set public 0 +exec dm.cfg", head + "C:\\X\\s.bat\" +set public 0 +exec dm.cfg\""},
        {"blanks and parentheses in the path are safe inside quotes", "C:\\Program Files (x86)\\A & B\\s.bat", " a",
         head + "C:\\Program Files (x86)\\A & B\\s.bat\" a\""},
        {"percent in the path", "C:\\100%\\s.bat", " a", head + "C:\\100%%cd:~,%\\s.bat\" a\""},
        {"each operator gets a caret", "C:\\X\\s.bat", " & | < > ^ ( ) !",
         head + "C:\\X\\s.bat\" ^& ^| ^< ^> ^^ ^( ^) ^!\""},
        {"quotes never open a quoted stretch", "C:\\X\\s.bat", " \"a&b\"", head + "C:\\X\\s.bat\" ^\"a^&b^\"\""},
        {"percent signs cannot start a variable", "C:\\X\\s.bat", " %PATH% %", 
         head + "C:\\X\\s.bat\" %%cd:~,%PATH%%cd:~,% %%cd:~,%\""},
        {"empty parts", "C:\\X\\s.bat", " +exec  +set port  ", head + "C:\\X\\s.bat\" +exec  +set port  \""},
        {"line feed in arguments", "C:\\X\\s.bat", " a\nb", std::nullopt},
        {"carriage return in arguments", "C:\\X\\s.bat", " a\r", std::nullopt},
        {"quote in path", "C:\\X\"\\s.bat", " a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptCommandLine(c.path, c.arguments), c.expected) << c.name;
}

}  // namespace
}  // namespace zorth
