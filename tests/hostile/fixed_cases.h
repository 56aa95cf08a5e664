// The shrunk trees of every fault the generator has found, in Describe's
// form, checked on every run whatever its seed.
#pragma once

#include <array>
#include <string_view>

namespace zorth::hostile {

struct FixedCase {
    std::string_view fault;
    std::string_view tree;
};

// clang-format off
inline constexpr std::array<FixedCase, 7> FixedCases = {{
    {"a listed name holding backslashes leads the rewrite to a file outside the install", R"(
root "V" "%"
out file "" "escaped0.cfg" "s"
in folder "\\data" "sub"
in file "\\data" "sub\\..\\..\\..\\..\\..\\outside\\escaped0.cfg" ""
choose row 0 config "sub\\..\\..\\..\\..\\..\\outside\\escaped0.cfg" client port "27992" text ""
)"},
    {"a name holding a backslash is listed", R"(
root "%"
in file "\\data" "sub\\.cfg" ""
choose row 0 config "" client port "27992" text ""
)"},
    {"a folder at the config's temporary name keeps the config from its rewrite", R"(
root "i"
in file "\\data" "(.cfg" " "
in folder "\\data" "(.cfg.new"
choose row 0 config "(.cfg" client port "27992" text ""
)"},
    {"a folder at current.cfg's temporary name keeps it from the rewritten text", R"(
root "i"
in file "\\data" "c.cfg" " "
in folder "\\data" "current.cfg.tmp"
choose row 0 config "c.cfg" client port "27992" text ""
)"},
    {"a config named near the 255 a name can hold has no room for its temporary name", R"(
root "^"
in file "\\data" "r\{250}.cfg" "b"
choose row 0 config "r\{250}.cfg" client port "27992" text ""
)"},
    {"a read-only leftover of a stopped run stays where Windows refuses to replace or delete it", R"(
root "\xF0\x9D\x94\x99"
in file "\\data\\skins" "m_handh.tga.tmp~811cab34" marks r ""
choose row 0 config "" client port "27992" text ""
)"},
    {"a read-only current.cfg of an earlier launch stays when the chosen config cannot be read", R"(
root "["
in link "\\data" "c.cfg" -> "victim23"
in file "\\data" "current.cfg" marks r ""
choose row 0 config "c.cfg" client port "27992" text ""
)"},
}};
// clang-format on

}  // namespace zorth::hostile
