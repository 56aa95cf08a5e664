/*
 * Checks the launcher's command building, the demo mod pak switch and the whole launch sequence
 * against real files in a temporary install tree. Commands are compared as the program or script
 * path followed directly by the argument text. Sequence tests wrap the real platform in a
 * RecordingPlatform, so each start, failed start, end and message box is counted while file
 * effects land on disk. The LaunchSequence fixture lays out a standard install with a config, a
 * published current.cfg and an active pak, and each test changes settings before launching.
 * Leftovers are judged by comparing the tree's path lists before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/config_files.h"
#include "core/launch.h"
#include "platform/command_line.h"
#include "platform/temporary_name.h"
#include "tests/support/characters.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::InstallTree;
using test::RecordingPlatform;
using Start = RecordingPlatform::Start;
using StartKind = RecordingPlatform::StartKind;
using Message = RecordingPlatform::Message;

using test::S0;
using test::S1;

// The default for With: it leaves the window's start settings as they are.
constexpr void (*NoChange)(LaunchSettings&) = [](LaunchSettings&) {};

// Starts from the settings the window shows at start for that root, then lets a case change only
// the fields it tests.
LaunchSettings With(std::string root, void (*change)(LaunchSettings&) = NoChange) {
    LaunchSettings s = test::WindowStartSettings(std::move(root));
    change(s);
    return s;
}

// One row of the command table; client and server hold the full expected command, path included.
struct CommandCase {
    const char* name;
    LaunchSettings settings;
    std::string client;
    std::string server;
};

// Each row spells out the whole expected text, so a change to separators or defaults shows here;
// with the window defaults the port is 27992 and the typed text is "+set console 1".
TEST(Commands, AreThePlainConcatenationsOfTheirParts) {
    // clang-format off
    const CommandCase cases[] = {
        {"defaults", With("C:\\Games\\X", [](LaunchSettings& s) { s.configName = "dm.cfg"; }),
         "C:\\Games\\X\\zorthdm.exe +set console 1",
         "C:\\Games\\X\\server_restart_manager.bat +set public 0 +exec dm.cfg +set port 27992 +set console 1"},
        {"public", With("C:\\Games\\X", [](LaunchSettings& s) {
             s.configName = "dm.cfg";
             s.publicChecked = true;
         }),
         "C:\\Games\\X\\zorthdm.exe +set console 1",
         "C:\\Games\\X\\server_restart_manager.bat +set public 1 +exec dm.cfg +set port 27992 +set console 1"},
        {"empty parts", With("C:\\Games\\X", [](LaunchSettings& s) {
             // The config name is left at its default, which here is empty, and port and text are
             // emptied too; the separators remain, so the client ends in a bare space and the
             // server's +exec and +set port take empty values.
             s.port = "";
             s.commandLine = "";
         }),
         "C:\\Games\\X\\zorthdm.exe ",
         "C:\\Games\\X\\server_restart_manager.bat +set public 0 +exec  +set port  "},
        {"drive root and untrimmed texts", With("D:\\", [](LaunchSettings& s) {
             // A root ending in a backslash gets a second one from PathOf, and the port and typed
             // text are pasted untrimmed; the config name holds a blank, so it goes out quoted.
             s.configName = "a b.cfg";
             s.port = " 1 ";
             s.commandLine = "  +map q3dm1 ";
         }),
         "D:\\\\zorthdm.exe   +map q3dm1 ",
         "D:\\\\server_restart_manager.bat +set public 0 +exec \"a b.cfg\" +set port  1    +map q3dm1 "},
        {"blanks and shell characters stay as typed", With("C:\\Program Files (x86)\\Velt & Co", [](LaunchSettings& s) {
             // Blanks, parentheses and the &, |, %, ^ and ! characters in the root or the typed
             // text pass through unchanged; only the config name, which holds &, is quoted.
             s.configName = "x&y.cfg";
             s.commandLine = "+say \"hi\" | %PATH% ^ !";
         }),
         "C:\\Program Files (x86)\\Velt & Co\\zorthdm.exe +say \"hi\" | %PATH% ^ !",
         "C:\\Program Files (x86)\\Velt & Co\\server_restart_manager.bat +set public 0 +exec \"x&y.cfg\" +set port 27992 "
         "+say \"hi\" | %PATH% ^ !"},
    };
    // clang-format on
    // The whole command is the path followed directly by the argument text.
    for (const auto& c : cases) {
        // The test joins the path and the arguments with nothing between them, so each argument
        // text must begin with its own separating space.
        EXPECT_EQ(PathOf(c.settings.installRoot, InstallPaths::ClientProgram) + ClientArguments(c.settings), c.client)
            << c.name;
        EXPECT_EQ(PathOf(c.settings.installRoot, InstallPaths::ServerScript) + ServerArguments(c.settings), c.server)
            << c.name;
    }
}

// A config name cmd would split or act on reaches a restart script's %* in
// quotes, so the script hands it on whole; a plain name goes out as written.
TEST(Commands, AConfigNameCmdWouldActOnGoesOutQuoted) {
    // Each character in turn sits between a and b in the name, and every one of them makes the
    // name quoted.
    for (char c : std::string(" &|<>^()%!,;=")) {
        LaunchSettings settings = test::WindowStartSettings();
        settings.configName = std::string("a") + c + "b.cfg";
        EXPECT_EQ(ServerArguments(settings),
                  " +set public 0 +exec \"" + settings.configName + "\" +set port 27992 +set console 1")
            << c;
    }
    // Hyphens, underscores, brackets, braces, tilde, apostrophe, @, #, $, + and non-ASCII UTF-8
    // bytes do not cause quoting.
    for (const char* plain : {"dm.cfg", "a-b_c.cfg", "[clan]{1}~'@#$+.cfg", "V\xC3\xA4lkommen.cfg"}) {
        LaunchSettings settings = test::WindowStartSettings();
        settings.configName = plain;
        EXPECT_EQ(ServerArguments(settings),
                  std::string(" +set public 0 +exec ") + plain + " +set port 27992 +set console 1")
            << plain;
    }
    // The client's text is the typed one only; the config reaches the game
    // as current.cfg.
    LaunchSettings client = test::WindowStartSettings();
    // Even a name that the server arguments would quote leaves the client's arguments as the typed
    // text alone.
    client.configName = "a & b.cfg";
    EXPECT_EQ(ClientArguments(client), " +set console 1");
}

// One pak state: which of the active and parked files exist before, whether the demo mod box is
// checked, and which must exist after.
struct PakCase {
    const char* name;
    bool active, parked, checked;
    bool activeAfter, parkedAfter;
};

TEST(DemoModPak, IsParkedOrMadeActiveAndNeverOverwritten) {
    // When both files exist nothing moves either way, since a rename would take the other's place;
    // when neither exists nothing is made.
    const PakCase cases[] = {
        {"unchecked parks the pak", true, false, false, false, true},
        {"checked makes it active", false, true, true, true, false},
        {"unchecked, already parked", false, true, false, false, true},
        {"checked, already active", true, false, true, true, false},
        {"unchecked, both present", true, true, false, true, true},
        {"checked, both present", true, true, true, true, true},
        {"unchecked, absent", false, false, false, false, false},
        {"checked, absent", false, false, true, false, false},
    };
    auto platform = test::MakeRealPlatform();
    for (const auto& c : cases) {
        // Each case gets a fresh tree, so no case sees another's pak files.
        InstallTree tree;
        tree.MakeFolder("\\data");
        if (c.active) tree.Write(InstallPaths::ModPakActive, "active");
        if (c.parked) tree.Write(InstallPaths::ModPakParked, "parked");
        SetDemoModPak(*platform, tree.Root(), c.checked);
        EXPECT_EQ(tree.Exists(InstallPaths::ModPakActive), c.activeAfter) << c.name;
        EXPECT_EQ(tree.Exists(InstallPaths::ModPakParked), c.parkedAfter) << c.name;
        // With both present, the contents prove that neither file was written over the other.
        if (c.active && c.parked) {
            EXPECT_EQ(tree.Read(InstallPaths::ModPakActive), "active") << c.name;
            EXPECT_EQ(tree.Read(InstallPaths::ModPakParked), "parked") << c.name;
        }
    }
}

// Members are built in declaration order: the tree exists before the constructor body writes into
// it, and the recorder wraps files, which is built first.
class LaunchSequence : public testing::Test {
protected:
    LaunchSequence() {
        tree.MakeStandardLayout();
        tree.Write("\\data\\dm.cfg", S0 + "\n");
        // current.cfg holds other text, so a test can tell whether a launch published the config
        // or left it.
        tree.Write("\\data\\current.cfg", "previous\r\n");
        tree.Write(InstallPaths::ModPakActive, "pak");
        settings.installRoot = tree.Root();
        settings.configName = "dm.cfg";
        // Character 1 is chosen as through the window; the skin and config checks below expect
        // that row.
        test::ChooseCharacter(settings, 1);
    }

    // Each of the three generic skin slots must hold the text of the same slot in the row's skin
    // list.
    void ExpectSkinsOf(std::size_t row) {
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(tree.Read(InstallPaths::GenericSkins[i]), std::string(CharacterRoster::Row(row).skins[i]));
    }

    InstallTree tree;
    std::unique_ptr<Platform> files = test::MakeRealPlatform();
    RecordingPlatform platform{*files};
    LaunchSettings settings = test::WindowStartSettings();
};

TEST_F(LaunchSequence, ClientLaunchPreparesTheFilesStartsTheGameAndEnds) {
    const auto before = tree.Paths();
    // A client launch without demo mod parks the pak, rewrites dm.cfg with CRLF line ends,
    // publishes the same text as current.cfg and starts the program once.
    EXPECT_EQ(LaunchAndTell(platform, settings), LaunchOutcome::Ended);
    ExpectSkinsOf(1);
    EXPECT_FALSE(tree.Exists(InstallPaths::ModPakActive));
    EXPECT_TRUE(tree.Exists(InstallPaths::ModPakParked));
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S1 + "\r\n");
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S1 + "\r\n");
    // Only the names LaunchOutputs lists may be new, so any temporary still present fails here.
    EXPECT_EQ(test::NamesLeftBehind(before, tree.Paths(), test::LaunchOutputs()), std::vector<std::string>{});
    const std::string program = tree.Root() + "\\zorthdm.exe";
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0], (Start{StartKind::Program, program, " +set console 1"}));
    EXPECT_EQ(platform.starts[0].arguments, ClientArguments(settings));
    EXPECT_EQ(platform.ends, 1);
    EXPECT_TRUE(platform.messages.empty());
}

// Another program, or many earlier launches, may hold names of the kind the
// launcher's temporaries take, as folders that no cleanup removes: names
// enough of them that a launcher with only a few names to choose from would
// find every one taken. Each file is still prepared.
TEST_F(LaunchSequence, NamesPlantedWhereItsTemporariesGoDoNotStopIt) {
    // Sixty-four names from the same generator the launcher's temporaries use, with an empty stem,
    // become tails for each stem below.
    std::vector<std::string> tails;
    for (int i = 0; i < 64; ++i) tails.push_back(TemporaryName(""));
    std::vector<std::string> stems = {"\\data\\dm.cfg.new", "\\data\\current.cfg.tmp"};
    // Each generic skin's copy has its own .tmp stem beside it.
    for (auto skin : InstallPaths::GenericSkins) stems.push_back(std::string(skin) + ".tmp");
    for (const auto& stem : stems)
        for (const auto& tail : tails) tree.MakeFolder(stem + tail);
    const auto before = tree.Paths();

    EXPECT_EQ(LaunchAndTell(platform, settings), LaunchOutcome::Ended);

    ExpectSkinsOf(1);
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S1 + "\r\n");
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S1 + "\r\n");
    const auto after = tree.Paths();
    // With the arguments swapped, this lists planted names that the launch removed.
    EXPECT_EQ(test::NamesLeftBehind(after, before, test::LaunchOutputs()), std::vector<std::string>{})
        << "a planted name went";
    // In the usual order, this lists names the launch added and left.
    EXPECT_EQ(test::NamesLeftBehind(before, after, test::LaunchOutputs()), std::vector<std::string>{});
}

TEST_F(LaunchSequence, ServerLaunchLeavesTheConfigsAloneAndStartsTheScript) {
    settings.dedicated = true;
    settings.demoMod = true;
    settings.publicChecked = true;
    // An empty port and text leave the server arguments ending in two blanks, as the expected
    // start shows.
    settings.port = "";
    settings.commandLine = "";
    EXPECT_EQ(LaunchAndTell(platform, settings), LaunchOutcome::Ended);
    ExpectSkinsOf(1);
    // A server launch rewrites neither config, and with demo mod checked the pak stays active.
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S0 + "\n");
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), "previous\r\n");
    EXPECT_TRUE(tree.Exists(InstallPaths::ModPakActive));
    const std::string script = tree.Root() + "\\server_restart_manager.bat";
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0], (Start{StartKind::Script, script, " +set public 1 +exec dm.cfg +set port  "}));
    EXPECT_EQ(platform.ends, 1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(LaunchSequence, WithoutAConfigItCopiesTheSkinsWarnsAndGoesNoFurther) {
    // An empty name means no config is chosen; the skins are still copied before this check.
    settings.configName = "";
    EXPECT_EQ(LaunchAndTell(platform, settings), LaunchOutcome::NoConfigSelected);
    ExpectSkinsOf(1);
    EXPECT_TRUE(tree.Exists(InstallPaths::ModPakActive));
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S0 + "\n");
    EXPECT_EQ(platform.messages, (std::vector<Message>{{"Select a config file", MessageIcon::Warning, "Error"}}));
    EXPECT_TRUE(platform.starts.empty());
    EXPECT_EQ(platform.failedStarts, 0);
    EXPECT_EQ(platform.ends, 0);
}

// One side of the launch, with the start file that is removed so its start fails.
struct FailedStartCase {
    const char* name;
    bool dedicated;
    std::string_view missing;
};

TEST_F(LaunchSequence, AFailedStartShowsTheErrorWithTheRootAndDoesNotEnd) {
    for (const auto& c : {FailedStartCase{"client", false, InstallPaths::ClientProgram},
                          FailedStartCase{"server", true, InstallPaths::ServerScript}}) {
        InstallTree fresh;
        fresh.MakeStandardLayout();
        // dm.cfg has no trailing line break here, yet the rewrite still ends the line with CRLF;
        // current.cfg is not written, so whether it exists shows whether publishing ran.
        fresh.Write("\\data\\dm.cfg", S0);
        fresh.Remove(c.missing);
        // A fresh recorder per side keeps the counts apart; the fixture's settings carry over, but
        // the root and dedicated are set on each pass.
        RecordingPlatform recorder{*files};
        settings.installRoot = fresh.Root();
        settings.dedicated = c.dedicated;
        EXPECT_EQ(LaunchAndTell(recorder, settings), LaunchOutcome::StartFailed) << c.name;
        // The message names zorthdm.exe even on the server side, where the script is the missing
        // file.
        EXPECT_EQ(recorder.messages, (std::vector<Message>{{"Could not find zorthdm.exe in " + fresh.Root(),
                                                            MessageIcon::Error, "Error"}}))
            << c.name;
        EXPECT_EQ(recorder.failedStarts, 1) << c.name;
        EXPECT_EQ(recorder.ends, 0) << c.name;
        // The files prepared before the start stay prepared.
        EXPECT_EQ(fresh.Read(InstallPaths::GenericGloveSkin), std::string(CharacterRoster::Row(1).skins[2])) << c.name;
        EXPECT_EQ(fresh.Read("\\data\\dm.cfg"), c.dedicated ? S0 : S1 + "\r\n") << c.name;
        EXPECT_EQ(fresh.Exists("\\data\\current.cfg"), !c.dedicated) << c.name;
    }
}

// Every file under the install root with its content, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const InstallTree& tree) {
    // Keys are paths relative to the root; only regular files enter, so folders take no part in
    // the comparison.
    std::map<std::string, std::string> files;
    const auto root = tree.Native("");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

struct ImpossibleStartCase {
    const char* name;
    bool dedicated;
    std::string commandLine;
    std::size_t leafLength;  // of the install root's last folder
};

// All or nothing: a start that cannot work at that length, or with that text,
// fails before any file is changed, with the start-failure message.
TEST(ImpossibleStart, FailsBeforeAnyFileIsChanged) {
    // Rows cover texts past the interpreter's or CreateProcess's limits, a line break in server
    // text, and roots whose last folder is 250 characters long; the percent row holds an eighth of
    // the limit as typed and passes it only once built.
    const ImpossibleStartCase cases[] = {
        {"server text beyond cmd's limit", true, std::string(ScriptCommandLineLimit, 'a'), 4},
        {"percent signs beyond cmd's limit as built", true, std::string(ScriptCommandLineLimit / 8, '%'), 4},
        {"line break in the server text", true, "+set a 1\r\n+set b 2", 4},
        {"client text beyond CreateProcess's limit", false, std::string(ProgramCommandLineLimit, 'a'), 4},
        {"client from a folder deeper than MAX_PATH", false, "+set console 1", 250},
        {"server from a folder deeper than MAX_PATH", true, "+set console 1", 250},
    };
    auto files = test::MakeRealPlatform();
    for (const auto& c : cases) {
        InstallTree tree(std::string(c.leafLength, 'v'));
        tree.MakeStandardLayout();
        tree.Write("\\data\\dm.cfg", S0 + "\n");
        tree.Write("\\data\\current.cfg", "previous\r\n");
        tree.Write(InstallPaths::ModPakActive, "pak");
        RecordingPlatform recorder{*files, tree.Root()};
        LaunchSettings settings = test::WindowStartSettings(tree.Root());
        settings.configName = "dm.cfg";
        test::ChooseCharacter(settings, 1);
        settings.dedicated = c.dedicated;
        settings.commandLine = c.commandLine;
        // The snapshot taken after setup is compared after the launch, so a skin copy, a pak
        // rename or a config rewrite would each show.
        const auto before = Snapshot(tree);

        EXPECT_EQ(LaunchAndTell(recorder, settings), LaunchOutcome::StartFailed) << c.name;

        EXPECT_EQ(recorder.messages,
                  (std::vector<Message>{{"Could not find zorthdm.exe in " + tree.Root(), MessageIcon::Error, "Error"}}))
            << c.name;
        EXPECT_TRUE(recorder.starts.empty()) << c.name;
        EXPECT_EQ(recorder.failedStarts, 0) << c.name;  // refused before, never tried
        EXPECT_EQ(recorder.ends, 0) << c.name;
        EXPECT_EQ(Snapshot(tree), before) << c.name;
    }
}

// Without a config the written order stands even for a start that could not
// work: the skins, then the warning.
TEST_F(LaunchSequence, WithoutAConfigTheWarningComesBeforeTheStartCheck) {
    settings.configName = "";
    settings.dedicated = true;
    // This text alone would make a server start fail as in ImpossibleStart, so the
    // NoConfigSelected outcome shows which check runs first.
    settings.commandLine = "a\nb";
    EXPECT_EQ(LaunchAndTell(platform, settings), LaunchOutcome::NoConfigSelected);
    ExpectSkinsOf(1);
    EXPECT_EQ(platform.messages, (std::vector<Message>{{"Select a config file", MessageIcon::Warning, "Error"}}));
}

// No command interpreter reads the client's command line: a line break in
// the typed text reaches the game as typed.
TEST_F(LaunchSequence, ALineBreakInTheClientTextGoesOutAsTyped) {
    settings.commandLine = "+set a 1\r\n+set b 2";
    EXPECT_EQ(Launch(platform, settings), LaunchOutcome::Ended);
    ASSERT_EQ(platform.starts.size(), 1u);
    // The carriage return and line feed stay in the arguments byte for byte.
    EXPECT_EQ(platform.starts[0].arguments, " +set a 1\r\n+set b 2");
}

TEST_F(LaunchSequence, ASecondTryWorksOnceTheProgramIsThere) {
    tree.Remove(InstallPaths::ClientProgram);
    // The first try fails at the start and the second succeeds; one recorder serves both, so ends
    // counts only the second.
    EXPECT_EQ(Launch(platform, settings), LaunchOutcome::StartFailed);
    tree.Write(InstallPaths::ClientProgram, "game");
    EXPECT_EQ(Launch(platform, settings), LaunchOutcome::Ended);
    EXPECT_EQ(platform.ends, 1);
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S1 + "\r\n");
}

TEST_F(LaunchSequence, SkinsFollowTheChosenRowAndTheConfigTheCharacterNumber) {
    // Row 2 decides the three skins, and the same number goes into dm.cfg's character line.
    test::ChooseCharacter(settings, 2);
    Launch(platform, settings);
    ExpectSkinsOf(2);
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), "set character \"2\"\r\n");
}

}  // namespace
}  // namespace zorth
