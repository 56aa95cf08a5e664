// Whole launches on the model of Windows' rules, in each of its profiles: an
// ordinary NTFS folder, Program Files under UAC file virtualization, and Wine
// with Unix links. Every row is judged by what must always hold: the
// player's configs whole (old text or rewritten), current.cfg in the game's
// view the chosen config as rewritten, the chosen character's skins, nothing
// outside the install changed, no temporary left, no wait past the retry
// budget, and no message.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/config_files.h"
#include "core/config_rewrite.h"
#include "core/launch.h"
#include "core/skins.h"
#include "platform/retry.h"
#include "platform/temporary_name.h"
#include "tests/support/characters.h"
#include "tests/support/model_platform.h"
#include "tests/support/rewritten_text.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::ModelPlatform;
using test::ModelProfile;
using test::WindowsModel;
using win::Attribute;
using win::Share;

const std::string Outside = R"(C:\Users\player\Documents)";
const std::string Mine = Outside + R"(\mine.cfg)";

constexpr ModelProfile Profiles[] = {ModelProfile::Ntfs, ModelProfile::StandardUser, ModelProfile::ProgramFiles,
                                     ModelProfile::Wine};

std::string RootFor(ModelProfile profile) {
    return profile == ModelProfile::ProgramFiles ? R"(C:\Program Files (x86)\Velt)" : R"(C:\Games\Velt)";
}

std::string NameOf(ModelProfile profile) {
    switch (profile) {
        case ModelProfile::Ntfs:
            return "Ntfs";
        case ModelProfile::StandardUser:
            return "StandardUser";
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
        model.WriteFile(Mine, "the player's own");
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
    // Whether a path lies in the install or in its VirtualStore copy.
    bool Inside(const std::string& path) const {
        const auto inside = [&](const std::string& folder) {
            return path.size() > folder.size() && SameFileName(path.substr(0, folder.size()), folder) &&
                   path[folder.size()] == '\\';
        };
        const auto store = model.VirtualStorePath(root);
        return inside(root) || (store && inside(*store));
    }

    ModelProfile profile;
    WindowsModel model;
    std::string root;
    LaunchSettings settings = test::WindowStartSettings();
    std::vector<std::unique_ptr<test::ModelHold>> holds;  // other programs' open files
};

// The longest a launch waits for one file another program holds.
unsigned RetryBudget() {
    unsigned total = 0;
    for (const unsigned ms : TransientRetryWaits) total += ms;
    return total;
}

const std::string OldConfig = "bind x jump\r\n" + test::S0 + "\r\n";
const std::string NewConfig = "bind x jump\r\n" + test::S1 + "\r\n";

std::vector<test::ModelEntry>::const_iterator Find(const std::vector<test::ModelEntry>& entries,
                                                   const std::string& path) {
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return SameFileName(e.path, path); });
}

void ExpectNothingChangedOutside(const Install& install, const std::vector<test::ModelEntry>& before) {
    const auto after = install.model.Entries();
    for (const auto& entry : before) {
        if (install.Inside(entry.path)) continue;
        const auto now = Find(after, entry.path);
        EXPECT_TRUE(now != after.end() && *now == entry) << "changed outside the install: " << entry.path;
    }
}

