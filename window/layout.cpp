#include "window/layout.h"

namespace zorth {

namespace {

constexpr bool IdsFollowTableOrder() {
    for (std::size_t i = 0; i < Controls.size(); ++i)
        if (IndexOf(Controls[i].id) != i) return false;
    return true;
}
static_assert(IdsFollowTableOrder(), "control ids must follow the table order");

// Frames hold controls but never sit in another frame, so one step up from a
// child always reaches the client area.
constexpr bool FramesAreTopLevel() {
    for (const auto& control : Controls) {
        if (!control.parent) continue;
        const auto& frame = ControlOf(*control.parent);
        if (frame.kind != ControlKind::Frame || frame.parent) return false;
    }
    return true;
}
static_assert(FramesAreTopLevel(), "controls sit in top-level frames only");

// Every option and every image of the form shows exactly one roster row, so
// a character added to one side only fails to build.
constexpr int RowsShownBy(ControlId id) {
    int rows = 0;
    for (const auto& row : RosterControls) rows += (row.option == id) + (row.portrait == id);
    return rows;
}
constexpr bool RosterControlsMatchTheForm() {
    for (const auto& row : RosterControls)
        if (ControlOf(row.option).kind != ControlKind::OptionButton ||
            ControlOf(row.portrait).kind != ControlKind::Image)
            return false;
    for (const auto& control : Controls) {
        const bool showsARow = control.kind == ControlKind::OptionButton || control.kind == ControlKind::Image;
        if (RowsShownBy(control.id) != (showsARow ? 1 : 0)) return false;
    }
    return true;
}
static_assert(RosterControlsMatchTheForm(), "each option and image shows exactly one roster row");

}  // namespace

int TwipsToPixels(int twips, int dpi) {
    const long long scaled = static_cast<long long>(twips) * dpi;
    const long long half = TwipsPerInch / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / TwipsPerInch : -((-scaled + half) / TwipsPerInch));
}

Rect ClientRectTwips(ControlId id) {
    const auto& control = ControlOf(id);
    Rect rect{control.left, control.top, control.width, control.height};
    if (control.parent) {
        const auto& frame = ControlOf(*control.parent);
        rect.left += frame.left;
        rect.top += frame.top;
    }
    return rect;
}

Rect ToPixels(const Rect& twips, int dpi) {
    return {TwipsToPixels(twips.left, dpi), TwipsToPixels(twips.top, dpi), TwipsToPixels(twips.width, dpi),
            TwipsToPixels(twips.height, dpi)};
}

}  // namespace zorth
