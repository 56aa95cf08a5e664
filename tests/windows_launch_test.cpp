// Whole launches on the model of Windows' rules, in each of its profiles: an
// ordinary NTFS folder, Program Files under UAC file virtualization, and Wine
// with Unix links. Every row is judged by what must always hold: the
// player's configs whole (old text or rewritten), current.cfg in the game's
// view the chosen config as rewritten, the chosen character's skins, nothing
// outside the install changed, no temporary left, no wait past the retry
// budget, and no message.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/config_rewrite.h"
#include "core/launch.h"
#include "platform/retry.h"
#include "platform/temporary_name.h"
#include "tests/support/characters.h"
#include "tests/support/model_platform.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::ModelPlatform;
using test::ModelProfile;
using test::WindowsModel;
using win::Attribute;

const std::string Outside = R"(C:\Users\player\Documents)";

std::string RootFor(ModelProfile profile) {
    return profile == ModelProfile::ProgramFiles ? R"(C:\Program Files (x86)\Velt)" : R"(C:\Games\Velt)";
}

std::string NameOf(ModelProfile profile) {
    switch (profile) {
        case ModelProfile::Ntfs:
            return "Ntfs";
        case ModelProfile::ProgramFiles:
            return "ProgramFiles";
        case ModelProfile::Wine:
            return "Wine";
    }
    return "?";
}

// An install with the nine character skins, the game, the script and dm.cfg.
struct Install {
    explicit Install(ModelProfile profile, std::string folder = {})
        : profile(profile), model(profile), root(folder.empty() ? RootFor(profile) : std::move(folder)) {
        for (const auto& character : CharacterRoster::Rows)
            for (auto skin : character.skins) model.WriteFile(Path(skin), std::string(skin));
        model.WriteFile(Path(InstallPaths::ClientProgram), "game");
        model.WriteFile(Path(InstallPaths::ServerScript), "script");
        model.WriteFile(Path("\\data\\dm.cfg"), "bind x jump\r\n" + test::S0 + "\r\n");
        model.WriteFile(Path(InstallPaths::ModPakActive), "pak");
        model.WriteFile(Outside + R"(\mine.cfg)", "the player's own");
        model.MakeFolder(Path("\\data\\skins"));
        model.SetCurrentDirectory(root);
        settings.installRoot = root;
        settings.configName = "dm.cfg";
        test::ChooseCharacter(settings, 1);
    }
    std::string Path(std::string_view relative) const { return root + std::string(relative); }
    // Where an earlier launch, or another of the player's programs, left a
    // file of its own: in Program Files, the user's VirtualStore.
    std::string UsersPath(std::string_view relative) const {
        return model.VirtualStorePath(Path(relative)).value_or(Path(relative));
    }
    // What the game reads at the name, taken as it stands (no trimming).
    std::optional<std::string> Game(std::string_view relative) const {
        return model.GameRead(R"(\\?\)" + Path(relative));
    }

    ModelProfile profile;
    WindowsModel model;
    std::string root;
    LaunchSettings settings = test::WindowStartSettings();
};

struct LaunchRow {
    const char* name;
    std::function<void(Install&)> arrange;
    // Beyond what every row checks.
    std::function<void(Install&, const ModelPlatform&)> alsoHolds;
};

const std::string OldConfig = "bind x jump\r\n" + test::S0 + "\r\n";
const std::string NewConfig = "bind x jump\r\n" + test::S1 + "\r\n";

