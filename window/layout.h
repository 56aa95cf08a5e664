// The launcher window frmZorthLauncher as data: the window itself, its menu
// bar and the one table of its controls. Every view builds its controls from
// this table; no other program code keeps a position. The end-to-end scenarios
// (e2e/scenarios.sh) keep their own copy of the positions on purpose: they
// check the real window against it, so a wrong entry here cannot pass them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "core/character_roster.h"
#include "core/install_layout.h"

namespace zorth {

// Stable numeric ids, in table order. A Win32 view uses them as control ids,
// and an outside driver finds the controls by them, so they never change.
enum class ControlId : std::uint16_t {
    fraCharacter = 1001,
    optArlen,
    optSelka,
    optGorrim,
    lblSkillsHeading,
    lblSkills,
    imgArlen,
    imgSelka,
    imgGorrim,
    fraConfig,
    cboConfig,
    chkDedicatedServer,
    chkPublic,
    lblPort,
    txtPort,
    fraCommandLine,
    txtCommandLine,
    chkTavrixDMMod,
    cmdLaunch,
    cmdExit,
};

enum class ControlKind { Frame, OptionButton, Image, Label, TextBox, CheckBox, DropDownList, CommandButton };

struct Control {
    ControlId id;
    std::string_view name;
    ControlKind kind;
    std::optional<ControlId> parent;  // the frame it sits in; none when it sits on the window
    // Twips. A child is measured from its frame's top-left corner, caption
    // band included; a control on the window from the client area's corner.
    int left;
    int top;
    int width;
    int height;
    std::string_view text;        // caption, or a text box's text at start
    std::optional<int> tabIndex;  // images have none
    bool bold;
    bool startsOn;  // option selected / box checked at start
    std::string_view tooltip;
};

inline constexpr std::string_view ConfigTooltip = "Stored in \"data\" folder in Velt install directory";

inline constexpr std::size_t ControlCount = 20;

// An option's caption is its roster row's caption, kept in core.
constexpr std::string_view RosterCaption(std::size_t row) {
    return CharacterRoster::Rows[row].caption;
}

// clang-format off
inline constexpr std::array<Control, ControlCount> Controls = {{
//   id                             name                  kind                        parent                    left  top   width height text                 tab  bold   on     tooltip
    {ControlId::fraCharacter,       "fraCharacter",       ControlKind::Frame,         std::nullopt,             240,  120,  4215, 2535, "Select Character",  1,   true,  false, {}},
    {ControlId::optArlen,           "optArlen",           ControlKind::OptionButton,  ControlId::fraCharacter,  240,  360,  1695, 435,  RosterCaption(0),    0,   false, true,  {}},
    {ControlId::optSelka,           "optSelka",           ControlKind::OptionButton,  ControlId::fraCharacter,  240,  720,  1695, 435,  RosterCaption(1),    10,  false, false, {}},
    {ControlId::optGorrim,          "optGorrim",          ControlKind::OptionButton,  ControlId::fraCharacter,  240,  1080, 1935, 435,  RosterCaption(2),    11,  false, false, {}},
    {ControlId::lblSkillsHeading,   "lblSkillsHeading",   ControlKind::Label,         ControlId::fraCharacter,  240,  1800, 2055, 255,  "Skills:",           13,  true,  false, {}},
    {ControlId::lblSkills,          "lblSkills",          ControlKind::Label,         ControlId::fraCharacter,  240,  2040, 2055, 375,  "",                  14,  false, false, {}},
    {ControlId::imgArlen,           "imgArlen",           ControlKind::Image,         ControlId::fraCharacter,  2685, 240,  1035, 2220, "",                  std::nullopt, false, false, {}},
    {ControlId::imgSelka,           "imgSelka",           ControlKind::Image,         ControlId::fraCharacter,  2760, 240,  840,  2220, "",                  std::nullopt, false, false, {}},
    {ControlId::imgGorrim,          "imgGorrim",          ControlKind::Image,         ControlId::fraCharacter,  2640, 240,  1110, 2220, "",                  std::nullopt, false, false, {}},
    {ControlId::fraConfig,          "fraConfig",          ControlKind::Frame,         std::nullopt,             240,  2760, 4215, 1215, "Current Config",    12,  true,  false, {}},
    {ControlId::cboConfig,          "cboConfig",          ControlKind::DropDownList,  ControlId::fraConfig,     240,  360,  3735, 315,  "",                  2,   false, false, ConfigTooltip},
    {ControlId::chkDedicatedServer, "chkDedicatedServer", ControlKind::CheckBox,      ControlId::fraConfig,     240,  820,  1095, 255,  "Dedicated",         3,   false, false, {}},
    {ControlId::chkPublic,          "chkPublic",          ControlKind::CheckBox,      ControlId::fraConfig,     1920, 820,  855,  255,  "Public",            16,  false, false, {}},
    {ControlId::lblPort,            "lblPort",            ControlKind::Label,         ControlId::fraConfig,     2870, 840,  375,  255,  "Port:",             15,  false, false, {}},
    {ControlId::txtPort,            "txtPort",            ControlKind::TextBox,       ControlId::fraConfig,     3240, 785,  735,  315,  "27992",             4,   false, false, {}},
    {ControlId::fraCommandLine,     "fraCommandLine",     ControlKind::Frame,         std::nullopt,             240,  4080, 4215, 855,  "Command Line",      9,   true,  false, {}},
    {ControlId::txtCommandLine,     "txtCommandLine",     ControlKind::TextBox,       ControlId::fraCommandLine, 240, 360,  3735, 315,  "+set console 1",    5,   false, false, {}},
    {ControlId::chkTavrixDMMod,     "chkTavrixDMMod",     ControlKind::CheckBox,      std::nullopt,             480,  5085, 1695, 255,  "Tavrix demo mod",   6,   false, false, {}},
    {ControlId::cmdLaunch,          "cmdLaunch",          ControlKind::CommandButton, std::nullopt,             2265, 5040, 1095, 375,  "Launch",            7,   true,  false, {}},
    {ControlId::cmdExit,            "cmdExit",            ControlKind::CommandButton, std::nullopt,             3360, 5040, 1095, 375,  "Exit",              8,   true,  false, {}},
}};
// clang-format on

constexpr std::size_t IndexOf(ControlId id) {
    return static_cast<std::size_t>(id) - static_cast<std::size_t>(ControlId::fraCharacter);
}

constexpr const Control& ControlOf(ControlId id) {
    return Controls[IndexOf(id)];
}

// Which controls show a CharacterRoster row: its option and its portrait.
struct CharacterControls {
    ControlId option;
    ControlId portrait;
};

// One entry per roster row, in roster order. The roster's data (number,
// caption, skills, skins) stays in core; this is the window's only per-row
// table, and layout.cpp checks it against the control table.
inline constexpr CharacterControls RosterControls[] = {
    {ControlId::optArlen, ControlId::imgArlen},
    {ControlId::optSelka, ControlId::imgSelka},
    {ControlId::optGorrim, ControlId::imgGorrim},
};
static_assert(std::size(RosterControls) == CharacterRoster::Rows.size(),
              "each CharacterRoster row needs its option and portrait");

constexpr ControlId OptionOf(std::size_t row) {
    return RosterControls[row].option;
}
constexpr ControlId PortraitOf(std::size_t row) {
    return RosterControls[row].portrait;
}

// The roster row whose option the control table turns on at start.
constexpr std::size_t StartRow() {
    std::size_t on = std::size(RosterControls);
    for (std::size_t row = 0; row < std::size(RosterControls); ++row)
        if (ControlOf(OptionOf(row)).startsOn) on = on == std::size(RosterControls) ? row : SIZE_MAX;
    return on;
}
static_assert(StartRow() < std::size(RosterControls), "exactly one character's option starts on");

struct WindowDefinition {
    std::string_view name;
    std::string_view caption;
    int clientWidth;   // twips
    int clientHeight;  // twips
    // The window's font; bold controls use the same face and size in bold.
    std::string_view fontFace;
    double fontPoints;
};

inline constexpr WindowDefinition LauncherWindow = {
    "frmZorthLauncher", "Velt v1.2.2 Launcher", 4695, 5610, "MS Sans Serif", 8.25};

// Top-level menu items without drop-downs: choosing one acts at once. The
// values double as the menu command ids.
enum class MenuCommand : std::uint16_t { Help = 2001, About = 2002 };

struct MenuItem {
    MenuCommand command;
    std::string_view text;  // '&' marks the access key
};

inline constexpr std::array<MenuItem, 2> MenuBar = {{
    {MenuCommand::Help, "&Help"},
    {MenuCommand::About, "&About"},
}};

struct Rect {
    int left;
    int top;
    int width;
    int height;
    bool operator==(const Rect&) const = default;
};

inline constexpr int TwipsPerInch = 1440;

// twips * dpi / 1440, rounded to the nearest pixel (halves away from zero):
// 15 twips a pixel at 96 DPI, 10 at 144.
int TwipsToPixels(int twips, int dpi);

// The control's rectangle in twips, measured from the window's client area.
Rect ClientRectTwips(ControlId id);

// Each of left, top, width and height converted on its own, so controls of
// equal size in twips stay equal in pixels.
Rect ToPixels(const Rect& twips, int dpi);

}  // namespace zorth
