#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "window/portrait_pictures.h"

namespace zorth {
namespace {

TEST(PortraitPictures, EachDpiGetsTheNearestDrawingAtOrAboveIt) {
    ASSERT_EQ(PortraitPercents, (std::array{100, 125, 150, 200}));
    const struct {
        int dpi;
        std::size_t drawing;
    } cases[] = {{72, 0}, {96, 0}, {97, 1}, {120, 1}, {121, 2}, {144, 2}, {168, 3}, {192, 3}, {288, 3}};
    for (const auto& c : cases) EXPECT_EQ(PortraitDrawingFor(c.dpi), c.drawing) << c.dpi << " DPI";
}

TEST(PortraitPictures, LengthsScaleAsTheDrawingsAndTheLayoutRound) {
    const struct {
        int length, dpi, scaled;
    } cases[] = {{69, 96, 69},   {69, 144, 104},  {56, 120, 70},  {74, 120, 93},
                 {74, 144, 111}, {148, 192, 296}, {69, 168, 121}, {148, 72, 111}};
    for (const auto& c : cases) EXPECT_EQ(ScaledLength(c.length, c.dpi), c.scaled) << c.length << " at " << c.dpi;
}

// Two rows of three pixels: a run of three equal ones, then three different.
// clang-format off
const std::vector<std::uint8_t> Coded = {
    3, 0, 2, 0, 6, 0, 4, 0,          // 3 x 2, drawn for 6 x 4 at 96 DPI
    130, 1, 2, 3, 255,               // 3 x (1, 2, 3, 255)
    2, 9, 9, 9, 0, 5, 6, 7, 128, 0, 0, 0, 0,  // 3 different ones
};
// clang-format on

TEST(PortraitPictures, DecodesRunsOfEqualAndOfDifferentPixels) {
    const auto picture = DecodePortrait(Coded);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    EXPECT_EQ(picture->naturalWidth, 6);
    EXPECT_EQ(picture->naturalHeight, 4);
    EXPECT_EQ(picture->bgra, (std::vector<std::uint8_t>{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255,  //
                                                        9, 9, 9, 0,   5, 6, 7, 128, 0, 0, 0, 0}));
}

TEST(PortraitPictures, RefusesDataThatDoesNotFillItsSizeExactly) {
    auto cut = Coded;
    cut.pop_back();
    auto longer = Coded;
    longer.insert(longer.end(), {128, 0, 0, 0, 0});
    auto runPastTheEnd = Coded;
    runPastTheEnd[8] = 131;  // four equal pixels instead of three: seven in all
    const std::vector<std::uint8_t> noHeader = {3, 0, 2, 0, 6, 0};
    for (const auto& data : {cut, longer, runPastTheEnd, noHeader}) EXPECT_FALSE(DecodePortrait(data));
}

TEST(PortraitPictures, PremultipliesColoursByTheirAlpha) {
    Picture picture{2, 1, 2, 1, {200, 100, 50, 128, 200, 100, 50, 255}};
    PremultiplyAlpha(picture);
    EXPECT_EQ(picture.bgra, (std::vector<std::uint8_t>{100, 50, 25, 128, 200, 100, 50, 255}));
}

Picture Flat(int width, int height, std::array<std::uint8_t, 4> pixel) {
    Picture picture{width, height, width, height, {}};
    for (int i = 0; i < width * height; ++i) picture.bgra.insert(picture.bgra.end(), pixel.begin(), pixel.end());
    return picture;
}

TEST(PortraitPictures, ResamplingAveragesTheAreaEachNewPixelCovers) {
    // A flat picture stays flat at any size.
    EXPECT_EQ(Resampled(Flat(104, 222, {10, 20, 30, 200}), 86, 185).bgra, Flat(86, 185, {10, 20, 30, 200}).bgra);
    // Halved: each new pixel is the mean of four.
    Picture square{2, 2, 2, 2, {0, 0, 0, 0, 100, 100, 100, 100, 40, 40, 40, 40, 60, 60, 60, 60}};
    EXPECT_EQ(Resampled(square, 1, 1).bgra, (std::vector<std::uint8_t>{50, 50, 50, 50}));
    // Three to two: the middle old pixel is shared half and half.
    Picture row{3, 1, 3, 1, {0, 0, 0, 0, 90, 90, 90, 90, 180, 180, 180, 180}};
    EXPECT_EQ(Resampled(row, 2, 1).bgra, (std::vector<std::uint8_t>{30, 30, 30, 30, 150, 150, 150, 150}));
}

TEST(PortraitPictures, ADrawingForItsOwnDpiIsShownPixelForPixel) {
    const Picture drawing{2, 1, 2, 1, {200, 100, 50, 128, 1, 2, 3, 255}};
    Picture premultiplied = drawing;
    PremultiplyAlpha(premultiplied);
    EXPECT_EQ(PortraitForDpi(drawing, 96), premultiplied);

    // Drawn at 150 % (6 x 3 for a 4 x 2 portrait) and shown at 120 DPI: made 5 x 3 from it.
    const Picture large{6, 3, 4, 2, Flat(6, 3, {8, 8, 8, 255}).bgra};
    const Picture shown = PortraitForDpi(large, 120);
    EXPECT_EQ(shown.width, 5);
    EXPECT_EQ(shown.height, 3);
    EXPECT_EQ(shown.bgra, Flat(5, 3, {8, 8, 8, 255}).bgra);

    // Drawn at 125 % (5 x 13 for a 4 x 10 portrait) and shown at 119 DPI: the
    // width fits already (4.96 rounds to 5), the height does not (12.4, so 12).
    const Picture tall{5, 13, 4, 10, Flat(5, 13, {9, 9, 9, 255}).bgra};
    const Picture fitted = PortraitForDpi(tall, 119);
    EXPECT_EQ(fitted.width, 5);
    EXPECT_EQ(fitted.height, 12);
    EXPECT_EQ(fitted.bgra, Flat(5, 12, {9, 9, 9, 255}).bgra);
}

// A 10 x 3 portrait drawn at 125 % is 13 x 4; 119 DPI wants it 12 x 4, so only
// its width is made smaller. New pixel i covers (12 - i)/13 of old pixel i
// and (i + 1)/13 of old pixel i + 1; each value below is that mean, rounded.
TEST(PortraitPictures, BetweenTwoDrawingsEachPixelIsTheMeanOfWhatItCovers) {
    ASSERT_EQ(PortraitDrawingFor(119), 1u);
    using Pixel = std::array<std::uint8_t, 4>;
    const Pixel clear{0, 0, 0, 0}, opaque{255, 101, 51, 255}, half{3, 255, 100, 128};
    const auto runs = [](std::initializer_list<std::pair<int, Pixel>> list) {
        std::vector<std::uint8_t> pixels;
        for (const auto& [count, pixel] : list)
            for (int i = 0; i < count; ++i) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
        return pixels;
    };
    // Two rows of a clear run, an opaque one and a half-transparent one, then two clear rows.
    const Picture drawing{13, 4, 10, 3,
                          runs({{4, clear}, {5, opaque}, {4, half}, {4, clear}, {5, opaque}, {4, half}, {26, clear}})};

    // half premultiplied: 3 * 128/255 = 1.51, 255 * 128/255 = 128, 100 * 128/255 = 50.2.
    const Pixel halfShown{2, 128, 50, 128};
    // 4/13 of opaque: 1020/13 = 78.46, 404/13 = 31.1, 204/13 = 15.7, 78.46.
    const Pixel edge{78, 31, 16, 78};
    // 4/13 of opaque and 9/13 of half: 1038/13 = 79.8, 1556/13 = 119.7, 654/13 = 50.3, 2172/13 = 167.1.
    const Pixel blend{80, 120, 50, 167};
    // clang-format off
    const auto expected = runs({{3, clear}, {1, edge}, {4, opaque}, {1, blend}, {3, halfShown},
                                {3, clear}, {1, edge}, {4, opaque}, {1, blend}, {3, halfShown},
                                {24, clear}});
    // clang-format on

    const Picture shown = PortraitForDpi(drawing, 119);
    EXPECT_EQ(shown.width, 12);
    EXPECT_EQ(shown.height, 4);
    EXPECT_EQ(shown.bgra, expected);
}

}  // namespace
}  // namespace zorth