// What every launch must leave, judged without the launcher's own notion of
// its temporaries: every file or link now in the install that was not there
// before is one the launch is meant to make; nothing outside the install
// changed; the player's config whole; current.cfg the chosen config as
// rewritten; the chosen character's skins; the pak parked.
void ExpectTheChosenCharacterInEffect(Install& install, const std::vector<test::ModelEntry>& before,
                                      const std::string& chosenBefore) {
    const std::string chosen = install.settings.configName;
    const auto chosenAfter = install.Game("\\data\\" + chosen);
    EXPECT_TRUE(chosenAfter == chosenBefore || chosenAfter == RewriteConfigText(chosenBefore, 1));
    if (!SameFileName(chosen, "current.cfg")) {
        EXPECT_EQ(install.Game("\\data\\current.cfg"), RewriteConfigText(chosenBefore, 1));
    }
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(install.Game(InstallPaths::GenericSkins[i]), std::string(CharacterRoster::Row(1).skins[i]));
    // A virtualized Program Files refuses renaming a file of the install:
    // the pak stays where it was.
    const bool parked = install.profile != ModelProfile::ProgramFiles;
    EXPECT_EQ(install.Game(InstallPaths::ModPakActive).has_value(), !parked);
    EXPECT_EQ(install.Game(InstallPaths::ModPakParked).has_value(), parked);

    const auto after = install.model.Entries();
    std::vector<std::string> made;
    for (const auto& name : {std::string("\\data\\current.cfg"), std::string(InstallPaths::ModPakParked),
                             std::string(InstallPaths::ModPakActive), "\\data\\" + chosen})
        made.push_back(name);
    for (auto skin : InstallPaths::GenericSkins) made.push_back(std::string(skin));
    for (const auto& entry : after) {
        if (entry.kind == test::ModelEntry::Kind::Folder || Find(before, entry.path) != before.end()) continue;
        const bool expected = std::any_of(made.begin(), made.end(), [&](const std::string& name) {
            return SameFileName(entry.path, install.Path(name)) || SameFileName(entry.path, install.UsersPath(name));
        });
        EXPECT_TRUE(expected) << "left by the launch: " << entry.path;
    }
    ExpectNothingChangedOutside(install, before);
}

struct LaunchRow {
    std::string name;
    std::function<void(Install&)> arrange;
    // Beyond what every row checks.
    std::function<void(Install&)> alsoHolds = nullptr;
    // How long another program's holds may keep the launch waiting: none
    // unless a row holds a file for a moment.
    unsigned mayWait = 0;
    std::vector<ModelProfile> only = {};  // the profiles the row is about; empty for all
};

