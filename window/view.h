// What the launcher's behaviour needs of the screen. A view creates every
// control of the control table with its start text, state and visibility
// (all visible) before the presenter's Load runs; the presenter then drives
// it through this interface only. Controls are named by their ControlId.
#pragma once

#include <string>
#include <string_view>

#include "window/layout.h"

namespace zorth {

class View {
public:
    virtual ~View() = default;

    // The caption of a frame, label, option, check box or button, or the
    // text of a text box.
    virtual void SetText(ControlId id, std::string_view text) = 0;
    // The text of a text box as typed.
    virtual std::string Text(ControlId id) const = 0;

    virtual void SetVisible(ControlId id, bool visible) = 0;

    // Whether a check box is checked or an option is on.
    virtual bool IsChecked(ControlId id) const = 0;

    // A drop-down list's entries, kept in the order they were added.
    virtual void AddItem(ControlId list, std::string_view item) = 0;
    // The selected entry's text; empty when nothing is selected.
    virtual std::string SelectedItemText(ControlId list) const = 0;

    virtual void SetFocus(ControlId id) = 0;

    // Unloads the window: the view destroys it and, while doing so, calls the
    // presenter's Unload, as it does when the close box is used.
    virtual void Close() = 0;
};

}  // namespace zorth
