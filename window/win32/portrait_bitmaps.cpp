#include "window/win32/portrait_bitmaps.h"

#include <cstdint>
#include <cstring>
#include <span>

#include "window/portrait_pictures.h"
#include "window/resources/resource_ids.h"

namespace zorth {
namespace {

// Each roster row's portrait, in roster order: the resource of its drawing
// at the first of PortraitPercents; the drawings at the others follow it.
constexpr std::array PortraitResources = {ZORTH_IDB_PORTRAIT_ARLEN, ZORTH_IDB_PORTRAIT_SELKA,
                                          ZORTH_IDB_PORTRAIT_GORRIM};
static_assert(PortraitResources.size() == CharacterRoster::Rows.size(), "one portrait for each roster row");

// A resource of the program's own, which stays loaded as long as it runs.
std::span<const std::uint8_t> ResourceBytes(HINSTANCE instance, int id) {
    const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::uint8_t*>(bytes), SizeofResource(instance, found)};
}

ScopedBitmap BitmapOf(const Picture& picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && bits) std::memcpy(bits, picture.bgra.data(), picture.bgra.size());
    return bitmap;
}

}  // namespace

void PortraitBitmaps::Load(HINSTANCE instance, UINT dpi) {
    const auto drawing = static_cast<int>(PortraitDrawingFor(static_cast<int>(dpi)));
    for (std::size_t row = 0; row < bitmaps_.size(); ++row) {
        const auto decoded = DecodePortrait(ResourceBytes(instance, PortraitResources[row] + drawing));
        bitmaps_[row] = decoded ? BitmapOf(PortraitForDpi(*decoded, static_cast<int>(dpi))) : ScopedBitmap();
    }
}

void PortraitBitmaps::Draw(std::size_t row, const DRAWITEMSTRUCT& item) const {
    if (row >= bitmaps_.size() || !bitmaps_[row]) return;
    BITMAP picture{};
    GetObjectW(bitmaps_[row].Get(), sizeof picture, &picture);
    const ScopedCreatedDc source(CreateCompatibleDC(item.hDC));
    const ScopedSelection selected(source.Get(), bitmaps_[row].Get());
    if (!selected) return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Already at its size for the window's DPI: drawn pixel for pixel.
    // gdi32's own AlphaBlend: one DLL fewer to load at start-up than msimg32's.
    GdiAlphaBlend(item.hDC, item.rcItem.left, item.rcItem.top, picture.bmWidth, picture.bmHeight, source.Get(), 0, 0,
                  picture.bmWidth, picture.bmHeight, blend);
}

}  // namespace zorth
