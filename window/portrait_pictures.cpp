#include "window/portrait_pictures.h"

#include <algorithm>

namespace zorth {

namespace {

constexpr int DefaultDpi = 96;

int PercentDpi(int percent) {
    return percent * DefaultDpi / 100;
}

// One direction of the area average: `count` lines of `from` pixels each
// (apart by `lineStep`, pixels apart by `step`) become lines of `to` pixels.
// Works in floating point on premultiplied values, four channels a pixel.
std::vector<float> AverageAlong(const std::vector<float>& source, int from, int to, int count, int step,
                                int lineStep, int newStep, int newLineStep) {
    std::vector<float> result(static_cast<std::size_t>(count) * static_cast<std::size_t>(to) * 4);
    const double ratio = static_cast<double>(from) / to;
    for (int line = 0; line < count; ++line) {
        for (int i = 0; i < to; ++i) {
            const double begin = i * ratio;
            const double end = begin + ratio;
            float sum[4] = {};
            for (int j = static_cast<int>(begin); j < from && j < end; ++j) {
                const double weight = std::min<double>(end, j + 1) - std::max<double>(begin, j);
                if (weight <= 0) continue;
                const std::size_t at = static_cast<std::size_t>(line * lineStep + j * step) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += static_cast<float>(weight) * source[at + c];
            }
            const std::size_t out = static_cast<std::size_t>(line * newLineStep + i * newStep) * 4;
            for (int c = 0; c < 4; ++c) result[out + c] = static_cast<float>(sum[c] / ratio);
        }
    }
    return result;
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
    const std::vector<float> source(picture.bgra.begin(), picture.bgra.end());
    // Across each row first, then down each column of that.
    const auto rows = AverageAlong(source, picture.width, width, picture.height, 1, picture.width, 1, width);
    const auto both = AverageAlong(rows, picture.height, height, width, width, 1, width, 1);
    result.bgra.reserve(both.size());
    for (const float value : both)
        result.bgra.push_back(static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)));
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