std::vector<LaunchRow> Rows() {
    std::vector<LaunchRow> rows = {
        {"an ordinary launch", [](Install&) {},
         [](Install& install) { EXPECT_EQ(install.Game("\\data\\dm.cfg"), NewConfig); }},
        // A config from a disc: left as it is where the system refuses to
        // replace it, and the game still starts with the character chosen.
        {"a read-only config",
         [](Install& install) {
             install.model.WriteFile(install.Path("\\data\\dm.cfg"), OldConfig, Attribute::ReadOnly);
         },
         // Windows refuses to replace a read-only file, in the VirtualStore
         // too; Wine replaces it.
         [](Install& install) {
             EXPECT_EQ(install.Game("\\data\\dm.cfg"), install.profile == ModelProfile::Wine ? NewConfig : OldConfig);
         }},
        // The launcher's own outputs, read-only from an earlier copy: replaced.
        {"read-only current.cfg and generic skins",
         [](Install& install) {
             install.model.WriteFile(install.UsersPath("\\data\\current.cfg"), "old\r\n", Attribute::Marks);
             for (auto skin : InstallPaths::GenericSkins)
                 install.model.WriteFile(install.UsersPath(skin), "old", Attribute::ReadOnly);
         }},
        {"a read-only config with a read-only current.cfg",
         [](Install& install) {
             install.model.WriteFile(install.Path("\\data\\dm.cfg"), OldConfig, Attribute::ReadOnly);
             install.model.WriteFile(install.UsersPath("\\data\\current.cfg"), "old\r\n", Attribute::ReadOnly);
         }},
        // The game's own current.cfg, longer than the new text: the game must
        // not read the old text's tail.
        {"the install's own current.cfg, longer than the new text",
         [](Install& install) {
             install.model.WriteFile(install.Path("\\data\\current.cfg"), "// shipped with the game\r\n" +
                                                                              std::string(4000, 'x') + "\r\n" +
                                                                              test::S2 + "\r\n");
         }},
        // Links at the names the launcher writes and removes, pointing at the
        // player's files elsewhere: the launch replaces the links themselves.
        {"links at current.cfg, a generic skin and the old temporary names",
         [](Install& install) {
             for (auto name : {"\\data\\current.cfg", "\\data\\skins\\m_handh.tga", "\\data\\dm.cfg.new",
                               "\\data\\current.cfg.tmp"})
                 install.model.MakeLink(install.UsersPath(name), Mine);
         }},
        // A disc's capitals: the chosen config is current.cfg itself, held by
        // a program that shares nothing, so it cannot be read; it is never
        // deleted.
        {"CURRENT.CFG chosen and held",
         [](Install& install) {
             install.model.WriteFile(install.Path("\\data\\CURRENT.CFG"), OldConfig);
             install.settings.configName = "CURRENT.CFG";
         },
         [](Install& install) { EXPECT_EQ(install.Game("\\data\\CURRENT.CFG"), OldConfig); }},
        // Made by another tool: a name with a trailing blank, beside the name
        // without it. The chosen one is rewritten, the other left alone.
        {"a listed name with a trailing blank",
         [](Install& install) {
             install.model.WriteFile(R"(\\?\)" + install.Path("\\data\\spaced.cfg "), OldConfig);
             install.model.WriteFile(install.Path("\\data\\spaced.cfg"), "the other file\r\n");
             install.settings.configName = "spaced.cfg ";
         },
         [](Install& install) {
             EXPECT_EQ(install.Game("\\data\\spaced.cfg "), NewConfig);
             EXPECT_EQ(install.Game("\\data\\spaced.cfg"), "the other file\r\n");
         }},
        // A file on the disk named like a device is the file that was listed.
        {"a config named like a device",
         [](Install& install) {
             install.model.WriteFile(R"(\\?\)" + install.Path("\\data\\nul.cfg"), OldConfig);
             install.settings.configName = "nul.cfg";
         }},
        // An editor or a running server keeps the config open for writing,
        // sharing it: it is read all the same, and current.cfg published; the
        // config itself cannot be replaced while it is open.
        {"a config held open for writing by another program",
         [](Install& install) {
             install.holds.push_back(
                 install.model.Hold(install.Path("\\data\\dm.cfg"), Share::Read | Share::Write, win::Access::Write));
         },
         nullptr, RetryBudget()},
        // Files behind reparse points that are not links (a compressed
        // install, a cloud placeholder that is present) are files to read.
        {"a config and character skins behind reparse points that are not links",
         [](Install& install) {
             install.model.MakeReparseFile(install.Path("\\data\\dm.cfg"), OldConfig);
             for (auto skin : CharacterRoster::Row(1).skins)
                 install.model.MakeReparseFile(install.Path(skin), std::string(skin));
             for (const std::string& at :
                  {install.UsersPath("\\data\\current.cfg"), install.UsersPath(InstallPaths::GenericSkins[0])}) {
                 install.model.MakeReparseFile(at, "old\r\n");
                 install.model.SetAttributes(at, Attribute::ReadOnly);
             }
         }},
    };

    // Another program (a scanner, an indexer) holds a file for a moment,
    // sharing reading and writing, or everything: released inside the retry
    // budget, the launch rides it out. 400 ms outlasts every wait but the
    // last.
    const std::pair<const char*, std::string_view> held[] = {
        {"the config", "\\data\\dm.cfg"},
        {"current.cfg", "\\data\\current.cfg"},
        {"a generic skin", "\\data\\skins\\w_sclaw.wal"},
        {"the pak", InstallPaths::ModPakActive},
    };
    const std::pair<const char*, unsigned> shares[] = {{"sharing reading and writing", Share::Read | Share::Write},
                                                       {"sharing everything", Share::All}};
    for (const auto& [what, name] : held)
        for (const auto& [how, share] : shares)
            for (const unsigned ms : {30u, 400u})
                rows.push_back({std::string(what) + " held for " + std::to_string(ms) + " ms, " + how,
                                [name = std::string(name), share = share, ms](Install& install) {
                                    const std::string at = name == "\\data\\current.cfg" ||
                                                                   name.find("skins") != std::string::npos
                                                               ? install.UsersPath(name)
                                                               : install.Path(name);
                                    if (!install.model.Exists(at)) install.model.WriteFile(at, "earlier");
                                    install.model.HoldFor(at, share, ms);
                                },
                                nullptr, RetryBudget()});
    // Another program deleted current.cfg while a scanner held it: the name
    // stays until the scanner lets go, and refuses every create meanwhile.
    rows.push_back({"current.cfg deleted while a scanner holds it",
                    [](Install& install) {
                        const std::string at = install.UsersPath("\\data\\current.cfg");
                        install.model.WriteFile(at, "earlier");
                        install.model.HoldFor(at, Share::All, 30);
                        ASSERT_TRUE(install.model.Delete(at));
                    },
                    nullptr, RetryBudget()});
    return rows;
}
class WindowsLaunch : public testing::TestWithParam<ModelProfile> {};

