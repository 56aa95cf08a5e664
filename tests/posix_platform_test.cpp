// What the rest of the program relies on from the POSIX platform alone:
// Windows' wildcard rules, what a listing takes and leaves out, and starts
// that fail where the Win32 platform's fail. The rules both platforms share
// are in platform_contract_test.cpp.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/launch.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/recording_platform.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

TEST(PosixWildcard, MatchesLikeWindowsIgnoringCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"dm.cfg", "*.cfg", true},
        {"DM.CFG", "*.cfg", true},
        {".cfg", "*.cfg", true},
        {"dm.cfg.new", "*.cfg", false},
        {"dm.cfgx", "*.cfg", false},
        {"dmcfg", "*.cfg", false},
        {"a.cfg.cfg", "*.cfg", true},
        {"ab", "a?", true},
        {"a", "a?", false},
        {"x", "*", true},
        {"", "*", true},
        {"abc", "a*c", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(PosixPlatform, ListingLeavesOutHiddenFilesAndFolders) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\data\\a.cfg", "");
    tree.Write("\\data\\.hidden.cfg", "");
    tree.MakeFolder("\\data\\dir.cfg");
    // A backslash is a plain letter of a POSIX name, but a separator in
    // every path the launcher builds: such a name would reach another file.
    std::ofstream(tree.Native("\\data") / "x\\..\\..\\victim.cfg") << "x";
    EXPECT_EQ(platform.ListFiles(tree.Root() + "\\data\\*.cfg"), std::vector<std::string>{"a.cfg"});
    EXPECT_TRUE(platform.ListFiles(tree.Root() + "\\missing\\*.cfg").empty());
}

// A config the player keeps elsewhere and links into the data folder is a
// config like any other; a link to nothing or to a folder is no file.
TEST(PosixPlatform, ListingTakesALinkToAFileAndNoOtherLink) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\data\\a.cfg", "");
    tree.Write("\\elsewhere\\mine.cfg", "");
    tree.MakeFolder("\\elsewhere\\folder");
    const struct {
        const char* link;
        const char* target;
    } links[] = {{"\\data\\linked.cfg", "\\elsewhere\\mine.cfg"},
                 {"\\data\\dangling.cfg", "\\elsewhere\\missing.cfg"},
                 {"\\data\\folder.cfg", "\\elsewhere\\folder"}};
    for (const auto& l : links) ASSERT_EQ(symlink(tree.Native(l.target).c_str(), tree.Native(l.link).c_str()), 0);
    auto listed = platform.ListFiles(tree.Root() + "\\data\\*.cfg");
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.cfg", "linked.cfg"}));
}

// A link planted at a generic skin's name: making it ordinary must not make
// the file it points to writable, wherever that is.
TEST(PosixPlatform, MakeOrdinaryLeavesALinksTargetAsItIs) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\outside.txt", "not the launcher's");
    ASSERT_EQ(chmod(tree.Native("\\outside.txt").c_str(), 0444), 0);
    tree.MakeFolder("\\data\\skins");
    ASSERT_EQ(symlink(tree.Native("\\outside.txt").c_str(), tree.Native("\\data\\skins\\m_handh.tga").c_str()), 0);

    EXPECT_TRUE(platform.MakeOrdinary(tree.Root() + "\\data\\skins\\m_handh.tga"));

    struct stat info;
    ASSERT_EQ(stat(tree.Native("\\outside.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

// Starts go to the POSIX platform itself; the end and the messages are recorded.
class PosixStarts final : public test::RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        return Inner().StartProgram(program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        return Inner().StartScript(script, arguments);
    }
    bool CanStartProgram(const std::string& program, const std::string& arguments) override {
        return Inner().CanStartProgram(program, arguments);
    }
    bool CanStartScript(const std::string& script, const std::string& arguments) override {
        return Inner().CanStartScript(script, arguments);
    }
};

struct StartCase {
    const char* name;
    bool dedicated;
    void (*arrange)(const test::InstallTree&);
    bool starts;
};

// A start that cannot run what it was given fails, so the player hears of it
// and the launcher stays; the shell would start whatever its script is.
TEST(PosixPlatform, AStartFailsWhereThereIsNoFileToRun) {
    const StartCase cases[] = {
        {"program missing", false, [](const test::InstallTree& t) { t.Remove(InstallPaths::ClientProgram); }, false},
        {"program is a folder", false,
         [](const test::InstallTree& t) {
             t.Remove(InstallPaths::ClientProgram);
             t.MakeFolder(InstallPaths::ClientProgram);
         },
         false},
        {"program there", false,
         [](const test::InstallTree& t) {
             t.Remove(InstallPaths::ClientProgram);
             ASSERT_EQ(symlink("/bin/true", t.Native(InstallPaths::ClientProgram).c_str()), 0);
         },
         true},
        {"script missing", true, [](const test::InstallTree& t) { t.Remove(InstallPaths::ServerScript); }, false},
        {"script is a folder", true,
         [](const test::InstallTree& t) {
             t.Remove(InstallPaths::ServerScript);
             t.MakeFolder(InstallPaths::ServerScript);
         },
         false},
        {"script there", true, [](const test::InstallTree& t) { t.Write(InstallPaths::ServerScript, "exit 0\n"); },
         true},
    };
    PosixPlatform posix;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::InstallTree tree;
        tree.MakeStandardLayout();
        tree.Write("\\data\\dm.cfg", "");
        c.arrange(tree);
        PosixStarts platform(posix);
        LaunchSettings settings = test::WindowStartSettings(tree.Root());
        settings.configName = "dm.cfg";
        settings.dedicated = c.dedicated;

        EXPECT_EQ(LaunchAndTell(platform, settings), c.starts ? LaunchOutcome::Ended : LaunchOutcome::StartFailed);
        EXPECT_EQ(platform.ends, c.starts ? 1 : 0);
        const std::vector<test::RecordingPlatform::Message> failure = {
            {"Could not find zorthdm.exe in " + tree.Root(), MessageIcon::Error, "Error"}};
        EXPECT_EQ(platform.messages, c.starts ? std::vector<test::RecordingPlatform::Message>{} : failure);
    }
}

}  // namespace
}  // namespace zorth
#endif
