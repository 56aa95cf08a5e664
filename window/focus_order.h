// Keyboard focus movement of the launcher window, as pure functions of the
// control table and of what the window shows at the moment. The option group
// sits in the cycle at the Tab index of the option that is on, which a plain
// dialog tab order cannot express, so the view asks these functions instead.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "window/layout.h"

namespace zorth {

constexpr std::array<bool, ControlCount> AllVisible() {
    std::array<bool, ControlCount> visible{};
    visible.fill(true);
    return visible;
}

// What the focus order depends on: which controls are visible, and which
// option of the character group is on.
struct FocusState {
    std::array<bool, ControlCount> visible = AllVisible();
    ControlId optionOn = OptionOf(StartRow());

    // As the window definition has it: everything visible, the option that
    // starts selected on.
    static FocusState AtStart();

    bool IsVisible(ControlId id) const { return visible[IndexOf(id)]; }
    FocusState& SetVisible(ControlId id, bool shown) {
        visible[IndexOf(id)] = shown;
        return *this;
    }
};

// Frames, labels and images never take the focus.
bool CanTakeFocus(ControlKind kind);

// The controls the Tab key visits, in order of increasing Tab index: visible
// ones that can take the focus, with only the option that is on standing for
// its group.
std::vector<ControlId> FocusCycle(const FocusState& state);

// Where the focus is when the window opens: the first control of the cycle.
ControlId FirstFocus(const FocusState& state);

// Tab and Shift+Tab, wrapping around. `from` need not be in the cycle (a
// control that was just hidden, say): the move goes to the neighbour by Tab
// index. An option counts as standing where its group stands.
ControlId NextFocus(const FocusState& state, ControlId from);
ControlId PreviousFocus(const FocusState& state, ControlId from);

enum class ArrowKey { Left, Up, Right, Down };

// An arrow key on an option moves to the previous (Left, Up) or next (Right,
// Down) visible option of its group, wrapping around; the view then turns
// that option on, as a click would. Nothing when `from` is no option: the
// control handles its own arrows.
std::optional<ControlId> ArrowFocus(const FocusState& state, ControlId from, ArrowKey key);

}  // namespace zorth
