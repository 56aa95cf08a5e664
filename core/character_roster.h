// The three playable characters: number, caption, skills text and skin files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorth {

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

}  // namespace zorth