TEST_P(WindowsLaunch, EveryRowEndsWithTheChosenCharacterInEffect) {
    for (const auto& row : Rows()) {
        if (!row.only.empty() && std::find(row.only.begin(), row.only.end(), GetParam()) == row.only.end()) continue;
        SCOPED_TRACE(row.name);
        Install install(GetParam());
        row.arrange(install);
        if (install.settings.configName == "CURRENT.CFG")
            install.holds.push_back(install.model.Hold(install.Path("\\data\\CURRENT.CFG"), 0));
        const auto before = install.model.Entries();
        const std::string chosenBefore = install.Game("\\data\\" + install.settings.configName).value_or("");
        ModelPlatform platform(install.model);

        EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::Ended);
        install.holds.clear();

        EXPECT_EQ(platform.messages, std::vector<ModelPlatform::Message>{});
        EXPECT_EQ(platform.ends, 1);
        ASSERT_EQ(platform.starts.size(), 1u);
        EXPECT_EQ(platform.starts[0].folder, install.root);
        ExpectTheChosenCharacterInEffect(install, before, chosenBefore);
        // A refusal that waiting cannot mend is not waited for.
        EXPECT_LE(install.model.SleptMilliseconds(), row.mayWait);
        if (row.alsoHolds) row.alsoHolds(install);
    }
}

// A config that cannot be read (held by a program that shares nothing, or
// open but unreadable through a lock) takes the current.cfg of an earlier
// launch with it, read-only or not: the game is not to start with another
// config than the one chosen. Where the install's own current.cfg cannot go
// (a virtualized program deletes only its VirtualStore copy), the game sees
// an empty one.
TEST_P(WindowsLaunch, AnUnreadableConfigLeavesNoOtherConfigInCurrentCfg) {
    for (const bool installs : {false, true}) {
        SCOPED_TRACE(installs ? "the install's own current.cfg" : "an earlier launch's current.cfg");
        Install install(GetParam());
        const std::string at = installs ? install.Path("\\data\\current.cfg")
                                        : install.UsersPath("\\data\\current.cfg");
        install.model.WriteFile(at, "old\r\n", Attribute::ReadOnly);
        const auto hold = install.model.Hold(install.Path("\\data\\dm.cfg"), 0);
        ModelPlatform platform(install.model);
        EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
        const bool emptied = installs && GetParam() == ModelProfile::ProgramFiles;
        EXPECT_EQ(install.Game("\\data\\current.cfg"), emptied ? std::optional<std::string>("") : std::nullopt);
        EXPECT_EQ(install.Game("\\data\\dm.cfg"), OldConfig);
    }
}

// The config list holds what the player reads as configs: on a volume with
// short names a pattern also matches 8.3 names, which must not bring in
// dm.cfgold (DM~1.CFG) and its kind.
TEST_P(WindowsLaunch, TheConfigListHoldsOnlyNamesEndingInCfg) {
    Install install(GetParam());
    for (auto name : {"dm.cfgold", "abc.cfg2", "x.cfg~", "Upper.CFG", "v1.2.cfg"})
        install.model.WriteFile(install.Path("\\data\\") + name, "x");
    ModelPlatform platform(install.model);
    auto names = ListConfigFiles(platform, install.root);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Upper.CFG", "dm.cfg", "v1.2.cfg"}));
}

