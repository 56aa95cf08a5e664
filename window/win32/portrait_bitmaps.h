// The roster's portraits as bitmaps for the window's DPI, made from the
// program's own resources, and drawn into their owner-drawn controls.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "core/character_roster.h"
#include "platform/win32/scoped_win.h"

namespace zorth {

class PortraitBitmaps {
public:
    // The drawing made for the DPI, or the next larger one made smaller:
    // never a picture stretched larger than it was drawn (up to the largest
    // drawing). A portrait that cannot be made is left out.
    void Load(HINSTANCE instance, UINT dpi);
    // Draws the row's portrait at the top left of the item, pixel for pixel.
    void Draw(std::size_t row, const DRAWITEMSTRUCT& item) const;

private:
    std::array<ScopedBitmap, CharacterRoster::Rows.size()> bitmaps_;
};

}  // namespace zorth
