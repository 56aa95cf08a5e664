// A view held in memory, for driving the presenter without a screen. It
// starts as the control table defines the window, records what the presenter
// does to it, and offers the user's own actions (clicks, picks, typing).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "window/focus_order.h"
#include "window/layout.h"
#include "window/view.h"

namespace zorth::test {

class MemoryView : public View {
public:
    struct ControlState {
        std::string text;
        bool visible = true;
        bool checked = false;
        std::vector<std::string> items;
        std::optional<std::size_t> selected;
    };

    MemoryView() {
        for (const auto& control : Controls) {
            auto& state = controls_[IndexOf(control.id)];
            state.text = std::string(control.text);
            state.checked = control.startsOn;
        }
    }

    // Visibility changes in the order the presenter made them.
    std::vector<std::pair<ControlId, bool>> visibilityChanges;
    std::optional<ControlId> focus;
    int closes = 0;
    // What the real view does while the window is destroyed (the presenter's Unload).
    std::function<void()> onClose;

    const ControlState& State(ControlId id) const { return controls_[IndexOf(id)]; }
    const std::string& Caption(ControlId id) const { return State(id).text; }
    bool IsVisible(ControlId id) const { return State(id).visible; }
    const std::vector<std::string>& Items(ControlId list) const { return State(list).items; }

    FocusState Focus() const {
        FocusState state;
        for (const auto& control : Controls) {
            state.SetVisible(control.id, IsVisible(control.id));
            if (control.kind == ControlKind::OptionButton && IsChecked(control.id)) state.optionOn = control.id;
        }
        return state;
    }

    // The user's click changes the control's own value before the window's
    // handler sees it: a check box flips, an option turns on and the others
    // of its frame turn off.
    void UserClicks(ControlId id) {
        const auto& control = ControlOf(id);
        if (control.kind == ControlKind::CheckBox) {
            Mutable(id).checked = !Mutable(id).checked;
        } else if (control.kind == ControlKind::OptionButton) {
            for (const auto& other : Controls)
                if (other.kind == ControlKind::OptionButton && other.parent == control.parent)
                    Mutable(other.id).checked = other.id == id;
        }
    }
    void UserPicks(ControlId list, const std::string& item) {
        auto& state = Mutable(list);
        for (std::size_t i = 0; i < state.items.size(); ++i)
            if (state.items[i] == item) {
                state.selected = i;
                return;
            }
        throw std::invalid_argument("no entry " + item);
    }
    void UserTypes(ControlId textBox, std::string text) { Mutable(textBox).text = std::move(text); }

    void SetText(ControlId id, std::string_view text) override { Mutable(id).text = std::string(text); }
    std::string Text(ControlId id) const override { return State(id).text; }
    void SetVisible(ControlId id, bool visible) override {
        Mutable(id).visible = visible;
        visibilityChanges.emplace_back(id, visible);
    }
    bool IsChecked(ControlId id) const override { return State(id).checked; }
    void AddItem(ControlId list, std::string_view item) override { Mutable(list).items.emplace_back(item); }
    std::string SelectedItemText(ControlId list) const override {
        const auto& state = State(list);
        return state.selected ? state.items.at(*state.selected) : std::string();
    }
    void SetFocus(ControlId id) override { focus = id; }
    void Close() override {
        ++closes;
        if (onClose) onClose();
    }

private:
    ControlState& Mutable(ControlId id) { return controls_[IndexOf(id)]; }

    std::array<ControlState, ControlCount> controls_;
};

}  // namespace zorth::test
