#include "window/portrait_pictures.h"

#include <algorithm>

namespace zorth {

namespace {

constexpr int DefaultDpi = 96;

int PercentDpi(int percent) {
    return percent * DefaultDpi / 100;
}

// Shares in fixed point: a whole new pixel is 4096. Whole numbers keep the
// average quick where floating point is slow (x87 on 32-bit Windows), and
// shares that add up to exactly one keep a flat colour exactly as it was.
constexpr int ShareBits = 12;
constexpr int WholeShare = 1 << ShareBits;
// The first pass keeps 8 bits below the pixel value, so the second pass's
// sums fit in 32 bits.
constexpr int KeptBits = 8;

// The old pixels a new one covers along one direction, with the share of
// each (the part of it covered, over the new pixel's length in old pixels).
struct Cover {
    int first = 0;
    std::vector<std::uint32_t> shares;
};

std::vector<Cover> Covers(int from, int to) {
    std::vector<Cover> covers(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * ratio;
        const double end = begin + ratio;
        auto& cover = covers[static_cast<std::size_t>(i)];
        cover.first = static_cast<int>(begin);
        std::uint32_t given = 0;
        for (int j = cover.first; j < from && j < end; ++j) {
            const double part = (std::min<double>(end, j + 1) - std::max<double>(begin, j)) / ratio;
            cover.shares.push_back(static_cast<std::uint32_t>(part * WholeShare + 0.5));
            given += cover.shares.back();
        }
        // Rounding may leave the sum a little off one; the last share takes it.
        if (!cover.shares.empty()) cover.shares.back() += WholeShare - given;
    }
    return covers;
}

}  // namespace

std::size_t PortraitDrawingFor(int dpi) {
    for (std::size_t k = 0; k < PortraitPercents.size(); ++k)
        if (PercentDpi(PortraitPercents[k]) >= dpi) return k;
    return PortraitPercents.size() - 1;
}

int ScaledLength(int length, int dpi) {
    return (length * dpi * 2 + DefaultDpi) / (2 * DefaultDpi);
}

std::optional<Picture> DecodePortrait(std::span<const std::uint8_t> data) {
    if (data.size() < 8) return std::nullopt;
    const auto number = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
    Picture picture;
    picture.width = number(0);
    picture.height = number(2);
    picture.naturalWidth = number(4);
    picture.naturalHeight = number(6);
    const std::size_t size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
    picture.bgra.reserve(size);
    std::size_t at = 8;
    while (at < data.size()) {
        const std::uint8_t run = data[at++];
        const bool repeated = run >= 128;
        const std::size_t pixels = repeated ? run - 127u : run + 1u;
        const std::size_t bytes = repeated ? 4 : pixels * 4;
        if (data.size() - at < bytes || size - picture.bgra.size() < pixels * 4) return std::nullopt;
        for (std::size_t i = 0; i < pixels; ++i) {
            const auto pixel = data.subspan(repeated ? at : at + i * 4, 4);
            picture.bgra.insert(picture.bgra.end(), pixel.begin(), pixel.end());
        }
        at += bytes;
    }
    if (picture.bgra.size() != size) return std::nullopt;
    return picture;
}

void PremultiplyAlpha(Picture& picture) {
    for (std::size_t i = 0; i + 3 < picture.bgra.size(); i += 4) {
        const unsigned alpha = picture.bgra[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            picture.bgra[i + c] = static_cast<std::uint8_t>((picture.bgra[i + c] * alpha + 127) / 255);
    }
}

Picture Resampled(const Picture& picture, int width, int height) {
    Picture result{width, height, picture.naturalWidth, picture.naturalHeight, {}};
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return result;
    // Across each row first, then each new row from the rows it covers; four
    // channels a pixel, on premultiplied values.
    const auto across = Covers(picture.width, width);
    const auto down = Covers(picture.height, height);
    const std::size_t newRow = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(picture.height) * newRow);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* source = picture.bgra.data() + static_cast<std::size_t>(y) * picture.width * 4;
        std::uint32_t* target = rows.data() + static_cast<std::size_t>(y) * newRow;
        for (const auto& cover : across) {
            std::uint32_t sum[4] = {};
            const std::uint8_t* pixel = source + static_cast<std::size_t>(cover.first) * 4;
            for (const std::uint32_t share : cover.shares) {
                for (int c = 0; c < 4; ++c) sum[c] += share * pixel[c];
                pixel += 4;
            }
            for (int c = 0; c < 4; ++c) *target++ = sum[c] >> (ShareBits - KeptBits);
        }
    }
    std::vector<std::uint32_t> both(static_cast<std::size_t>(height) * newRow);
    for (int y = 0; y < height; ++y) {
        const auto& cover = down[static_cast<std::size_t>(y)];
        std::uint32_t* target = both.data() + static_cast<std::size_t>(y) * newRow;
        for (std::size_t k = 0; k < cover.shares.size(); ++k) {
            const std::uint32_t* source = rows.data() +
                                          static_cast<std::size_t>(cover.first + static_cast<int>(k)) * newRow;
            for (std::size_t i = 0; i < newRow; ++i) target[i] += cover.shares[k] * source[i];
        }
    }
    constexpr int Bits = ShareBits + KeptBits;
    result.bgra.reserve(both.size());
    for (const std::uint32_t value : both)
        result.bgra.push_back(
            static_cast<std::uint8_t>(std::min<std::uint32_t>((value + (1u << (Bits - 1))) >> Bits, 255)));
    return result;
}

Picture PortraitForDpi(Picture drawing, int dpi) {
    PremultiplyAlpha(drawing);
    const int width = ScaledLength(drawing.naturalWidth, dpi);
    const int height = ScaledLength(drawing.naturalHeight, dpi);
    if (width == drawing.width && height == drawing.height) return drawing;
    return Resampled(drawing, width, height);
}

}  // namespace zorth
