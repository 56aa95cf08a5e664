// The portraits' pixels: each portrait is drawn by make_pictures.py at a few
// scales and stored run-length coded; this picks the drawing for a DPI and
// turns it into the pixels to show. No Windows header, so it runs natively.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "window/resources/resource_ids.h"

namespace zorth {

// The scales every portrait is drawn at, in percent of its 96 DPI size; the
// drawing at index k is the resource of the portrait's id + k.
inline constexpr std::array PortraitPercents = {ZORTH_PORTRAIT_PERCENTS};

// Which drawing serves `dpi`: the smallest drawn at or above it, so a
// picture is only ever scaled down; beyond the largest, the largest.
std::size_t PortraitDrawingFor(int dpi);

// `length` pixels at 96 DPI shown at `dpi`, halves rounded up, as the
// picture script rounds its drawings and the layout its controls.
int ScaledLength(int length, int dpi);

struct Picture {
    int width = 0;
    int height = 0;
    // The size the portrait has at 96 DPI, whatever scale this drawing is.
    int naturalWidth = 0;
    int naturalHeight = 0;
    // Top row first; blue, green, red, alpha in each (a 32-bit DIB's order).
    std::vector<std::uint8_t> bgra;
    bool operator==(const Picture&) const = default;
};

// A drawing in make_pictures.py's .pixels format, with straight alpha; none
// when the data is cut short, runs past its size or has trailing bytes.
std::optional<Picture> DecodePortrait(std::span<const std::uint8_t> data);

// Colours multiplied by their alpha, as Windows' AlphaBlend wants them.
void PremultiplyAlpha(Picture& picture);

// The premultiplied `picture` at `width` x `height`: each new pixel the
// average of the area of the old ones it covers, so a drawing shown a little
// smaller keeps its edges smooth instead of dropping rows and columns.
Picture Resampled(const Picture& picture, int width, int height);

// The portrait drawn at `drawing` (decoded) made ready for `dpi`:
// premultiplied and at its size for that DPI.
Picture PortraitForDpi(Picture drawing, int dpi);

}  // namespace zorth
