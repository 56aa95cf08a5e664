/*
 * Checks the keyboard focus rules of the launcher window against fixed expectations. FocusCycle,
 * NextFocus, PreviousFocus, FirstFocus and ArrowFocus each take a FocusState and return focus
 * targets. The tests build that state from FocusState::AtStart, change which option is on and
 * which controls are visible, and then compare the results with control lists written out by hand.
 * Each parameterised suite names its instances after the case's name field, so a failure reports
 * the window state it happened in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/focus_order.h"

namespace zorth {
namespace {

using Id = ControlId;

// Joins the controls' names, each followed by a space, so comparing two cycles as strings prints
// readable names on failure rather than raw enum values.
std::string Names(const std::vector<ControlId>& ids) {
    std::string text;
    for (auto id : ids) text += std::string(ControlOf(id).name) + " ";
    return text;
}

// The window after load hides the port controls and all portraits but one.
FocusState State(ControlId optionOn, bool dedicatedShown) {
    // Everything not set below keeps its AtStart value, so the AtStart case and the loaded cases
    // differ only in the option that is on and in visibility.
    auto state = FocusState::AtStart();
    state.optionOn = optionOn;
    // The port label, port box and public box are shown or hidden together. The dedicated cases
    // use true, and the others use false.
    for (auto id : {Id::lblPort, Id::txtPort, Id::chkPublic}) state.SetVisible(id, dedicatedShown);
    for (auto id : {Id::imgArlen, Id::imgSelka, Id::imgGorrim}) state.SetVisible(id, false);
    return state;
}

// One window state paired with the focus cycle that Tab should walk in it, listed from its first
// stop.
struct CycleCase {
    std::string name;
    FocusState state;
    std::vector<ControlId> cycle;
};

class FocusCycleTest : public ::testing::TestWithParam<CycleCase> {};

TEST_P(FocusCycleTest, CycleInTabOrder) {
    const auto& c = GetParam();
    EXPECT_EQ(Names(FocusCycle(c.state)), Names(c.cycle));
}

// Tab walks the expected cycle and comes back round; Shift+Tab walks it backwards.
TEST_P(FocusCycleTest, TabAndShiftTabWalkTheCycle) {
    // The expected cycle is also the Tab order, so each control's neighbours in the list are its
    // Tab and Shift+Tab targets.
    const auto& c = GetParam();
    const auto n = c.cycle.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Taking (i + 1) % n wraps Tab from the last stop back to the first.
        EXPECT_EQ(NextFocus(c.state, c.cycle[i]), c.cycle[(i + 1) % n]) << "Tab from " << ControlOf(c.cycle[i]).name;
        // Adding n before subtracting keeps the unsigned index from wrapping below zero. With n =
        // 7 and i = 0 it gives 6, so Shift+Tab from the first stop reaches the last.
        EXPECT_EQ(PreviousFocus(c.state, c.cycle[i]), c.cycle[(i + n - 1) % n])
            << "Shift+Tab from " << ControlOf(c.cycle[i]).name;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    States, FocusCycleTest,
    ::testing::Values(
        CycleCase{"definition",
                  FocusState::AtStart(),
                  {Id::optArlen, Id::cboConfig, Id::chkDedicatedServer, Id::txtPort, Id::txtCommandLine,
                   Id::chkTavrixDMMod, Id::cmdLaunch, Id::cmdExit, Id::chkPublic}},
        CycleCase{"loaded",
                  State(Id::optArlen, false),
                  {Id::optArlen, Id::cboConfig, Id::chkDedicatedServer, Id::txtCommandLine, Id::chkTavrixDMMod,
                   Id::cmdLaunch, Id::cmdExit}},
        CycleCase{"arlen_dedicated",
                  State(Id::optArlen, true),
                  {Id::optArlen, Id::cboConfig, Id::chkDedicatedServer, Id::txtPort, Id::txtCommandLine,
                   Id::chkTavrixDMMod, Id::cmdLaunch, Id::cmdExit, Id::chkPublic}},
        CycleCase{"selka",
                  State(Id::optSelka, false),
                  {Id::cboConfig, Id::chkDedicatedServer, Id::txtCommandLine, Id::chkTavrixDMMod, Id::cmdLaunch,
                   Id::cmdExit, Id::optSelka}},
        CycleCase{"selka_dedicated",
                  State(Id::optSelka, true),
                  {Id::cboConfig, Id::chkDedicatedServer, Id::txtPort, Id::txtCommandLine, Id::chkTavrixDMMod,
                   Id::cmdLaunch, Id::cmdExit, Id::optSelka, Id::chkPublic}},
        CycleCase{"gorrim",
                  State(Id::optGorrim, false),
                  {Id::cboConfig, Id::chkDedicatedServer, Id::txtCommandLine, Id::chkTavrixDMMod, Id::cmdLaunch,
                   Id::cmdExit, Id::optGorrim}},
        CycleCase{"gorrim_dedicated",
                  State(Id::optGorrim, true),
                  {Id::cboConfig, Id::chkDedicatedServer, Id::txtPort, Id::txtCommandLine, Id::chkTavrixDMMod,
                   Id::cmdLaunch, Id::cmdExit, Id::optGorrim, Id::chkPublic}}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST(FocusOrder, StartsOnTheFirstOption) {
    // FirstFocus gives optArlen both when nothing has been hidden and after the load-time hiding
    // with optArlen on.
    EXPECT_EQ(FirstFocus(FocusState::AtStart()), Id::optArlen);
    EXPECT_EQ(FirstFocus(State(Id::optArlen, false)), Id::optArlen);
}

// A focus move that starts from a control outside the cycle, such as a hidden box, a label, a
// frame, an image or an option that is off, along with the expected Tab and Shift+Tab targets.
struct MoveCase {
    std::string name;
    FocusState state;
    ControlId from;
    ControlId next;
    ControlId previous;
};

class FocusMoveTest : public ::testing::TestWithParam<MoveCase> {};

// Moves from controls that are not themselves in the cycle.
TEST_P(FocusMoveTest, MovesToTheNeighbourByTabIndex) {
    const auto& c = GetParam();
    // Results are compared through ControlOf(...).name, so a mismatch prints control names.
    EXPECT_EQ(ControlOf(NextFocus(c.state, c.from)).name, ControlOf(c.next).name);
    EXPECT_EQ(ControlOf(PreviousFocus(c.state, c.from)).name, ControlOf(c.previous).name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FocusMoveTest,
    ::testing::Values(
        // The focus was on the port box when it was hidden.
        MoveCase{"hidden_port_box", State(Id::optArlen, false), Id::txtPort, Id::txtCommandLine,
                 Id::chkDedicatedServer},
        MoveCase{"hidden_public_box_wraps", State(Id::optSelka, false), Id::chkPublic, Id::cboConfig, Id::optSelka},
        // An option that is off stands where the group stands.
        MoveCase{"option_off_in_group", State(Id::optGorrim, false), Id::optArlen, Id::cboConfig, Id::cmdExit},
        MoveCase{"label", State(Id::optArlen, false), Id::lblSkills, Id::optArlen, Id::cmdExit},
        MoveCase{"frame", State(Id::optArlen, false), Id::fraCommandLine, Id::optArlen, Id::cmdExit},
        MoveCase{"image", State(Id::optSelka, false), Id::imgSelka, Id::cboConfig, Id::optSelka}),
    [](const auto& info) { return info.param.name; });

// An arrow key pressed on a control, with the focus it should move to. An empty `to` means
// ArrowFocus gives no move for that control and key.
struct ArrowCase {
    std::string name;
    ControlId optionOn;
    ControlId from;
    ArrowKey key;
    std::optional<ControlId> to;
};

class ArrowFocusTest : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowFocusTest, MovesInsideTheOptionGroupOnly) {
    const auto& c = GetParam();
    // Only the option that is on and the control the arrow starts from differ between cases. The
    // dedicated controls are always hidden here.
    EXPECT_EQ(ArrowFocus(State(c.optionOn, false), c.from, c.key), c.to);
}

// Down and Right go to the next option in the group, and Up and Left go to the previous one,
// wrapping at both ends. The combo box, check box and button each get std::nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowFocusTest,
    ::testing::Values(ArrowCase{"down_from_first", Id::optArlen, Id::optArlen, ArrowKey::Down, Id::optSelka},
                      ArrowCase{"right_from_first", Id::optArlen, Id::optArlen, ArrowKey::Right, Id::optSelka},
                      ArrowCase{"down_from_second", Id::optSelka, Id::optSelka, ArrowKey::Down, Id::optGorrim},
                      ArrowCase{"down_from_last_wraps", Id::optGorrim, Id::optGorrim, ArrowKey::Down, Id::optArlen},
                      ArrowCase{"up_from_first_wraps", Id::optArlen, Id::optArlen, ArrowKey::Up, Id::optGorrim},
                      ArrowCase{"left_from_last", Id::optGorrim, Id::optGorrim, ArrowKey::Left, Id::optSelka},
                      ArrowCase{"up_from_second", Id::optSelka, Id::optSelka, ArrowKey::Up, Id::optArlen},
                      ArrowCase{"combo_handles_its_own", Id::optArlen, Id::cboConfig, ArrowKey::Down, std::nullopt},
                      ArrowCase{"check_box_ignores", Id::optArlen, Id::chkDedicatedServer, ArrowKey::Up, std::nullopt},
                      ArrowCase{"button_ignores", Id::optArlen, Id::cmdLaunch, ArrowKey::Right, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(FocusOrder, ArrowSkipsAHiddenOption) {
    auto state = State(Id::optArlen, false);
    // Hides the middle option of the three, so stepping between the outer two has to pass over it
    // in both directions.
    state.SetVisible(Id::optSelka, false);
    EXPECT_EQ(ArrowFocus(state, Id::optArlen, ArrowKey::Down), Id::optGorrim);
    EXPECT_EQ(ArrowFocus(state, Id::optGorrim, ArrowKey::Up), Id::optArlen);
}

TEST(FocusOrder, HiddenControlsLeaveTheCycle) {
    auto state = State(Id::optArlen, false);
    // SetVisible returns the state, so calls can be chained. Hiding optArlen while it is the
    // option that is on leaves no option in the expected cycle, even though optSelka and optGorrim
    // are still visible.
    state.SetVisible(Id::cmdLaunch, false).SetVisible(Id::optArlen, false);
    EXPECT_EQ(Names(FocusCycle(state)),
              Names({Id::cboConfig, Id::chkDedicatedServer, Id::txtCommandLine, Id::chkTavrixDMMod, Id::cmdExit}));
    // Tab from chkTavrixDMMod passes over the hidden cmdLaunch and lands on cmdExit.
    EXPECT_EQ(NextFocus(state, Id::chkTavrixDMMod), Id::cmdExit);
}

}  // namespace
}  // namespace zorth
