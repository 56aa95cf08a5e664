/*
 * Checks the launcher's command-line builders against tables of inputs, and each row's name goes
 * into its failure message. ProgramCommandLine and ScriptCommandLine return an empty optional when
 * they refuse an input, so a row that expects nullopt requires a refusal rather than a built line.
 * ScriptCommandLine puts everything inside one cmd.exe /s /c text, which the quote at the end of
 * the line closes. The limit tests measure that whole built line in UTF-16 units, with each escape
 * counted at its output length. StartPathsFit and CommandInterpreterSplitsOrActsOn are checked on
 * their own, against MAX_PATH and against the set of characters cmd acts on.
 */
#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace zorth {
namespace {

// One row holds the path, the arguments as the launcher builds them (leading blank included), and
// the whole expected line, or nullopt where the call must refuse.
struct LineCase {
    const char* name;
    std::string path;
    std::string arguments;
    std::optional<std::string> expected;
};

// Only a blank or a tab in the path brings quotes. The arguments pass through untouched, even
// cmd's characters and line breaks. A quote or a line break in the path makes the call refuse.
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
        // No command interpreter reads a program's command line.
        {"line feed in arguments", "C:\\X\\zorthdm.exe", " a\nb", "C:\\X\\zorthdm.exe a\nb"},
        {"carriage return in arguments", "C:\\X\\zorthdm.exe", " a\rb", "C:\\X\\zorthdm.exe a\rb"},
        {"line break in path", "C:\\X\n\\zorthdm.exe", " a", std::nullopt},
        {"quote in path", "C:\\X\"\\zorthdm.exe", " a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramCommandLine(c.path, c.arguments), c.expected) << c.name;
}

TEST(ScriptCommandLine, EscapesEverythingTheCommandInterpreterWouldActOn) {
    // Every expected script line begins with this prefix and ends with the quote that closes the
    // /c text after the arguments.
    const std::string head = "cmd.exe /d /e:on /v:off /s /c \"";
    // A percent sign becomes %%cd:~,% in the path and in the arguments alike. Each of & | < > ^ (
    // ) ! and every quote gets a caret, so no quoted stretch can open. A line feed or carriage
    // return anywhere in the arguments refuses the line.
    const LineCase cases[] = {
        {"plain path goes unquoted", "C:\\X\\s.bat", " +set public 0 +exec dm.cfg",
         head + "C:\\X\\s.bat +set public 0 +exec dm.cfg\""},
        {"blanks and parentheses in the path are safe inside quotes", "C:\\Program Files (x86)\\A & B\\s.bat", " a",
         head + "\"C:\\Program Files (x86)\\A & B\\s.bat\" a\""},
        {"percent in the path", "C:\\100%\\s.bat", " a", head + "\"C:\\100%%cd:~,%\\s.bat\" a\""},
        {"doubled backslash of a drive root", "D:\\\\s.bat", " a", head + "D:\\\\s.bat a\""},
        {"letters outside ASCII need no quotes", "C:\\V\xC3\xA4lkommen\\s.bat", " a",
         head + "C:\\V\xC3\xA4lkommen\\s.bat a\""},
        {"each operator gets a caret", "C:\\X\\s.bat", " & | < > ^ ( ) !",
         head + "C:\\X\\s.bat ^& ^| ^< ^> ^^ ^( ^) ^!\""},
        {"quotes never open a quoted stretch", "C:\\X\\s.bat", " \"a&b\"", head + "C:\\X\\s.bat ^\"a^&b^\"\""},
        {"percent signs cannot start a variable", "C:\\X\\s.bat", " %PATH% %",
         head + "C:\\X\\s.bat %%cd:~,%PATH%%cd:~,% %%cd:~,%\""},
        {"empty parts", "C:\\X\\s.bat", " +exec  +set port  ", head + "C:\\X\\s.bat +exec  +set port  \""},
        {"line feed in arguments", "C:\\X\\s.bat", " a\nb", std::nullopt},
        {"carriage return in arguments", "C:\\X\\s.bat", " a\r", std::nullopt},
        {"quote in path", "C:\\X\"\\s.bat", " a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptCommandLine(c.path, c.arguments), c.expected) << c.name;
}

// Each path character cmd would split on or act on puts the path in quotes.
TEST(ScriptCommandLine, QuotesThePathOnlyWhenCmdWouldActOnIt) {
    // Each character is tried alone between a and b. The expected start is the prefix, then two
    // quotes: the one that opens the /c text and the path's own.
    for (char c : std::string(" \t&|<>^()%!,;=")) {
        const std::string script = std::string("C:\\a") + c + "b\\s.bat";
        const auto line = ScriptCommandLine(script, " x");
        ASSERT_TRUE(line) << c;
        EXPECT_EQ(line->rfind("cmd.exe /d /e:on /v:off /s /c \"\"C:\\a", 0), 0u) << *line;
    }
    // The second path holds characters outside that set (brackets, braces, tilde, apostrophe, at,
    // hash, dollar, plus), and they leave the path unquoted.
    for (const char* plain : {"C:\\Games\\Velt\\s.bat", "C:\\a-b_c.d+e[1]{2}~'@#$\\s.bat"})
        EXPECT_EQ(ScriptCommandLine(plain, " x"), "cmd.exe /d /e:on /v:off /s /c \"" + std::string(plain) + " x\"")
            << plain;
}

// cmd.exe refuses a network share as its working folder and would run the
// script in the Windows folder: from a share the command first changes to
// the folder, and runs the script only when that worked.
TEST(ScriptCommandLine, FromANetworkShareChangesToTheFolderFirst) {
    // The third argument is the working folder. One that begins with two backslashes gets a pushd
    // with the folder quoted. Its percent signs are escaped, but & and parentheses stay as they
    // are inside those quotes. The script runs only after && and is followed by &popd, and a quote
    // in the folder makes the call refuse.
    const std::string head = "cmd.exe /d /e:on /v:off /s /c \"";
    const struct {
        const char* name;
        const char* folder;
        std::optional<std::string> expected;
    } cases[] = {
        {"a share", "\\\\server\\games\\Velt", head + "pushd \"\\\\server\\games\\Velt\" && C:\\X\\s.bat a&popd\""},
        {"a share's folder with cmd's characters", "\\\\server\\g&(1)\\100%",
         head + "pushd \"\\\\server\\g&(1)\\100%%cd:~,%\" && C:\\X\\s.bat a&popd\""},
        {"a drive's folder needs nothing", "C:\\Games\\Velt", head + "C:\\X\\s.bat a\""},
        {"a quote in the share's folder", "\\\\server\\g\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptCommandLine("C:\\X\\s.bat", " a", c.folder), c.expected) << c.name;
}

// fits tells whether the built line must still be accepted for its receiver.
struct LimitCase {
    const char* name;
    std::string arguments;  // after a fixed path
    bool fits;
};

// `count` copies of one character.
std::string Repeated(std::string_view character, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += character;
    return text;
}

// One character of each UTF-8 length: one, two and three bytes are one UTF-16
// unit, four bytes (beyond the BMP) a surrogate pair.
const std::string_view OneByte = "a", TwoBytes = "\xC3\xA4", ThreeBytes = "\xE2\x82\xAC",
                       FourBytes = "\xF0\x9F\x98\x80";

// In the mixed row, three three-byte characters count 3, two four-byte characters count 4, two
// two-byte characters count 2, and ab counts 2, for 11.
TEST(Utf16Length, CountsUnitsForEveryUtf8Length) {
    const struct {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {std::string(OneByte), 1},
        {std::string(TwoBytes), 1},
        {std::string(ThreeBytes), 1},
        {std::string(FourBytes), 2},
        {Repeated(ThreeBytes, 3) + Repeated(FourBytes, 2) + Repeated(TwoBytes, 2) + "ab", 11},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

// Measured on the whole line, in UTF-16 units: cmd.exe refuses more than
// 8,191, CreateProcess takes no more than 32,766 (and its null).
TEST(CommandLineLimits, ALineTooLongForItsReceiverIsRefused) {
    const std::string script = "C:\\X\\s.bat";
    // 8,191 less the 42 units of `cmd.exe /d /e:on /v:off /s /c "C:\X\s.bat` and the closing quote.
    const std::size_t scriptRoom = 8149;
    // Worked numbers: 8149 / 8 is 1018 percent signs, which make 8144 units and fit, while 1019
    // make 8152. 4075 ampersands with their carets make 8150. 4074 surrogate pairs plus one a make
    // exactly 8149.
    const LimitCase scriptCases[] = {
        {"at the limit", std::string(scriptRoom, 'a'), true},
        {"one over", std::string(scriptRoom + 1, 'a'), false},
        // Each percent sign goes out as eight characters, each operator as two.
        {"percent signs count as built", std::string(scriptRoom / 8, '%'), true},
        {"percent signs one over", std::string(scriptRoom / 8 + 1, '%'), false},
        {"carets count", std::string(scriptRoom / 2 + 1, '&'), false},
        {"letters outside ASCII count once", std::string(scriptRoom, 'a').replace(0, 1, "\xC3\xA4"), true},
        {"beyond the BMP counts twice", std::string(scriptRoom - 1, 'a') + "\xF0\x9F\x98\x80", false},
        {"two-byte letters at the limit", Repeated(TwoBytes, 8149), true},
        {"two-byte letters one over", Repeated(TwoBytes, 8150), false},
        {"three-byte letters at the limit", Repeated(ThreeBytes, 8149), true},
        {"three-byte letters one over", Repeated(ThreeBytes, 8150), false},
        {"four-byte letters at the limit", Repeated(FourBytes, 4074) + "a", true},
        {"four-byte letters one over", Repeated(FourBytes, 4075), false},
    };
    for (const auto& c : scriptCases) EXPECT_EQ(ScriptCommandLine(script, c.arguments).has_value(), c.fits) << c.name;

    // The program path is 16 units, and 16 plus 32,750 gives the 32,766 allowed.
    const std::string program = "C:\\X\\zorthdm.exe";
    // 32,766 less the 16 units of the path.
    const std::size_t programRoom = 32750;
    // Percent signs are not escaped for a program, so 16,382 of them count once each and fit.
    // 16,375 four-byte letters are 32,750 units, and one more a goes over.
    const LimitCase programCases[] = {
        {"at the limit", std::string(programRoom, 'a'), true},
        {"one over", std::string(programRoom + 1, 'a'), false},
        {"far beyond cmd's limit is fine for a program", std::string(16382, '%'), true},
        {"two-byte letters at the limit", Repeated(TwoBytes, 32750), true},
        {"two-byte letters one over", Repeated(TwoBytes, 32751), false},
        {"three-byte letters at the limit", Repeated(ThreeBytes, 32750), true},
        {"three-byte letters one over", Repeated(ThreeBytes, 32751), false},
        {"four-byte letters at the limit", Repeated(FourBytes, 16375), true},
        {"four-byte letters one over", Repeated(FourBytes, 16375) + "a", false},
    };
    for (const auto& c : programCases)
        EXPECT_EQ(ProgramCommandLine(program, c.arguments).has_value(), c.fits) << c.name;
}

// pathLength is the length of the program path in characters. folder is the working folder as
// passed, with or without its closing backslash.
struct PathFitCase {
    const char* name;
    std::size_t pathLength;
    std::string folder;
    bool fits;
};

// CreateProcess fails with a current directory of MAX_PATH or more (its
// closing backslash included), and finds no program at such a length.
TEST(StartPathsFit, PathAndWorkingFolderStayUnderMaxPath) {
    // A folder of 258 without a backslash counts as 259 once it gains one, so it fits. One of 259
    // counts as 260 and fails. Both the path and the folder must stay below 260.
    const PathFitCase cases[] = {
        {"short", 20, "C:\\Games", true},
        {"path of 259", 259, "C:\\Games", true},
        {"path of 260", 260, "C:\\Games", false},
        {"folder of 258 gains its backslash", 20, std::string(258, 'f'), true},
        {"folder of 259", 20, std::string(259, 'f'), false},
        {"folder of 259 with its backslash", 20, std::string(258, 'f') + "\\", true},
        {"drive root", 20, "D:\\", true},
    };
    // The path is all p's, so only its length matters.
    for (const auto& c : cases) EXPECT_EQ(StartPathsFit(std::string(c.pathLength, 'p'), c.folder), c.fits) << c.name;
}

TEST(CommandInterpreterSplitsOrActsOn, BlanksAndEachCharacterCmdActsOn) {
    // These are the same characters that make ScriptCommandLine quote a path, checked here on
    // config names.
    for (char c : std::string(" \t&|<>^()%!,;="))
        EXPECT_TRUE(CommandInterpreterSplitsOrActsOn(std::string("a") + c + "b.cfg")) << c;
    // An empty name counts as having nothing cmd would split on or act on.
    for (const char* plain : {"dm.cfg", "a-b_c.cfg", "[clan]{1}~'@#$+.cfg", "V\xC3\xA4lkommen.cfg", ""})
        EXPECT_FALSE(CommandInterpreterSplitsOrActsOn(plain)) << plain;
}

}  // namespace
}  // namespace zorth
