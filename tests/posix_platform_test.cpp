// What the rest of the program relies on from the POSIX platform alone:
// Windows' wildcard rules and what a listing leaves out. The rules both
// platforms share are in platform_contract_test.cpp.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/posix/posix_platform.h"
#include "tests/support/install_tree.h"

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

}  // namespace
}  // namespace zorth
#endif