// Clearing the generic skins as the window opens rides out a scanner's hold
// to the very last try, and removes only the launcher's own files.
TEST_P(WindowsLaunch, ClearingTheGenericSkinsRidesOutAHoldAndRemovesNothingElse) {
    Install install(GetParam());
    for (auto skin : InstallPaths::GenericSkins) install.model.WriteFile(install.UsersPath(skin), "earlier");
    install.model.HoldFor(install.UsersPath(InstallPaths::GenericSkins[0]), Share::All, 400);
    install.model.MakeLink(install.UsersPath(InstallPaths::GenericSkins[1]), Mine);
    const auto before = install.model.ReadFile(Mine);
    ModelPlatform platform(install.model);
    ClearCharacterSkins(platform, install.root);
    for (auto skin : InstallPaths::GenericSkins) EXPECT_EQ(install.Game(skin), std::nullopt) << skin;
    EXPECT_EQ(install.model.ReadFile(Mine), before);
    EXPECT_LE(install.model.SleptMilliseconds(), RetryBudget());
}

// Under Wine a Unix link looks like a plain file to every call, and a
// delete, a change of marks or a rename by its name reaches the file it
// points to: whatever the launch meets, the player's files elsewhere stay as
// they were.
struct WineLinkRow {
    const char* name;
    std::function<void(Install&)> arrange;
};

const WineLinkRow WineLinkRows[] = {
    {"a link at the pak",
     [](Install& install) {
         install.model.WriteFile(Outside + R"(\pak5.pak)", "the player's pak");
         install.model.WriteFile(install.Path(InstallPaths::ModPakActive), "");
         install.model.MakeLink(install.Path(InstallPaths::ModPakActive), Outside + R"(\pak5.pak)");
     }},
    {"a link at the parked pak, the mod chosen",
     [](Install& install) {
         install.model.WriteFile(Outside + R"(\pak5.pak)", "the player's pak");
         install.model.MakeLink(install.Path(InstallPaths::ModPakParked), Outside + R"(\pak5.pak)");
         install.settings.demoMod = true;
     }},
    {"a link at a generic skin to a read-only file another program holds for 200 ms",
     [](Install& install) {
         install.model.WriteFile(Outside + R"(\hand.tga)", "the player's hand", Attribute::ReadOnly);
         install.model.MakeLink(install.Path(InstallPaths::GenericSkins[0]), Outside + R"(\hand.tga)");
         install.model.HoldFor(Outside + R"(\hand.tga)", Share::All, 200);
     }},
    {"a leftover-shaped link in the skins folder",
     [](Install& install) { install.model.MakeLink(install.Path("\\data\\skins\\x.tmp~deadbeef"), Mine); }},
    {"the config a link to a character device, a character skin a link to a pipe",
     [](Install& install) {
         install.model.MakeDevice(R"(Z:\dev\zero)", win::FileType::Character);
         install.model.MakeDevice(R"(Z:\tmp\fifo)", win::FileType::Pipe);
         install.model.MakeLink(install.Path("\\data\\dm.cfg"), R"(Z:\dev\zero)");
         install.model.MakeLink(install.Path(CharacterRoster::Row(1).skins[0]), R"(Z:\tmp\fifo)");
     }},
};

