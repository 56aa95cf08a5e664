/*
 * Works out Tab, Shift+Tab and arrow-key focus moves from the control table and a FocusState.
 * FocusCycle rebuilds the sorted cycle on each call, with the group's on option standing for every
 * option of its frame. NextFocus, PreviousFocus and FirstFocus then pick from that cycle, and
 * PositionOf first maps an off option onto its group's slot. ArrowFocus moves only among the
 * options of one frame.
 */
#include "window/focus_order.h"

#include <algorithm>

namespace zorth {

namespace {

// A non-option never matches, not even itself.
bool InSameGroup(const Control& a, const Control& b) {
    return a.kind == ControlKind::OptionButton && b.kind == ControlKind::OptionButton && a.parent == b.parent;
}

// The Tab index a move starts from. Every option stands where the option
// that is on stands, since that is where its group sits in the cycle.
std::optional<int> PositionOf(const FocusState& state, ControlId from) {
    const auto& control = ControlOf(from);
    const auto& on = ControlOf(state.optionOn);
    if (InSameGroup(control, on)) return on.tabIndex;
    return control.tabIndex;
}

}  // namespace

FocusState FocusState::AtStart() {
    return FocusState{};
}

bool CanTakeFocus(ControlKind kind) {
    return kind != ControlKind::Frame && kind != ControlKind::Label && kind != ControlKind::Image;
}

std::vector<ControlId> FocusCycle(const FocusState& state) {
    const auto& on = ControlOf(state.optionOn);
    std::vector<const Control*> members;
    for (const auto& control : Controls) {
        if (!CanTakeFocus(control.kind) || !control.tabIndex || !state.IsVisible(control.id)) continue;
        // At start, with optArlen on, the cycle runs optArlen (0), cboConfig (2) through cmdExit
        // (8), then chkPublic (16). With optSelka on, the group moves to 10, after cmdExit.
        if (InSameGroup(control, on) && control.id != on.id) continue;
        members.push_back(&control);
    }
    // Stable, so equal Tab indices keep table order.
    std::stable_sort(members.begin(), members.end(),
                     [](const Control* a, const Control* b) { return *a->tabIndex < *b->tabIndex; });
    std::vector<ControlId> cycle;
    cycle.reserve(members.size());
    for (const auto* control : members) cycle.push_back(control->id);
    return cycle;
}

ControlId FirstFocus(const FocusState& state) {
    const auto cycle = FocusCycle(state);
    return cycle.empty() ? state.optionOn : cycle.front();
}

ControlId NextFocus(const FocusState& state, ControlId from) {
    const auto cycle = FocusCycle(state);
    if (cycle.empty()) return from;
    const auto position = PositionOf(state, from);
    // A control without a Tab index, such as an image, restarts at the front.
    if (!position) return cycle.front();
    // Strictly greater, so the control at the position itself is skipped. With optSelka on and
    // from optGorrim, the position is 10 and the move lands on chkPublic (16).
    for (auto id : cycle)
        if (*ControlOf(id).tabIndex > *position) return id;
    return cycle.front();
}

ControlId PreviousFocus(const FocusState& state, ControlId from) {
    const auto cycle = FocusCycle(state);
    if (cycle.empty()) return from;
    const auto position = PositionOf(state, from);
    if (!position) return cycle.back();
    for (auto it = cycle.rbegin(); it != cycle.rend(); ++it)
        if (*ControlOf(*it).tabIndex < *position) return *it;
    return cycle.back();
}

std::optional<ControlId> ArrowFocus(const FocusState& state, ControlId from, ArrowKey key) {
    const auto& current = ControlOf(from);
    if (current.kind != ControlKind::OptionButton) return std::nullopt;

    std::vector<const Control*> group;
    // from is kept even when hidden, so find_if always finds it and count is at least one.
    for (const auto& control : Controls)
        if (InSameGroup(control, current) && (state.IsVisible(control.id) || control.id == from))
            group.push_back(&control);
    std::stable_sort(group.begin(), group.end(),
                     [](const Control* a, const Control* b) { return *a->tabIndex < *b->tabIndex; });

    const auto at = static_cast<std::size_t>(
        std::find_if(group.begin(), group.end(), [&](const Control* c) { return c->id == from; }) - group.begin());
    const bool forward = key == ArrowKey::Right || key == ArrowKey::Down;
    const auto count = group.size();
    // Adding count before subtracting keeps the unsigned index from wrapping: Left from the first
    // of three options gives (0+3-1)%3 = 2.
    return group[forward ? (at + 1) % count : (at + count - 1) % count]->id;
}

}  // namespace zorth
