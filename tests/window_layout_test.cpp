/*
 * Checks the launcher window's fixed description against hand-worked numbers: caption, client
 * size, menu, control ids, tab order, containment, bold fonts, the tooltip and the twips-to-pixels
 * rounding. Each test walks Controls in order and looks controls up again by id through ControlOf,
 * where a parent is an optional frame id. FormRects gives every control's client rectangle in
 * twips and at 96 and 144 DPI, and a separate test requires it to list each control exactly once,
 * so a control added to Controls without a row fails.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "window/layout.h"

namespace zorth {
namespace {

TEST(WindowLayout, WindowCaptionSizeAndMenu) {
    EXPECT_EQ(LauncherWindow.caption, "Velt v1.2.2 Launcher");
    // At 96 DPI one pixel is 15 twips, so 313 pixels means a client width between about 4688 and
    // 4702 twips.
    EXPECT_EQ(TwipsToPixels(LauncherWindow.clientWidth, 96), 313);
    EXPECT_EQ(TwipsToPixels(LauncherWindow.clientHeight, 96), 374);
    ASSERT_EQ(MenuBar.size(), 2u);
    EXPECT_EQ(MenuBar[0].text, "&Help");
    EXPECT_EQ(MenuBar[0].command, MenuCommand::Help);
    EXPECT_EQ(MenuBar[1].text, "&About");
    EXPECT_EQ(MenuBar[1].command, MenuCommand::About);
}

TEST(WindowLayout, IdsAreStableAndNamesAreUnique) {
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < Controls.size(); ++i) {
        const auto& control = Controls[i];
        // Ids are 1001 plus the control's position in Controls, so reordering Controls renumbers
        // every later control.
        EXPECT_EQ(static_cast<int>(control.id), 1001 + static_cast<int>(i)) << control.name;
        EXPECT_TRUE(names.insert(control.name).second) << "duplicate " << control.name;
    }
    // Pinned ids fix positions: optArlen is second, cboConfig eleventh, and cmdExit twentieth.
    EXPECT_EQ(static_cast<int>(ControlId::optArlen), 1002);
    EXPECT_EQ(static_cast<int>(ControlId::cboConfig), 1011);
    EXPECT_EQ(static_cast<int>(ControlId::cmdExit), 1020);
}

// Each Tab index 0..16 belongs to exactly one control; images have none.
TEST(WindowLayout, TabIndicesAreAPermutationAndImagesHaveNone) {
    std::set<int> seen;
    for (const auto& control : Controls) {
        if (control.kind == ControlKind::Image) {
            EXPECT_FALSE(control.tabIndex.has_value()) << control.name;
            continue;
        }
        // ASSERT stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(control.tabIndex.has_value()) << control.name;
        EXPECT_TRUE(seen.insert(*control.tabIndex).second) << control.name;
    }
    // Seventeen distinct values with a minimum of 0 and a maximum of 16 can only be exactly 0
    // through 16.
    EXPECT_EQ(seen.size(), 17u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 16);
    EXPECT_EQ(ControlOf(ControlId::optArlen).tabIndex, 0);
    EXPECT_EQ(ControlOf(ControlId::chkPublic).tabIndex, 16);
    EXPECT_EQ(ControlOf(ControlId::txtPort).tabIndex, 4);
}

// A mistyped number shows up as a control sticking out of its frame or the
// window, or as frames running into one another.
TEST(WindowLayout, EveryControlFitsInsideWhatHoldsIt) {
    for (const auto& control : Controls) {
        // A control with no parent is measured against the window's client area, and one with a
        // parent against that frame's own width and height.
        const int holderWidth = control.parent ? ControlOf(*control.parent).width : LauncherWindow.clientWidth;
        const int holderHeight = control.parent ? ControlOf(*control.parent).height : LauncherWindow.clientHeight;
        // Strictly greater than zero, so a control flush against its holder's edge also fails.
        EXPECT_GT(control.left, 0) << control.name;
        EXPECT_GT(control.top, 0) << control.name;
        EXPECT_LE(control.left + control.width, holderWidth) << control.name;
        EXPECT_LE(control.top + control.height, holderHeight) << control.name;
        if (control.parent) {
            // Only frames may hold other controls.
            EXPECT_EQ(ControlOf(*control.parent).kind, ControlKind::Frame) << control.name;
        }
    }
    const auto character = ClientRectTwips(ControlId::fraCharacter);
    const auto config = ClientRectTwips(ControlId::fraConfig);
    const auto commandLine = ClientRectTwips(ControlId::fraCommandLine);
    const auto launch = ClientRectTwips(ControlId::cmdLaunch);
    // Each frame must end strictly above the next one's top, and the command-line frame above
    // cmdLaunch. For example, fraCharacter ends at 120+2535=2655 twips, below 2760 where fraConfig
    // starts.
    EXPECT_LT(character.top + character.height, config.top);
    EXPECT_LT(config.top + config.height, commandLine.top);
    EXPECT_LT(commandLine.top + commandLine.height, launch.top);
}

TEST(WindowLayout, RosterRowsMeetTheirOptionsAndPortraits) {
    const ControlId options[] = {ControlId::optArlen, ControlId::optSelka, ControlId::optGorrim};
    const ControlId portraits[] = {ControlId::imgArlen, ControlId::imgSelka, ControlId::imgGorrim};
    // Row i of the roster pairs with the i-th option button and the i-th portrait, and the
    // option's text must be that row's caption.
    for (std::size_t row = 0; row < CharacterRoster::Rows.size(); ++row) {
        EXPECT_EQ(OptionOf(row), options[row]);
        EXPECT_EQ(PortraitOf(row), portraits[row]);
        EXPECT_EQ(ControlOf(options[row]).text, CharacterRoster::Rows[row].caption);
        EXPECT_EQ(ControlOf(options[row]).kind, ControlKind::OptionButton);
        EXPECT_EQ(ControlOf(portraits[row]).kind, ControlKind::Image);
    }
    EXPECT_EQ(ControlOf(OptionOf(1)).name, "optSelka");
    EXPECT_EQ(ControlOf(PortraitOf(2)).name, "imgGorrim");
}

TEST(WindowLayout, BoldControlsAndTheOneTooltip) {
    const std::set<ControlId> bold = {ControlId::fraCharacter,     ControlId::fraConfig, ControlId::fraCommandLine,
                                      ControlId::lblSkillsHeading, ControlId::cmdLaunch, ControlId::cmdExit};
    for (const auto& control : Controls) {
        // Exactly these six controls are bold: every frame, the skills heading and the two command
        // buttons.
        EXPECT_EQ(control.bold, bold.count(control.id) == 1) << control.name;
        if (control.id != ControlId::cboConfig) {
            // cboConfig is the only control allowed a tooltip.
            EXPECT_TRUE(control.tooltip.empty()) << control.name;
        }
    }
    EXPECT_EQ(ControlOf(ControlId::cboConfig).tooltip, "Stored in \"data\" folder in Velt install directory");
    EXPECT_EQ(LauncherWindow.fontFace, "MS Sans Serif");
    // 8.25 is exactly representable as a double, so comparing for equality is exact.
    EXPECT_EQ(LauncherWindow.fontPoints, 8.25);
}

// One conversion: twips at a given DPI and the pixel count expected from it.
struct PixelCase {
    int twips;
    int dpi;
    int pixels;
};

class TwipsToPixelsTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TwipsToPixelsTest, RoundsToTheNearestPixel) {
    const auto& c = GetParam();
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi << " DPI";
}

// At 96 DPI a pixel is 15 twips: 7 twips (0.47 pixel) gives 0 and 8 (0.53) gives 1. At 144 DPI a
// pixel is 10 twips, and 4695 gives 469.5, which rounds up to 470. Negative input rounds the same
// way in magnitude: -8 gives -1.
INSTANTIATE_TEST_SUITE_P(Cases, TwipsToPixelsTest,
                         ::testing::Values(PixelCase{0, 96, 0}, PixelCase{15, 96, 1}, PixelCase{7, 96, 0},
                                           PixelCase{8, 96, 1}, PixelCase{785, 96, 52}, PixelCase{820, 96, 55},
                                           PixelCase{10, 144, 1}, PixelCase{4695, 144, 470}, PixelCase{5610, 144, 561},
                                           PixelCase{1440, 120, 120}, PixelCase{-15, 96, -1}, PixelCase{-8, 96, -1}));

// A control's expected client rectangle in twips, and the same rectangle converted at 96 and at
// 144 DPI.
struct RectCase {
    ControlId id;
    Rect twips;
    Rect at96;
    Rect at144;
};

// Lets gtest print a failing case as the control's name instead of raw bytes.
void PrintTo(const RectCase& c, std::ostream* out) {
    *out << ControlOf(c.id).name;
}

class ControlRectTest : public ::testing::TestWithParam<RectCase> {};

// Children are placed from their frame's outer corner, caption band included.
TEST_P(ControlRectTest, ClientRectangle) {
    const auto& c = GetParam();
    // Coordinates come from the client area, with each frame's offset included: optArlen's 480,480
    // lies inside fraCharacter at 240,120.
    const auto twips = ClientRectTwips(c.id);
    EXPECT_EQ(twips, c.twips);
    EXPECT_EQ(ToPixels(twips, 96), c.at96);
    // 144 DPI exposes half-pixel rounding that 96 hides: fraCharacter's width 4215 is exactly 281
    // pixels at 96 but 421.5, and so 422, at 144.
    EXPECT_EQ(ToPixels(twips, 144), c.at144);
}

// The form as written, every control, worked out by hand from its own frame's
// corner: a control moved or resized by a single twip fails here, though at
// 96 DPI it may not move a pixel.
// clang-format off
const RectCase FormRects[] = {
    //                                       twips, from the client area    at 96 DPI             at 144 DPI
    RectCase{ControlId::fraCharacter,       {240,  120,  4215, 2535}, {16,  8,   281, 169}, {24,  12,  422, 254}},
    RectCase{ControlId::optArlen,           {480,  480,  1695, 435},  {32,  32,  113, 29},  {48,  48,  170, 44}},
    RectCase{ControlId::optSelka,           {480,  840,  1695, 435},  {32,  56,  113, 29},  {48,  84,  170, 44}},
    RectCase{ControlId::optGorrim,          {480,  1200, 1935, 435},  {32,  80,  129, 29},  {48,  120, 194, 44}},
    RectCase{ControlId::lblSkillsHeading,   {480,  1920, 2055, 255},  {32,  128, 137, 17},  {48,  192, 206, 26}},
    RectCase{ControlId::lblSkills,          {480,  2160, 2055, 375},  {32,  144, 137, 25},  {48,  216, 206, 38}},
    RectCase{ControlId::imgArlen,           {2925, 360,  1035, 2220}, {195, 24,  69,  148}, {293, 36,  104, 222}},
    RectCase{ControlId::imgSelka,           {3000, 360,  840,  2220}, {200, 24,  56,  148}, {300, 36,  84,  222}},
    RectCase{ControlId::imgGorrim,          {2880, 360,  1110, 2220}, {192, 24,  74,  148}, {288, 36,  111, 222}},
    RectCase{ControlId::fraConfig,          {240,  2760, 4215, 1215}, {16,  184, 281, 81},  {24,  276, 422, 122}},
    RectCase{ControlId::cboConfig,          {480,  3120, 3735, 315},  {32,  208, 249, 21},  {48,  312, 374, 32}},
    RectCase{ControlId::chkDedicatedServer, {480,  3580, 1095, 255},  {32,  239, 73,  17},  {48,  358, 110, 26}},
    RectCase{ControlId::chkPublic,          {2160, 3580, 855,  255},  {144, 239, 57,  17},  {216, 358, 86,  26}},
    RectCase{ControlId::lblPort,            {3110, 3600, 375,  255},  {207, 240, 25,  17},  {311, 360, 38,  26}},
    RectCase{ControlId::txtPort,            {3480, 3545, 735,  315},  {232, 236, 49,  21},  {348, 355, 74,  32}},
    RectCase{ControlId::fraCommandLine,     {240,  4080, 4215, 855},  {16,  272, 281, 57},  {24,  408, 422, 86}},
    RectCase{ControlId::txtCommandLine,     {480,  4440, 3735, 315},  {32,  296, 249, 21},  {48,  444, 374, 32}},
    RectCase{ControlId::chkTavrixDMMod,     {480,  5085, 1695, 255},  {32,  339, 113, 17},  {48,  509, 170, 26}},
    RectCase{ControlId::cmdLaunch,          {2265, 5040, 1095, 375},  {151, 336, 73,  25},  {227, 504, 110, 38}},
    RectCase{ControlId::cmdExit,            {3360, 5040, 1095, 375},  {224, 336, 73,  25},  {336, 504, 110, 38}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Form, ControlRectTest, ::testing::ValuesIn(FormRects),
                         [](const auto& info) { return std::string(ControlOf(info.param.id).name); });

TEST(WindowLayout, TheWrittenRectanglesCoverEveryControl) {
    std::set<ControlId> written;
    // A duplicate row would test one control twice, so every insert must be new.
    for (const auto& row : FormRects) EXPECT_TRUE(written.insert(row.id).second) << ControlOf(row.id).name;
    // Every control in Controls needs exactly one row, so FormRects has as many rows as Controls
    // has controls.
    for (const auto& control : Controls) EXPECT_EQ(written.count(control.id), 1u) << control.name;
}

// The portraits are shown at their natural size, which the table gives in twips.
TEST(WindowLayout, PortraitsAreTheirPictureSizeAt96Dpi) {
    const struct {
        ControlId id;
        int width;
        int height;
    } portraits[] = {{ControlId::imgArlen, 69, 148}, {ControlId::imgSelka, 56, 148}, {ControlId::imgGorrim, 74, 148}};
    for (const auto& p : portraits) {
        // The expected sizes come from the twips table divided by 15: imgArlen is 1035 by 2220
        // twips, which gives 69 by 148 pixels.
        const auto pixels = ToPixels(ClientRectTwips(p.id), 96);
        EXPECT_EQ(pixels.width, p.width) << ControlOf(p.id).name;
        EXPECT_EQ(pixels.height, p.height) << ControlOf(p.id).name;
    }
}

}  // namespace
}  // namespace zorth
