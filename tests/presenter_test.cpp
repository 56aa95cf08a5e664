/*
 * Drives a LauncherPresenter over a real temporary install: a MemoryView stands in for the window,
 * and a RecordingPlatform wraps the real file platform, so files really change while starts,
 * messages, opened pages and ends are only recorded. Every test calls Load first. It then acts as
 * the player through the view's UserClicks, UserPicks and UserTypes, passing clicks on to
 * ControlClicked or MenuChosen. Finally it checks three things: the view's captions, visibility
 * and focus; the recorded platform calls; and the files left in the tree. Parameterised suites
 * cover each character, each launch outcome, the Public and demo-mod boxes in crossing, exit with
 * and without leftover skins, and both help outcomes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "core/launch.h"
#include "tests/support/install_tree.h"
#include "tests/support/memory_view.h"
#include "tests/support/real_platform.h"
#include "tests/support/recording_platform.h"
#include "tests/support/window_start.h"
#include "window/presenter.h"

namespace zorth {
namespace {

using test::InstallTree;
using test::MemoryView;
using test::RecordingPlatform;
using Message = RecordingPlatform::Message;
using Start = RecordingPlatform::Start;
using StartKind = RecordingPlatform::StartKind;

// A window over a real temporary install, its processes, messages and pages
// recorded instead of happening.
class PresenterTest : public ::testing::Test {
protected:
    // The body runs only after every member is built, so the presenter already exists when the
    // layout is written; tests call Load afterwards, so Load sees the full layout.
    PresenterTest() { tree.MakeStandardLayout(); }

    // Puts placeholder bytes at each generic skin name, so a test can tell whether Load, a launch
    // or Unload removed or overwrote them.
    void WriteGenericSkins() {
        for (auto skin : InstallPaths::GenericSkins) tree.Write(skin, "left by an earlier launch");
    }
    // True as soon as one generic name exists, so a false result means all of them are gone.
    bool AnyGenericSkin() const {
        for (auto skin : InstallPaths::GenericSkins)
            if (tree.Exists(skin)) return true;
        return false;
    }
    // The view records the click first, so a box's own state changes before the handler runs. A
    // false return means the control has no handler and fails the test with its name. Because
    // ASSERT sits in a void helper, the failure ends only the helper, not the test.
    void Click(ControlId id) {
        view.UserClicks(id);
        ASSERT_TRUE(presenter.ControlClicked(id)) << ControlOf(id).name;
    }
    // Checks the portraits in a fixed order, so comparing with a one-element vector proves exactly
    // one portrait is visible.
    std::vector<ControlId> VisiblePortraits() const {
        std::vector<ControlId> shown;
        for (auto id : {ControlId::imgArlen, ControlId::imgSelka, ControlId::imgGorrim})
            if (view.IsVisible(id)) shown.push_back(id);
        return shown;
    }
    // The generic skins hold the named character's own skins, which the
    // standard layout writes with their paths as their bytes.
    void ExpectGenericSkinsOf(const std::string& character) const {
        EXPECT_EQ(tree.Read("\\data\\skins\\m_handh.tga"), "\\data\\skins\\m_handh_" + character + ".tga");
        EXPECT_EQ(tree.Read("\\data\\skins\\w_sclaw.wal"), "\\data\\skins\\w_sclaw_" + character + ".wal");
        EXPECT_EQ(tree.Read("\\data\\skins\\w_glove.wal"), "\\data\\skins\\w_glove_" + character + ".wal");
    }
    // The port label, port text and Public box must always share one visibility; each mismatch is
    // reported, and the label's state stands for all three.
    bool PortControlsShown() const {
        const bool label = view.IsVisible(ControlId::lblPort);
        EXPECT_EQ(view.IsVisible(ControlId::txtPort), label);
        EXPECT_EQ(view.IsVisible(ControlId::chkPublic), label);
        return label;
    }

    // Members are built in declaration order, and that order is needed: the platform holds a
    // reference to *files and takes the tree's root, and the presenter takes references to view
    // and platform.
    InstallTree tree;
    std::unique_ptr<Platform> files = test::MakeRealPlatform();
    RecordingPlatform platform{*files, tree.Root()};
    MemoryView view;
    LauncherPresenter presenter{view, platform};
};

TEST_F(PresenterTest, StartUpState) {
    tree.Write("\\data\\a.cfg", "set character \"0\"\r\n");
    tree.Write("\\data\\b.cfg", "");
    // The generic skins are written before Load, so the check below that none remain shows Load
    // clears skins left by an earlier run.
    WriteGenericSkins();

    presenter.Load();

    EXPECT_EQ(presenter.Settings().installRoot, tree.Root());
    EXPECT_EQ(presenter.Settings().CharacterNumber(), 0);
    // An unchecked box gives "+set public 0 ", trailing space included.
    EXPECT_EQ(PublicValue(presenter.Settings().publicChecked), "+set public 0 ");
    // The combo's items are the real platform's listing for the same pattern, in the same order.
    EXPECT_EQ(view.Items(ControlId::cboConfig), files->ListFiles(tree.Root() + "\\data\\*.cfg"));
    EXPECT_EQ(view.Items(ControlId::cboConfig).size(), 2u);
    // Empty text means no config is preselected; a launch at this point gets the "Select a config
    // file" warning.
    EXPECT_EQ(view.SelectedItemText(ControlId::cboConfig), "");
    EXPECT_EQ(view.Caption(ControlId::fraConfig), "Current Config");
    EXPECT_FALSE(PortControlsShown());
    // The first character is chosen: its option on, its portrait and skills shown.
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row)
        EXPECT_EQ(view.IsChecked(OptionOf(row)), row == 0) << row;
    EXPECT_EQ(VisiblePortraits(), std::vector{ControlId::imgArlen});
    EXPECT_EQ(view.Caption(ControlId::lblSkills), "Attack and Acro boost");
    EXPECT_FALSE(AnyGenericSkin());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.starts.empty());
    EXPECT_EQ(platform.ends, 0);
    EXPECT_EQ(view.focus, std::nullopt);  // the view's own start focus stands
}

// A launch at start reads the control table's start values, as the tests
// that launch without a window take them.
TEST_F(PresenterTest, ALaunchAtStartReadsTheWindowsStartValues) {
    presenter.Load();
    const LaunchSettings settings = presenter.Settings();
    const LaunchSettings start = test::WindowStartSettings(tree.Root());
    EXPECT_EQ(settings.character, 0u);
    EXPECT_EQ(settings.configName, "");
    EXPECT_FALSE(settings.dedicated);
    EXPECT_FALSE(settings.publicChecked);
    EXPECT_EQ(settings.port, "27992");
    EXPECT_EQ(settings.commandLine, "+set console 1");
    EXPECT_FALSE(settings.demoMod);
    EXPECT_EQ(settings.installRoot, tree.Root());

    // These must match WindowStartSettings, because the tests that launch without a window take
    // their settings from it.
    EXPECT_EQ(settings.character, start.character);
    EXPECT_EQ(settings.configName, start.configName);
    EXPECT_EQ(settings.dedicated, start.dedicated);
    EXPECT_EQ(settings.publicChecked, start.publicChecked);
    EXPECT_EQ(settings.port, start.port);
    EXPECT_EQ(settings.commandLine, start.commandLine);
    EXPECT_EQ(settings.demoMod, start.demoMod);
    EXPECT_EQ(settings.installRoot, start.installRoot);
}

TEST_F(PresenterTest, StartUpShowsAndHidesInTheWrittenOrder) {
    presenter.Load();
    const std::vector<std::pair<ControlId, bool>> expected = {
        {ControlId::imgArlen, true}, {ControlId::imgSelka, false}, {ControlId::imgGorrim, false},
        {ControlId::lblPort, false}, {ControlId::txtPort, false},  {ControlId::chkPublic, false}};
    // The exact sequence matters: the three portraits first, the chosen one shown, then the three
    // port controls hidden.
    EXPECT_EQ(view.visibilityChanges, expected);
}

TEST_F(PresenterTest, StartUpWithoutADataFolderGivesAnEmptyList) {
    // With the data folder gone, the listing is empty and Load goes on without a message to set
    // the skills caption.
    tree.Remove("\\data");
    presenter.Load();
    EXPECT_TRUE(view.Items(ControlId::cboConfig).empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(view.Caption(ControlId::lblSkills), "Attack and Acro boost");
}

// Describes one character row: the option to click, and what the number, portrait, skills caption
// and copied skins must then be.
struct CharacterCase {
    ControlId option;
    ControlId before;  // clicked first, so the change is visible
    std::int16_t number;
    ControlId portrait;
    std::string skills;
    std::string skinsOf;  // the name in its skins' file names
};

class CharacterChangeTest : public PresenterTest, public ::testing::WithParamInterface<CharacterCase> {};

// An option shows its character and a launch takes it: its number, and its
// own skins copied over the generic names.
TEST_P(CharacterChangeTest, OptionSetsNumberPortraitSkillsAndSkins) {
    const auto& c = GetParam();
    tree.Write("\\data\\dm.cfg", "");
    presenter.Load();
    // Each case's before option belongs to another row, so clicking the tested option is a real
    // change of selection rather than a repeat.
    Click(c.before);
    Click(c.option);
    EXPECT_EQ(presenter.Settings().CharacterNumber(), c.number);
    EXPECT_EQ(VisiblePortraits(), std::vector{c.portrait});
    EXPECT_EQ(view.Caption(ControlId::lblSkills), c.skills);
    EXPECT_EQ(view.Caption(ControlId::fraConfig), "Current Config");

    // A config must be picked or the launch stops at a warning with no start; one start proves the
    // skins were copied for a launch that went ahead.
    view.UserPicks(ControlId::cboConfig, "dm.cfg");
    Click(ControlId::cmdLaunch);
    ASSERT_EQ(platform.starts.size(), 1u);
    ExpectGenericSkinsOf(c.skinsOf);
}

// The before options cycle through the rows (Gorrim, Arlen, Selka), so each case starts from a
// different selection than it ends with.
INSTANTIATE_TEST_SUITE_P(Rows, CharacterChangeTest,
                         ::testing::Values(CharacterCase{ControlId::optArlen, ControlId::optGorrim, 0,
                                                         ControlId::imgArlen, "Attack and Acro boost", "arlen"},
                                           CharacterCase{ControlId::optSelka, ControlId::optArlen, 1,
                                                         ControlId::imgSelka, "Attack and Speed boost", "selka"},
                                           CharacterCase{ControlId::optGorrim, ControlId::optSelka, 2,
                                                         ControlId::imgGorrim, "Power and Vitality boost", "gorrim"}));

TEST_F(PresenterTest, DedicatedShowsThePortControlsAndHidesThemAgain) {
    presenter.Load();
    // Clears the start-up changes, so only the dedicated toggle's show and hide changes are
    // compared.
    view.visibilityChanges.clear();

    Click(ControlId::chkDedicatedServer);
    EXPECT_EQ(view.Caption(ControlId::fraConfig), "Dedicated Server Config");
    EXPECT_TRUE(PortControlsShown());
    const std::vector<std::pair<ControlId, bool>> shown = {{ControlId::lblPort, true},
                                                           {ControlId::txtPort, true},
                                                           {ControlId::chkPublic, true}};
    EXPECT_EQ(view.visibilityChanges, shown);

    // The view's click alone checks Public, with no handler run; the dedicated click that follows
    // then hides the three controls.
    view.UserClicks(ControlId::chkPublic);
    Click(ControlId::chkDedicatedServer);
    EXPECT_EQ(view.Caption(ControlId::fraConfig), "Current Config");
    EXPECT_FALSE(PortControlsShown());
    // Hiding the Public box keeps its state and the value that goes with it.
    EXPECT_TRUE(view.IsChecked(ControlId::chkPublic));
    EXPECT_EQ(PublicValue(presenter.Settings().publicChecked), "+set public 1 ");

    Click(ControlId::chkDedicatedServer);
    EXPECT_TRUE(PortControlsShown());
    EXPECT_TRUE(view.IsChecked(ControlId::chkPublic));
}

// The server command carries the PublicValue the box shows at each launch.
TEST_F(PresenterTest, PublicValueFollowsTheBox) {
    tree.Write("\\data\\dm.cfg", "");
    presenter.Load();
    Click(ControlId::chkDedicatedServer);
    view.UserPicks(ControlId::cboConfig, "dm.cfg");
    const char* expected[] = {"+set public 1 ", "+set public 0 ", "+set public 1 "};
    for (const char* value : expected) {
        // Each pass flips the box: unchecked becomes checked ("1"), then unchecked ("0"), then
        // checked again ("1").
        view.UserClicks(ControlId::chkPublic);
        EXPECT_FALSE(presenter.ControlClicked(ControlId::chkPublic));
        EXPECT_EQ(PublicValue(presenter.Settings().publicChecked), value);
        Click(ControlId::cmdLaunch);
        ASSERT_FALSE(platform.starts.empty());
        const std::string& arguments = platform.starts.back().arguments;
        // rfind with position 0 matches only at the start, so this checks the arguments begin with
        // a space and then the value.
        EXPECT_EQ(arguments.rfind(std::string(" ") + value, 0), 0u) << arguments;
    }
}

// Clicks that only change the control's own value reach no handler.
TEST_F(PresenterTest, ClicksWithoutAHandler) {
    presenter.Load();
    const auto before = view.visibilityChanges.size();
    // These controls only change their own value; the unchanged count of visibility changes shows
    // none of them hid or showed anything.
    for (auto id : {ControlId::chkTavrixDMMod, ControlId::chkPublic, ControlId::cboConfig, ControlId::txtPort,
                    ControlId::txtCommandLine, ControlId::fraConfig, ControlId::lblSkills, ControlId::imgArlen})
        EXPECT_FALSE(presenter.ControlClicked(id)) << ControlOf(id).name;
    EXPECT_EQ(view.visibilityChanges.size(), before);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(AnyGenericSkin());
}

// ends counts how often the launcher asked to end; each case expects that many starts too, since
// only a started launch ends it.
struct LaunchCase {
    std::string name;
    bool dedicated;
    bool pickConfig;
    bool programPresent;
    std::vector<Message> messages;  // "<root>" stands for the install root
    int ends;
    bool focusOnConfigList;
};

class LaunchOutcomeTest : public PresenterTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchOutcomeTest, MessagesEndAndFocus) {
    const auto& c = GetParam();
    tree.Write("\\data\\dm.cfg", "set character \"0\"\r\n");
    // Both files go, so the client start and the server script start fail alike with the same
    // message.
    if (!c.programPresent) {
        tree.Remove(InstallPaths::ClientProgram);
        tree.Remove(InstallPaths::ServerScript);
    }
    presenter.Load();
    if (c.dedicated) Click(ControlId::chkDedicatedServer);
    if (c.pickConfig) view.UserPicks(ControlId::cboConfig, "dm.cfg");
    // What the player has in front of them while a message is up.
    struct WhileShown {
        std::optional<std::string> handSkin;
        int failedStarts;
        std::optional<ControlId> focus;
    };
    std::vector<WhileShown> whileShown;
    // Runs while each recorded message is up and keeps a snapshot, so the order of skin copy,
    // failed start, message and focus can be checked afterwards.
    platform.whileMessageShown = [&] {
        whileShown.push_back({tree.Read(InstallPaths::GenericHandSkin), platform.failedStarts, view.focus});
    };

    Click(ControlId::cmdLaunch);

    auto expected = c.messages;
    for (auto& message : expected)
        if (auto at = message.text.find("<root>"); at != std::string::npos) message.text.replace(at, 6, tree.Root());
    EXPECT_EQ(platform.messages, expected);
    EXPECT_EQ(platform.ends, c.ends);
    EXPECT_EQ(platform.starts.size(), static_cast<std::size_t>(c.ends));
    // Focus moves to the config list only when no config was picked; a failed start leaves it
    // where it was.
    EXPECT_EQ(view.focus == ControlId::cboConfig, c.focusOnConfigList);
    EXPECT_EQ(view.closes, 0);
    // Launch never clears the skins it copied: the game, or the next launch, uses them.
    EXPECT_EQ(tree.Read(InstallPaths::GenericHandSkin), tree.Read(CharacterRoster::Rows[0].skins[0]));

    // A message comes once the launch is over: after the skins are copied and
    // the start has failed, and before the focus moves to the config list.
    ASSERT_EQ(whileShown.size(), platform.messages.size());
    // In every snapshot the hand skin is already copied, the failed-start count already at its
    // final value, and focus still unset, so each message comes after the launch work and before
    // any focus change.
    for (const auto& seen : whileShown) {
        EXPECT_EQ(seen.handSkin, tree.Read(CharacterRoster::Rows[0].skins[0]));
        EXPECT_EQ(seen.failedStarts, platform.failedStarts);
        EXPECT_EQ(seen.focus, std::nullopt);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchOutcomeTest,
    ::testing::Values(
        LaunchCase{"client_started", false, true, true, {}, 1, false},
        LaunchCase{"server_started", true, true, true, {}, 1, false},
        LaunchCase{"client_no_config",
                   false, false, true,
                   {{"Select a config file", MessageIcon::Warning, "Error"}},
                   0, true},
        LaunchCase{"server_no_config",
                   true, false, true,
                   {{"Select a config file", MessageIcon::Warning, "Error"}},
                   0, true},
        LaunchCase{"client_start_failed",
                   false, true, false,
                   {{"Could not find zorthdm.exe in <root>", MessageIcon::Error, "Error"}},
                   0, false},
        LaunchCase{"server_start_failed",
                   true, true, false,
                   {{"Could not find zorthdm.exe in <root>", MessageIcon::Error, "Error"}},
                   0, false}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST_F(PresenterTest, ClientLaunchUsesTheChosenCharacterAndTypedText) {
    // The config has a line before the character line, so the rewrite is seen to change only the
    // character value and keep the rest.
    tree.Write("\\data\\dm.cfg", "seta name x\r\nset character \"0\"\r\n");
    tree.Write(InstallPaths::ModPakActive, "pak");
    presenter.Load();
    Click(ControlId::optGorrim);
    view.UserPicks(ControlId::cboConfig, "dm.cfg");
    view.UserTypes(ControlId::txtCommandLine, "+set console 0 +map q1");

    Click(ControlId::cmdLaunch);

    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0],
              (Start{StartKind::Program, tree.Root() + "\\zorthdm.exe", " +set console 0 +map q1"}));
    // Gorrim is row 2, so "0" becomes "2" in place, with the CRLF line ends kept.
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), "seta name x\r\nset character \"2\"\r\n");
    // current.cfg is a byte-for-byte copy of the picked config after the rewrite.
    EXPECT_EQ(tree.Read("\\data\\current.cfg"), tree.Read("\\data\\dm.cfg"));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tree.Read(InstallPaths::GenericSkins[i]), tree.Read(CharacterRoster::Rows[2].skins[i]));
    // Demo mod unchecked parks the pak.
    EXPECT_FALSE(tree.Exists(InstallPaths::ModPakActive));
    EXPECT_TRUE(tree.Exists(InstallPaths::ModPakParked));
}

TEST_F(PresenterTest, ServerLaunchReadsPortPublicAndDemoMod) {
    tree.Write("\\data\\dm.cfg", "set character \"0\"\r\n");
    tree.Write("\\data\\ctf.cfg", "set character \"1\"\r\n");
    tree.Write(InstallPaths::ModPakParked, "pak");
    presenter.Load();
    Click(ControlId::optSelka);
    Click(ControlId::chkDedicatedServer);
    view.UserClicks(ControlId::chkPublic);       // only the box changes; Launch reads it
    view.UserClicks(ControlId::chkTavrixDMMod);  // only the box changes; Launch reads it
    view.UserPicks(ControlId::cboConfig, "ctf.cfg");
    view.UserTypes(ControlId::txtPort, "");
    view.UserTypes(ControlId::txtCommandLine, "+set console 1 ");

    Click(ControlId::cmdLaunch);

    ASSERT_EQ(platform.starts.size(), 1u);
    // The empty port leaves "+set port " followed by a second space, and the typed text is
    // appended as typed, trailing space included.
    EXPECT_EQ(platform.starts[0], (Start{StartKind::Script, tree.Root() + "\\server_restart_manager.bat",
                                         " +set public 1 +exec ctf.cfg +set port  +set console 1 "}));
    EXPECT_EQ(platform.ends, 1);
    EXPECT_EQ(tree.Read("\\data\\ctf.cfg"), "set character \"1\"\r\n");
    // A server launch writes no current.cfg.
    EXPECT_FALSE(tree.Exists("\\data\\current.cfg"));
    // With the demo mod box checked, the parked pak is moved back under its active name.
    EXPECT_TRUE(tree.Exists(InstallPaths::ModPakActive));
    EXPECT_FALSE(tree.Exists(InstallPaths::ModPakParked));
    EXPECT_EQ(tree.Read(InstallPaths::GenericHandSkin), tree.Read(CharacterRoster::Rows[1].skins[0]));
}

// One crossing of dedicated, Public and demo mod, with the exact arguments and skin owner each
// must produce.
struct WiringCase {
    std::string name;
    bool dedicated;
    bool publicOn;
    bool demoMod;
    ControlId option;
    std::string arguments;
    std::string skinOwner;  // the character whose skins the generic names get
};

// Lets gtest print a case by its name alone in failure output.
void PrintTo(const WiringCase& c, std::ostream* out) {
    *out << c.name;
}

class LaunchWiringTest : public PresenterTest, public ::testing::WithParamInterface<WiringCase> {};

// Each box reaches the launch on its own: the Public box only the server's
// text, the demo mod box only the pak, in every crossing of the two.
TEST_P(LaunchWiringTest, EachBoxReachesOnlyWhatItStandsFor) {
    const auto& c = GetParam();
    tree.Write("\\data\\dm.cfg", "set character \"0\"\r\n");
    // The pak starts where the launch must move it away from.
    tree.Write(c.demoMod ? "\\data\\unused_pak5.pak" : "\\data\\pak5.pak", "pak");
    presenter.Load();
    // The dedicated box is always turned on first, so Public is visible when clicked; for a client
    // case it is turned off again afterwards.
    Click(c.option);
    // The Public box shows only for a server, and keeps its state once hidden.
    Click(ControlId::chkDedicatedServer);
    if (c.publicOn) view.UserClicks(ControlId::chkPublic);
    if (!c.dedicated) Click(ControlId::chkDedicatedServer);
    if (c.demoMod) view.UserClicks(ControlId::chkTavrixDMMod);
    view.UserPicks(ControlId::cboConfig, "dm.cfg");

    Click(ControlId::cmdLaunch);

    ASSERT_EQ(platform.starts.size(), 1u);
    // A client start never carries the public value, even with the box checked; a server's does,
    // followed by the config, the start port 27992 and the start command line.
    EXPECT_EQ(platform.starts[0],
              (Start{c.dedicated ? StartKind::Script : StartKind::Program,
                     tree.Root() + (c.dedicated ? "\\server_restart_manager.bat" : "\\zorthdm.exe"), c.arguments}));
    // Read gives nullopt for a missing file, so these two lines show the pak sits under exactly
    // one of its two names.
    EXPECT_EQ(tree.Read("\\data\\pak5.pak"), c.demoMod ? std::optional<std::string>("pak") : std::nullopt);
    EXPECT_EQ(tree.Read("\\data\\unused_pak5.pak"), c.demoMod ? std::nullopt : std::optional<std::string>("pak"));
    ExpectGenericSkinsOf(c.skinOwner);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Crossings, LaunchWiringTest,
    ::testing::Values(
        WiringCase{"client_public_on_mod_off", false, true, false, ControlId::optGorrim,
                   " +set console 1", "gorrim"},
        WiringCase{"client_public_off_mod_on", false, false, true, ControlId::optSelka,
                   " +set console 1", "selka"},
        WiringCase{"server_public_on_mod_off", true, true, false, ControlId::optSelka,
                   " +set public 1 +exec dm.cfg +set port 27992 +set console 1", "selka"},
        WiringCase{"server_public_off_mod_on", true, false, true, ControlId::optGorrim,
                   " +set public 0 +exec dm.cfg +set port 27992 +set console 1", "gorrim"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

// Nothing is cached between launches: the second one sees what changed since.
TEST_F(PresenterTest, EachLaunchReadsTheWindowAfresh) {
    tree.Write("\\data\\dm.cfg", "set character \"0\"\r\n");
    presenter.Load();
    // No config is picked yet, so this launch only warns.
    Click(ControlId::cmdLaunch);
    ASSERT_EQ(platform.messages.size(), 1u);

    Click(ControlId::optSelka);
    view.UserPicks(ControlId::cboConfig, "dm.cfg");
    view.UserTypes(ControlId::txtCommandLine, "+developer 1");
    Click(ControlId::cmdLaunch);

    // The second launch adds no message, and its start uses the newly picked config, the typed
    // text and Selka's number 1 written into dm.cfg.
    EXPECT_EQ(platform.messages.size(), 1u);
    ASSERT_EQ(platform.starts.size(), 1u);
    EXPECT_EQ(platform.starts[0].arguments, " +developer 1");
    EXPECT_EQ(tree.Read("\\data\\dm.cfg"), "set character \"1\"\r\n");
}

// The parameter says whether generic skins exist when Exit is clicked.
class UnloadTest : public PresenterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnloadTest, ExitClearsTheGenericSkinsSilently) {
    const bool skinsPresent = GetParam();
    presenter.Load();
    if (skinsPresent) WriteGenericSkins();
    // Exit closes the view, and the close runs Unload, as a window's close would.
    view.onClose = [&] { presenter.Unload(); };

    Click(ControlId::cmdExit);

    EXPECT_EQ(view.closes, 1);
    EXPECT_FALSE(AnyGenericSkin());
    // Only the generic names are removed; every character's own skin files stay.
    for (const auto& character : CharacterRoster::Rows)
        for (auto skin : character.skins) EXPECT_TRUE(tree.Exists(skin)) << skin;
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.ends, 0);
}

INSTANTIATE_TEST_SUITE_P(SkinsPresent, UnloadTest, ::testing::Bool());

TEST_F(PresenterTest, CloseBoxUnloadAfterAFailedLaunchClearsItsSkins) {
    tree.Remove(InstallPaths::ClientProgram);
    tree.Write("\\data\\dm.cfg", "");
    presenter.Load();
    view.UserPicks(ControlId::cboConfig, "dm.cfg");
    Click(ControlId::cmdLaunch);
    // The failed start still left the copied skins, so Unload must remove them.
    ASSERT_TRUE(AnyGenericSkin());

    presenter.Unload();
    EXPECT_FALSE(AnyGenericSkin());
}

struct HelpCase {
    std::string name;
    bool pageOpens;
    std::vector<Message> messages;  // "<page>" stands for the page's path
};

class HelpTest : public PresenterTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpTest, OpensTheReadmeOrSaysWhyNot) {
    const auto& c = GetParam();
    // Decides whether the recorded page open reports success.
    platform.pagesOpen = c.pageOpens;
    presenter.Load();
    const std::string page = tree.Root() + "\\readme.html";

    presenter.MenuChosen(MenuCommand::Help);

    // The page is recorded as asked for whether or not it opened.
    EXPECT_EQ(platform.pages, std::vector{page});
    auto expected = c.messages;
    for (auto& message : expected)
        if (auto at = message.text.find("<page>"); at != std::string::npos) message.text.replace(at, 6, page);
    // The "<page>" placeholder is six letters long, like "<root>", and is replaced by the page
    // path.
    EXPECT_EQ(platform.messages, expected);

    // The window goes on: a second choice opens another page.
    presenter.MenuChosen(MenuCommand::Help);
    EXPECT_EQ(platform.pages.size(), 2u);
    EXPECT_EQ(platform.ends, 0);
    EXPECT_EQ(view.closes, 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, HelpTest,
                         ::testing::Values(HelpCase{"shown", true, {}},
                                           HelpCase{"not_shown",
                                                    false,
                                                    {{"Could not open the help page <page>", MessageIcon::Error,
                                                      "Help"}}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(PresenterTest, AboutBox) {
    presenter.Load();
    presenter.MenuChosen(MenuCommand::About);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0],
              (Message{"Vult Launcher Build 2\r\r\rFor use only with Velt v1.2.2", MessageIcon::Information, "About"}));
    // Its line breaks are carriage returns only; no line feed appears in the text.
    EXPECT_EQ(platform.messages[0].text.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace zorth
