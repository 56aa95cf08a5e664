#include <gtest/gtest.h>

#include <algorithm>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "core/install_layout.h"
#include "tests/support/characters.h"
#include "tests/support/install_tree.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/real_platform.h"
#include "tests/support/rewritten_text.h"

namespace zorth {
namespace {

using test::InstallTree;
using test::NamesLeftBehind;
using Paths = std::vector<std::string>;

using test::S0;
using test::S2;

class ConfigFiles : public testing::Test {
protected:
    InstallTree tree;
    std::unique_ptr<Platform> platform = test::MakeRealPlatform();
};

TEST_F(ConfigFiles, EditRewritesTheConfigThroughNewAndPublishesIt) {
    tree.Write("\\data\\dm.cfg", "bind x jump\n" + S0 + "\n");
    tree.Write("\\data\\current.cfg", "old published text\r\n");
    const auto before = tree.Paths();
    EditConfig(*platform, tree.Root(), "dm.cfg", 2);
    const std::string expected = "bind x jump\r\n" + S2 + "\r\n";
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), expected);
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), expected);
    EXPECT_EQ(NamesLeftBehind(before, tree.Paths()), Paths{});
}

TEST_F(ConfigFiles, EditPublishesWhenNoCurrentConfigExistedBefore) {
    tree.Write("\\data\\dm.cfg", S2);
    EditConfig(*platform, tree.Root(), "dm.cfg", 0);
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S0 + "\r\n");
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S0 + "\r\n");
}

TEST_F(ConfigFiles, ChoosingCurrentConfigItselfLeavesItRewritten) {
    tree.Write("\\data\\current.cfg", S0 + "\n");
    const auto before = tree.Paths();
    EditConfig(*platform, tree.Root(), "current.cfg", 2);
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S2 + "\r\n");
    EXPECT_EQ(NamesLeftBehind(before, tree.Paths()), Paths{});
}

// In a folder where case counts (Wine on Linux, a case-sensitive NTFS
// folder) CURRENT.CFG is a config of its own beside current.cfg: choosing it
// publishes it like any other, beside another config's current.cfg or none.
TEST_F(ConfigFiles, CurrentCfgInOtherLettersIsAConfigOfItsOwnWhereCaseCounts) {
    for (const bool publishedBefore : {true, false}) {
        SCOPED_TRACE(publishedBefore ? "beside another config's current.cfg" : "alone");
        InstallTree folder;
        folder.Write("\\data\\CURRENT.CFG", S0 + "\n");
        if (publishedBefore) folder.Write("\\data\\current.cfg", "another config's text\r\n");
        if (folder.Read("\\data\\CURRENT.CFG") != S0 + "\n") GTEST_SKIP() << "this folder ignores case";
        EditConfig(*platform, folder.Root(), "CURRENT.CFG", 2);
        EXPECT_EQ(folder.Read("\\data\\CURRENT.CFG"), S2 + "\r\n");
        EXPECT_EQ(folder.Read("\\data\\current.cfg"), S2 + "\r\n");
    }
}

// A run stopped half-way leaves its temporaries; the next rewrite removes
// them, and only them: a name another program may have made stays. Windows
// shows a name in the case it was made in, so a leftover of DM.cfg's
// rewrite, or one renamed in capitals, is the launcher's all the same.
TEST_F(ConfigFiles, LeftoverTemporariesOfAnEarlierRunAreRemoved) {
    tree.Write("\\data\\dm.cfg", S0);
    const Paths leftovers = {"\\data\\dm.cfg.new~0123abcd",      "\\data\\current.cfg.tmp~89abcdef",
                             "\\data\\DM.cfg.new~4567cdef",      "\\data\\OTHER.CFG.NEW~deadbeef",
                             "\\data\\Current.Cfg.Tmp~00ff00ff", "\\data\\DM.CFG.NEW~0123ABCD"};
    for (const auto& leftover : leftovers)
        tree.Write(leftover, "half-written leftover that is much longer than the config");
    const Paths kept = {"\\data\\dm.cfg.new", "\\data\\notes.new~not-ours", "\\data\\dm.cfg.new~0123abcde",
                        "\\data\\a.tmp~0123abcG", "\\data\\dm.cfg~0123abcd"};
    for (const auto& name : kept) tree.Write(name, "another program's");
    const auto before = tree.Paths();

    EditConfig(*platform, tree.Root(), "dm.cfg", 2);

    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), S2 + "\r\n");
    for (const auto& leftover : leftovers) EXPECT_FALSE(tree.Exists(leftover)) << leftover;
    for (const auto& name : kept) EXPECT_EQ(tree.Read(name), "another program's") << name;
    EXPECT_EQ(NamesLeftBehind(before, tree.Paths(), {"\\data\\current.cfg"}), Paths{});
}

