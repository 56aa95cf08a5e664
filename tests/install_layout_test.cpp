/*
 * Tests the install layout's path building: PathOf sets the relative text directly after the root
 * with nothing added or removed, and ConfigPath puts a config name below the data folder. The
 * drive-root and empty-root cases pin down the joining rule at its edges.
 */
#include <gtest/gtest.h>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "core/launch.h"

namespace zorth {
namespace {

struct PathCase {
    const char* root;
    std::string_view relative;
    const char* expected;
};

TEST(InstallLayout, PathsAreTheRootFollowedDirectlyByTheRelativeText) {
    const PathCase cases[] = {
        {"C:\\Games\\X", InstallPaths::ClientProgram, "C:\\Games\\X\\zorthdm.exe"},
        {"C:\\Games\\X", InstallPaths::ServerScript, "C:\\Games\\X\\server_restart_manager.bat"},
        {"C:\\Games\\X", InstallPaths::ConfigListing, "C:\\Games\\X\\data\\*.cfg"},
        {"C:\\Games\\X", InstallPaths::ModPakParked, "C:\\Games\\X\\data\\unused_pak5.pak"},
        {"C:\\Games\\X", InstallPaths::HelpPage, "C:\\Games\\X\\readme.html"},
        // A drive root ends in a backslash; it is kept, doubling the separator.
        {"D:\\", InstallPaths::ClientProgram, "D:\\\\zorthdm.exe"},
        {"D:\\", InstallPaths::GenericHandSkin, "D:\\\\data\\skins\\m_handh.tga"},
        {"", InstallPaths::ModPakActive, "\\data\\pak5.pak"},
    };
    // The failure message shows the root and relative text of the case that failed.
    for (const auto& c : cases) EXPECT_EQ(PathOf(c.root, c.relative), c.expected) << c.root << c.relative;
}

TEST(InstallLayout, ConfigPathsUseTheDataPrefixAndTheRewriteSuffix) {
    EXPECT_EQ(ConfigPath("C:\\Games\\X", InstallPaths::PublishedConfigName), "C:\\Games\\X\\data\\current.cfg");
    // The rewrite temporary is the config path with RewriteSuffix appended, here ".new".
    EXPECT_EQ(ConfigPath("C:\\Games\\X", "dm.cfg") + std::string(InstallPaths::RewriteSuffix),
              "C:\\Games\\X\\data\\dm.cfg.new");
    // Spaces and an ampersand in a config name pass through unchanged.
    EXPECT_EQ(ConfigPath("D:\\", "my server & co.cfg"), "D:\\\\data\\my server & co.cfg");
}

}  // namespace
}  // namespace zorth