const LaunchRow Rows[] = {
    {"an ordinary launch", [](Install&) {},
     [](Install& install, const ModelPlatform&) { EXPECT_EQ(install.Game("\\data\\dm.cfg"), NewConfig); }},
    // A config from a disc: left as it is where the system refuses to
    // replace it, and the game still starts with the character chosen.
    {"a read-only config",
     [](Install& install) { install.model.WriteFile(install.Path("\\data\\dm.cfg"), OldConfig, Attribute::ReadOnly); },
     nullptr},
    // The launcher's own outputs, read-only from an earlier copy: replaced.
    {"read-only current.cfg and generic skins",
     [](Install& install) {
         install.model.WriteFile(install.UsersPath("\\data\\current.cfg"), "old\r\n", Attribute::Marks);
         for (auto skin : InstallPaths::GenericSkins)
             install.model.WriteFile(install.UsersPath(skin), "old", Attribute::ReadOnly);
     },
     nullptr},
    // Links at the names the launcher writes and removes, pointing at the
    // player's files elsewhere: the launch replaces the links themselves.
    {"links at current.cfg, a generic skin and the old temporary names",
     [](Install& install) {
         for (auto name :
              {"\\data\\current.cfg", "\\data\\skins\\m_handh.tga", "\\data\\dm.cfg.new", "\\data\\current.cfg.tmp"})
             install.model.MakeLink(install.UsersPath(name), Outside + R"(\mine.cfg)");
     },
     [](Install& install, const ModelPlatform&) {
         EXPECT_EQ(install.model.ReadFile(Outside + R"(\mine.cfg)"), "the player's own");
     }},
    // A disc's capitals: the chosen config is current.cfg itself, held by a
    // program that shares nothing, so it cannot be read; it is never deleted.
    {"CURRENT.CFG chosen and held",
     [](Install& install) {
         install.model.WriteFile(install.Path("\\data\\CURRENT.CFG"), OldConfig);
         install.settings.configName = "CURRENT.CFG";
     },
     [](Install& install, const ModelPlatform&) { EXPECT_EQ(install.Game("\\data\\CURRENT.CFG"), OldConfig); }},
    // Made by another tool: a name with a trailing blank, beside the name
    // without it. The chosen one is rewritten, the other left alone.
    {"a listed name with a trailing blank",
     [](Install& install) {
         install.model.WriteFile(R"(\\?\)" + install.Path("\\data\\spaced.cfg "), OldConfig);
         install.model.WriteFile(install.Path("\\data\\spaced.cfg"), "the other file\r\n");
         install.settings.configName = "spaced.cfg ";
     },
     [](Install& install, const ModelPlatform&) {
         EXPECT_EQ(install.Game("\\data\\spaced.cfg "), NewConfig);
         EXPECT_EQ(install.Game("\\data\\spaced.cfg"), "the other file\r\n");
     }},
    // A file on the disk named like a device is the file that was listed.
    {"a config named like a device",
     [](Install& install) {
         install.model.WriteFile(R"(\\?\)" + install.Path("\\data\\nul.cfg"), OldConfig);
         install.settings.configName = "nul.cfg";
     },
     nullptr},
};

class WindowsLaunch : public testing::TestWithParam<ModelProfile> {};