TEST(WindowsLaunchUnderWine, LinksToThePlayersFilesLeaveThemAsTheyWere) {
    for (const auto& row : WineLinkRows) {
        SCOPED_TRACE(row.name);
        Install install(ModelProfile::Wine);
        row.arrange(install);
        const auto before = install.model.Entries();
        ModelPlatform platform(install.model);
        ClearCharacterSkins(platform, install.root);  // as the window opens
        EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::Ended);
        ExpectNothingChangedOutside(install, before);
        // Neither a device nor a pipe is read as a config or copied as a skin.
        const auto published = install.Game("\\data\\current.cfg");
        EXPECT_TRUE(!published || *published == NewConfig) << *published;
        EXPECT_NE(install.Game(InstallPaths::GenericSkins[0]), std::optional<std::string>(""));
    }
}

// A mod manager deploys a generic skin as a read-only hard link to its own
// copy: the launcher never changes the marks of that copy. Windows refuses
// the rename onto a read-only file, so there the skin stays as it was; Wine
// replaces it.
TEST_P(WindowsLaunch, AHardLinkedReadOnlyGenericSkinKeepsTheOtherNamesMarks) {
    Install install(GetParam());
    const std::string mods = Outside + R"(\mods\m_handh.tga)";
    install.model.WriteFile(mods, "the mod's", Attribute::ReadOnly);
    install.model.MakeHardLink(install.UsersPath(InstallPaths::GenericSkins[0]), mods);
    ModelPlatform platform(install.model);
    // Wine replaces a read-only file by a rename: the name gets an ordinary
    // copy of its own. Windows refuses, and the marks stay.
    const bool replaced = GetParam() == ModelProfile::Wine;
    EXPECT_EQ(platform.MakeOrdinary(install.Path(InstallPaths::GenericSkins[0])), replaced);
    EXPECT_EQ(install.model.Attributes(install.UsersPath(InstallPaths::GenericSkins[0])).value_or(0) &
                  Attribute::ReadOnly,
              replaced ? 0 : Attribute::ReadOnly);
    EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
    EXPECT_EQ(install.model.ReadFile(mods), "the mod's");
    EXPECT_EQ(install.model.Attributes(mods).value_or(0) & Attribute::ReadOnly, Attribute::ReadOnly);
    EXPECT_EQ(install.Game(InstallPaths::GenericSkins[0]),
              replaced ? std::string(CharacterRoster::Row(1).skins[0]) : "the mod's");
    EXPECT_EQ(install.Game(InstallPaths::GenericSkins[1]), std::string(CharacterRoster::Row(1).skins[1]));
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowsLaunch, testing::ValuesIn(Profiles),
                         [](const auto& info) { return NameOf(info.param); });

// A disk with no room for one more file (no free inodes, a full volume):
// every exclusive create fails, all else works.
class NoNewFiles final : public win::FileCalls {
public:
    explicit NoNewFiles(win::FileCalls& inner) : inner_(inner) {}
    win::Error LastError() override { return failed_ ? win::Error::DiskFull : inner_.LastError(); }
    std::optional<std::string> CurrentDirectory() override { return inner_.CurrentDirectory(); }
    std::unique_ptr<win::FileHandle> Create(const std::string& path, win::Access access, unsigned share,
                                            win::Disposition disposition, bool openLink) override {
        failed_ = disposition == win::Disposition::CreateNew;
        return failed_ ? nullptr : inner_.Create(path, access, share, disposition, openLink);
    }
    bool Delete(const std::string& path) override {
        return Forward([&] { return inner_.Delete(path); });
    }
    bool Move(const std::string& from, const std::string& to, bool replace) override {
        return Forward([&] { return inner_.Move(from, to, replace); });
    }
    std::optional<std::uint32_t> GetAttributes(const std::string& path) override {
        failed_ = false;
        return inner_.GetAttributes(path);
    }
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override {
        return Forward([&] { return inner_.SetAttributes(path, attributes); });
    }
    std::optional<std::vector<win::FoundFile>> Find(const std::string& pattern) override {
        failed_ = false;
        return inner_.Find(pattern);
    }
    std::optional<std::string> FinalPath(const std::string& path) override {
        failed_ = false;
        return inner_.FinalPath(path);
    }
    std::uint32_t DrivesInUse() override { return inner_.DrivesInUse(); }
    void Sleep(unsigned milliseconds) override { inner_.Sleep(milliseconds); }

private:
    template <class Call>
    bool Forward(Call call) {
        failed_ = false;
        return call();
    }
    win::FileCalls& inner_;
    bool failed_ = false;
};