// A name may hold 255 characters: a config named that long leaves no room
// for its temporary's tail, which then takes a short name of its own.
TEST_F(ConfigFiles, AConfigWithTheLongestNameIsRewrittenToo) {
    for (std::size_t length : {242u, 243u, 255u}) {
        const std::string name = std::string(length - 4, 'r') + ".cfg";
        tree.Write("\\data\\" + name, S0);
        const auto before = tree.Paths();
        EditConfig(*platform, tree.Root(), name, 2);
        EXPECT_EQ(tree.Read("\\data\\" + name), S2 + "\r\n") << length;
        EXPECT_EQ(tree.Read("\\data\\current.cfg"), S2 + "\r\n") << length;
        EXPECT_EQ(NamesLeftBehind(before, tree.Paths(), {"\\data\\current.cfg"}), Paths{}) << length;
        tree.Remove("\\data\\" + name);
    }
}

TEST_F(ConfigFiles, NamesWithBlanksAmpersandsAndLettersOutsideAscii) {
    const std::string name = "my server & co \xC3\xA4\xD0\xB2.cfg";
    tree.Write("\\data\\" + name, S0);
    EditConfig(*platform, tree.Root(), name, 2);
    EXPECT_EQ(tree.Read("\\data\\" + name), S2 + "\r\n");
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), S2 + "\r\n");
}

// Where the config cannot be read there is nothing to rewrite or publish:
// the old current.cfg goes (the game is not to start with another config
// than the one chosen), no config is made and no ".new" appears. A chosen
// current.cfg that cannot be read stays.
struct UnreadableCase {
    const char* name;
    const char* configName;
    void (*make)(const InstallTree&);
    void (*holds)(const InstallTree&);
};

TEST_F(ConfigFiles, AnUnreadableConfigTakesTheOldCurrentCfgAwayAndMakesNoConfig) {
    const UnreadableCase cases[] = {
        {"missing config", "dm.cfg", [](const InstallTree& t) { t.Write("\\data\\current.cfg", "published"); },
         [](const InstallTree& t) {
             EXPECT_FALSE(t.Exists("\\data\\current.cfg"));
             EXPECT_FALSE(t.Exists("\\data\\dm.cfg"));
         }},
        {"config is a folder", "dm.cfg",
         [](const InstallTree& t) {
             t.Write("\\data\\current.cfg", "published");
             t.Write("\\data\\dm.cfg\\inside.txt", "x");
         },
         [](const InstallTree& t) {
             EXPECT_FALSE(t.Exists("\\data\\current.cfg"));
             EXPECT_EQ(t.Read("\\data\\dm.cfg\\inside.txt"), "x");
         }},
        {"chosen current.cfg is a folder", "current.cfg",
         [](const InstallTree& t) { t.Write("\\data\\current.cfg\\inside.txt", "x"); },
         [](const InstallTree& t) { EXPECT_EQ(t.Read("\\data\\current.cfg\\inside.txt"), "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallTree fresh;
        c.make(fresh);
        const auto before = fresh.Paths();
        EditConfig(*platform, fresh.Root(), c.configName, 1);
        c.holds(fresh);
        EXPECT_EQ(NamesLeftBehind(before, fresh.Paths()), Paths{});
    }
}

TEST_F(ConfigFiles, EditOfALargeConfigWithLongLinesStreamsItThrough) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += (i % 10 == 0) ? S0 + "\n" : "seta r_mode \"" + std::to_string(i) + "\"\n";
    text += std::string(3u << 20, 'y') + S0;  // a long last line without a line break
    tree.Write("\\data\\big.cfg", text);
    EditConfig(*platform, tree.Root(), "big.cfg", 2);
    auto result = tree.Read("\\data\\big.cfg");
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, RewriteConfigText(text, 2));
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), result);
}

TEST_F(ConfigFiles, ListingGivesTheConfigNamesOnly) {
    const std::vector<std::string> configs = {"dm.cfg", "current.cfg", "CAPS.CFG", "with blank & amp.cfg"};
    for (const auto& name : configs) tree.Write("\\data\\" + name, "x");
    tree.Write("\\data\\notes.txt", "x");
    tree.Write("\\data\\dm.cfg.new", "x");
    tree.Write("\\data\\pak5.pak", "x");
    tree.MakeFolder("\\data\\folder.cfg");
    tree.Write("\\data\\skins\\deep.cfg", "x");

    auto listed = ListConfigFiles(*platform, tree.Root());
    auto expected = configs;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(ConfigFiles, ListingKeepsThePlatformsOrder) {
    for (const char* name : {"b.cfg", "a.cfg", "c.cfg", "aa.cfg"}) tree.Write(std::string("\\data\\") + name, "x");
    EXPECT_EQ(ListConfigFiles(*platform, tree.Root()),
              platform->ListFiles(PathOf(tree.Root(), InstallPaths::ConfigListing)));
}

TEST_F(ConfigFiles, AnEmptyOrMissingDataFolderGivesAnEmptyList) {
    EXPECT_TRUE(ListConfigFiles(*platform, tree.Root()).empty());
    tree.MakeFolder("\\data");
    EXPECT_TRUE(ListConfigFiles(*platform, tree.Root()).empty());
}

}  // namespace
}  // namespace zorth
