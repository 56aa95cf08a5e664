// What the rest of the program relies on from the POSIX platform: Windows'
// rename and wildcard rules.
#ifndef _WIN32
#include <gtest/gtest.h>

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
        {"dm.cfg", "*.cfg", true},       {"DM.CFG", "*.cfg", true},   {".cfg", "*.cfg", true},
        {"dm.cfg.new", "*.cfg", false},  {"dm.cfgx", "*.cfg", false}, {"dmcfg", "*.cfg", false},
        {"a.cfg.cfg", "*.cfg", true},    {"ab", "a?", true},          {"a", "a?", false},
        {"x", "*", true},                {"", "*", true},             {"abc", "a*c", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(PosixPlatform, RenameRefusesAnExistingTargetAndReplaceDoesNot) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\a", "a");
    tree.Write("\\b", "b");
    EXPECT_FALSE(platform.Rename(tree.Root() + "\\a", tree.Root() + "\\b"));
    EXPECT_EQ(tree.Read("\\a"), "a");
    EXPECT_EQ(tree.Read("\\b"), "b");
    EXPECT_FALSE(platform.Rename(tree.Root() + "\\missing", tree.Root() + "\\c"));
    EXPECT_TRUE(platform.Replace(tree.Root() + "\\a", tree.Root() + "\\b"));
    EXPECT_FALSE(tree.Exists("\\a"));
    EXPECT_EQ(tree.Read("\\b"), "a");
    EXPECT_TRUE(platform.Rename(tree.Root() + "\\b", tree.Root() + "\\c"));
    EXPECT_EQ(tree.Read("\\c"), "a");
}

TEST(PosixPlatform, ListingLeavesOutHiddenFilesAndFolders) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\data\\a.cfg", "");
    tree.Write("\\data\\.hidden.cfg", "");
    tree.MakeFolder("\\data\\dir.cfg");
    EXPECT_EQ(platform.ListFiles(tree.Root() + "\\data\\*.cfg"), std::vector<std::string>{"a.cfg"});
    EXPECT_TRUE(platform.ListFiles(tree.Root() + "\\missing\\*.cfg").empty());
}

TEST(PosixPlatform, CopyReplacesTheDestinationAndFailsWithoutASource) {
    test::InstallTree tree;
    PosixPlatform platform;
    tree.Write("\\src", "new");
    tree.Write("\\dst", "older and longer");
    EXPECT_TRUE(platform.Copy(tree.Root() + "\\src", tree.Root() + "\\dst"));
    EXPECT_EQ(tree.Read("\\dst"), "new");
    EXPECT_FALSE(platform.Copy(tree.Root() + "\\missing", tree.Root() + "\\dst"));
    EXPECT_EQ(tree.Read("\\dst"), "new");
    EXPECT_FALSE(platform.Delete(tree.Root() + "\\missing"));
}

}  // namespace
}  // namespace zorth
#endif