// With no room for a file of its own, the launcher deletes nothing and clears
// no marks: under Wine, a plain delete or mark change of a Unix link would
// reach the player's file it points to.
TEST(WindowsLaunchOnAFullDisk, LeavesTheFilesLinksPointToAsTheyWere) {
    Install install(ModelProfile::Wine);
    install.model.WriteFile(Outside + R"(\hand.tga)", "the player's hand", Attribute::ReadOnly);
    install.model.MakeLink(install.Path(InstallPaths::GenericSkins[0]), Outside + R"(\hand.tga)");
    install.model.MakeLink(install.Path("\\data\\skins\\x.tmp~deadbeef"), Mine);
    install.model.WriteFile(install.Path("\\data\\current.cfg"), "old\r\n");
    install.model.MakeLink(install.Path("\\data\\current.cfg"), Mine);
    const auto before = install.model.Entries();
    NoNewFiles files(install.model);
    ModelPlatform platform(install.model, files);
    ClearCharacterSkins(platform, install.root);
    LaunchAndTell(platform, install.settings);
    ExpectNothingChangedOutside(install, before);
}

// From an install folder of MAX_PATH or more no program can be started:
// nothing changes, and the start-failure message shows.
TEST(WindowsLaunchFromADeepFolder, ChangesNothingAndShowsTheStartFailure) {
    for (const bool dedicated : {false, true}) {
        Install install(ModelProfile::Ntfs, R"(C:\Games\)" + std::string(251, 'v'));  // 260 characters
        install.settings.dedicated = dedicated;
        const auto before = install.model.Entries();
        ModelPlatform platform(install.model);
        EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::StartFailed);
        EXPECT_EQ(platform.messages,
                  (std::vector<ModelPlatform::Message>{
                      {"Could not find zorthdm.exe in " + install.root, MessageIcon::Error, "Error"}}));
        EXPECT_TRUE(platform.starts.empty());
        EXPECT_EQ(install.model.Entries(), before);
    }
}

// cmd.exe runs nothing from a network share's folder unless the command
// changes there first: the script starts in the install folder all the same.
// The drive letter it maps for that is released once the script ends, so
// server starts do not use up the letters; with every letter taken, the
// start fails before any change, with its message.
TEST(WindowsLaunchFromAShare, TheServerScriptRunsInTheInstallFolder) {
    Install install(ModelProfile::Ntfs, R"(\\server\games\Velt)");
    install.settings.dedicated = true;
    const std::uint32_t drives = install.model.DrivesInUse();
    for (int start = 0; start < 30; ++start) {
        ModelPlatform platform(install.model);
        EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
        ASSERT_EQ(platform.starts.size(), 1u);
        EXPECT_TRUE(platform.starts[0].script);
        EXPECT_EQ(platform.starts[0].folder, install.root);
    }
    EXPECT_EQ(install.model.DrivesInUse(), drives);
}

TEST(WindowsLaunchFromAShare, WithEveryDriveLetterTakenChangesNothingAndShowsTheStartFailure) {
    Install install(ModelProfile::Ntfs, R"(\\server\games\Velt)");
    install.settings.dedicated = true;
    install.model.SetDrivesInUse(0x03FFFFFC);  // C: to Z:
    const auto before = install.model.Entries();
    ModelPlatform platform(install.model);
    EXPECT_EQ(LaunchAndTell(platform, install.settings), LaunchOutcome::StartFailed);
    EXPECT_EQ(platform.messages, (std::vector<ModelPlatform::Message>{
                                     {"Could not find zorthdm.exe in " + install.root, MessageIcon::Error, "Error"}}));
    EXPECT_TRUE(platform.starts.empty());
    EXPECT_EQ(install.model.Entries(), before);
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