TEST_P(WindowsLaunch, EveryRowEndsWithTheChosenCharacterInTheGamesView) {
    for (const auto& row : Rows) {
        SCOPED_TRACE(row.name);
        Install install(GetParam());
        std::unique_ptr<test::ModelHold> hold;
        row.arrange(install);
        if (install.settings.configName == "CURRENT.CFG")
            hold = install.model.Hold(install.Path("\\data\\CURRENT.CFG"), 0);
        const auto outsideBefore = install.model.ReadFile(Outside + R"(\mine.cfg)");
        const std::string chosen = install.settings.configName;
        const std::string chosenBefore = install.Game("\\data\\" + chosen).value_or("");
        ModelPlatform platform(install.model);

        EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::Ended);
        hold.reset();

        EXPECT_EQ(platform.messages, std::vector<ModelPlatform::Message>{});
        EXPECT_EQ(platform.ends, 1);
        ASSERT_EQ(platform.starts.size(), 1u);
        EXPECT_EQ(platform.starts[0].folder, install.root);
        EXPECT_EQ(install.model.ReadFile(Outside + R"(\mine.cfg)"), outsideBefore);
        const auto chosenAfter = install.Game("\\data\\" + chosen);
        EXPECT_TRUE(chosenAfter == chosenBefore || chosenAfter == RewriteConfigText(chosenBefore, 1));
        if (chosen != "CURRENT.CFG") {
            EXPECT_EQ(install.Game("\\data\\current.cfg"), RewriteConfigText(chosenBefore, 1));
        }
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(install.Game(InstallPaths::GenericSkins[i]), std::string(CharacterRoster::Row(1).skins[i]));
        // A virtualized Program Files refuses renaming a file of the install:
        // the pak stays where it was.
        const bool parked = GetParam() != ModelProfile::ProgramFiles;
        EXPECT_EQ(install.Game(InstallPaths::ModPakActive).has_value(), !parked);
        EXPECT_EQ(install.Game(InstallPaths::ModPakParked).has_value(), parked);
        for (const auto& entry : install.model.Entries()) {
            const std::string name = entry.path.substr(entry.path.rfind('\\') + 1);
            EXPECT_FALSE(IsLeftoverTemporary(name)) << entry.path;
        }
        // A refusal that waiting cannot mend is not waited for.
        EXPECT_EQ(install.model.SleptMilliseconds(), 0u);
        if (row.alsoHolds) row.alsoHolds(install, platform);
    }
}

// A config that cannot be read (held by a program that shares nothing) takes
// the current.cfg of an earlier launch with it, read-only or not: the game is
// not to start with another config than the one chosen.
TEST_P(WindowsLaunch, AnUnreadableConfigLeavesNoCurrentCfgEvenAReadOnlyOne) {
    Install install(GetParam());
    install.model.WriteFile(install.UsersPath("\\data\\current.cfg"), "old\r\n", Attribute::ReadOnly);
    const auto hold = install.model.Hold(install.Path("\\data\\dm.cfg"), 0);
    ModelPlatform platform(install.model);
    EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
    EXPECT_EQ(install.Game("\\data\\current.cfg"), std::nullopt);
    EXPECT_EQ(install.Game("\\data\\dm.cfg"), OldConfig);
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowsLaunch,
                         testing::Values(ModelProfile::Ntfs, ModelProfile::ProgramFiles, ModelProfile::Wine),
                         [](const auto& info) { return NameOf(info.param); });

// cmd.exe runs nothing from a network share's folder unless the command
// changes there first: the script starts in the install folder all the same.
TEST(WindowsLaunchFromAShare, TheServerScriptRunsInTheInstallFolder) {
    Install install(ModelProfile::Ntfs, R"(\\server\games\Velt)");
    install.settings.dedicated = true;
    ModelPlatform platform(install.model);
    EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_TRUE(platform.starts[0].script);
    EXPECT_EQ(platform.starts[0].folder, install.root);
}

// An install folder whose name is not exact text (a lone surrogate) gives no
// install root at all: every path would name another folder. Nothing is
// touched, and the start fails with its message.
TEST(WindowsLaunchWithoutARoot, ChangesNothingAndShowsTheStartFailure) {
    Install install(ModelProfile::Ntfs);
    install.settings.installRoot.clear();
    install.model.SetCurrentDirectory(R"(C:\)");
    install.model.WriteFile(R"(C:\zorthdm.exe)", "another game");
    install.model.WriteFile(R"(C:\data\dm.cfg)", OldConfig);
    const auto before = install.model.Entries();
    ModelPlatform platform(install.model);
    EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::StartFailed);
    EXPECT_EQ(platform.messages,
              (std::vector<ModelPlatform::Message>{{"Could not find zorthdm.exe in ", MessageIcon::Error, "Error"}}));
    EXPECT_TRUE(platform.starts.empty());
    EXPECT_EQ(install.model.Entries(), before);
}

}  // namespace
}  // namespace zorth
