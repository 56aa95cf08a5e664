// The install root, the fixed paths under it, the character roster and the
// values a launch reads from the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/temporary_name.h"

namespace zorth {

// Relative texts under the install root. Each begins with a backslash, so a
// path is the install root followed directly by one of them: nothing added,
// nothing normalised (a root of D:\ gives D:\\zorthdm.exe on purpose).
struct InstallPaths {
    static constexpr std::string_view DataFolder = "\\data";
    static constexpr std::string_view SkinsFolder = "\\data\\skins";
    static constexpr std::string_view ConfigListing = "\\data\\*.cfg";
    static constexpr std::string_view ConfigPrefix = "\\data\\";
    static constexpr std::string_view RewriteSuffix = RewriteEnding;
    static constexpr std::string_view PublishedConfigName = "current.cfg";
    // current.cfg's new text is written under this suffix, then put in place.
    static constexpr std::string_view PublishSuffix = CopyEnding;
    static constexpr std::string_view GenericHandSkin = "\\data\\skins\\m_handh.tga";
    static constexpr std::string_view GenericClawSkin = "\\data\\skins\\w_sclaw.wal";
    static constexpr std::string_view GenericGloveSkin = "\\data\\skins\\w_glove.wal";
    static constexpr std::string_view ModPakActive = "\\data\\pak5.pak";
    static constexpr std::string_view ModPakParked = "\\data\\unused_pak5.pak";
    static constexpr std::string_view ClientProgram = "\\zorthdm.exe";
    static constexpr std::string_view ServerScript = "\\server_restart_manager.bat";
    static constexpr std::string_view HelpPage = "\\readme.html";

    static constexpr std::array<std::string_view, 3> GenericSkins = {GenericHandSkin, GenericClawSkin,
                                                                     GenericGloveSkin};
};

// Install root + relative text.
std::string PathOf(std::string_view installRoot, std::string_view relative);
// Install root + "\data\" + config name.
std::string ConfigPath(std::string_view installRoot, std::string_view configName);

// One playable character. Which controls show it is the window's business
// (window/layout.h maps each row to its option and portrait).
struct Character {
    std::int16_t number;
    std::string_view caption;
    std::string_view skills;
    // Copied over InstallPaths::GenericSkins, in the same order.
    std::array<std::string_view, 3> skins;
};

struct CharacterRoster {
    static constexpr std::array<Character, 3> Rows = {{
        {0,
         "Arlen Tovich",
         "Attack and Acro boost",
         {"\\data\\skins\\m_handh_arlen.tga", "\\data\\skins\\w_sclaw_arlen.wal", "\\data\\skins\\w_glove_arlen.wal"}},
        {1,
         "Selka Orrin",
         "Attack and Speed boost",
         {"\\data\\skins\\m_handh_selka.tga", "\\data\\skins\\w_sclaw_selka.wal", "\\data\\skins\\w_glove_selka.wal"}},
        {2,
         "Gorrim Baxtell",
         "Power and Vitality boost",
         {"\\data\\skins\\m_handh_gorrim.tga", "\\data\\skins\\w_sclaw_gorrim.wal",
          "\\data\\skins\\w_glove_gorrim.wal"}},
    }};

    static const Character& Row(std::size_t row) { return Rows.at(row); }
};

// The public-server fragment of the server command; brings its own blank.
std::string_view PublicValue(bool publicChecked);

// What a launch reads off the window at the moment Launch is pressed.
struct LaunchSettings {
    std::size_t character = 0;  // CharacterRoster row whose option is on
    // Derived from the row, never stored beside it, so the two cannot disagree.
    std::int16_t CharacterNumber() const { return CharacterRoster::Row(character).number; }
    std::string configName;  // bare file name, empty when nothing is selected
    bool dedicated = false;
    // The Public box; the server command carries PublicValue(publicChecked).
    bool publicChecked = false;
    // As typed; their start texts are the window's (window/layout.h).
    std::string port;
    std::string commandLine;
    bool demoMod = false;
    std::string installRoot;
};

}  // namespace zorth
