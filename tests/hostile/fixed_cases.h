// Every tree that ever failed a run, in Describe's form, checked on every run
// whatever its seed: shrunk where the native run shrinks it, as the run
// printed it where only Wine showed the fault (a seed line says which tree).
#pragma once

#include <array>
#include <string_view>

namespace zorth::hostile {

// One regression tree that is replayed on every run, whatever the seed.
struct FixedCase {
    // A one-line statement of the fault this tree once exposed, shown so that a failing replay
    // says what came back.
    std::string_view fault;
    // The tree in Describe's text form. It has an optional seed line, a root line, then one line
    // per planted entry starting with "in" or "out" and giving the kind, parent key, name,
    // optional marks, and either content or a "->" link target. A final choose line gives the
    // window choices. Because the strings are raw, escapes such as \x.. and \{n} stay literal text
    // for the tree parser to read, and each tree starts with a newline.
    std::string_view tree;
};

// clang-format off
inline constexpr std::array<FixedCase, 9> FixedCases = {{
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
    {"a read-only current.cfg of an earlier launch goes when the chosen config cannot be read", R"(
root "["
in link "\\data" "c.cfg" -> "victim23"
in file "\\data" "current.cfg" marks r ""
choose row 0 config "c.cfg" client port "27992" text ""
)"},
    {"under Wine, a launch refused before any change (no zorthdm.exe) leaves current.cfg a Unix link to a folder outside the install", R"(
seed 13135902004025062451
root "\xF0\x9D\x94\x99\xF0\x9D\x94\xA2\xF0\x9D\x94\xA9" "%PATH%" "\xE6\xB8\xB8\xE6\x88\x8F" "100% fun! a,b;c=d"
in folder "" "data"
in folder "\\data" "skins"
in file "\\data\\skins" "m_handh_arlen.tga" "skin m_handh_arlen.tga\r\n"
in file "\\data\\skins" "w_sclaw_arlen.wal" "skin w_sclaw_arlen.wal\r\n"
in file "\\data\\skins" "w_glove_arlen.wal" "skin w_glove_arlen.wal\r\n"
in file "\\data\\skins" "m_handh_selka.tga" "skin m_handh_selka.tga\r\n"
in file "\\data\\skins" "w_glove_selka.wal" "skin w_glove_selka.wal\r\n"
in file "\\data\\skins" "m_handh_gorrim.tga" "skin m_handh_gorrim.tga\r\n"
in file "\\data\\skins" "w_sclaw_gorrim.wal" "skin w_sclaw_gorrim.wal\r\n"
in file "\\data\\skins" "w_glove_gorrim.wal" "skin w_glove_gorrim.wal\r\n"
in file "" "server_restart_manager.bat" "program"
in file "\\data" "unused_pak5.pak" marks h "parked pak"
in file "\\data" "b\{250}.cfg" "set character \"2\" set character \"0\" set character \"1\"\xBD\xD8\xD9\xED\xC5\x92\n\rset character \"1\"\rset character '0'\r\nset character \"2\" set character \"0\" set character \"1\"\n\rset character '0'\x00after nul\n\r// Velt v1.2.2\x00after nul\nset character \"9\"\rbind x \"+attack\"\x00after nul\r\nseta r_mode \"4\"\n\rset character \"1\"\r\nbind x \"+attack\"\rset character \"9\"\rseta r_mode \"4\"\x00after nul\nset character \"0\"\r\nset character \"2\"\n\rset character \"0\"set character \"0\"\xC5\xE1\x89\xEC\x8A\x89\r\n  set character \"1\" // chosen by the launcher\n"
in file "\\data" "nul.cfg" "set character \"0\"set character \"0\"\r\nseta r_mode \"4\"\r\nseta r_mode \"4\"\r\nset charac\x00after nul\rset character \"1\"\r\nseta r_mode \"4\"\rx\{293}seta r_mode \"4\"\r\nset character \"2\"\r\nset character \"0\"\rx\{1973}set character \"2\" set character \"0\" set character \"1\"\rbind x \"+attack\"\r\nbind x \"+attack\"\x00after nul\n\r  set character \"1\" // chosen by the launcher\nset character \"1\"\r\nset character '0'\rset character \"1\"\nset character \"2\" set character \"0\" set character \"1\"\xA4\xF0\x99\xE3\xE1\xCC\r\nset character \"0\"set character \"0\"\r\nset character \"9\"\n"
in file "\\data" "\xF0\x9D\x94\x87\xF0\x9D\x94\xAA.cfg" marks r ""
out folder "" "victim15"
in link "\\data" "current.cfg" -> "victim15"
choose row 0 config "nul.cfg" client public mod port "27500" text "+set a a\{98}%aaaaaa&a\{34}%a\{29}&a\{8}&a\{23}&a\{43}&a&a\{12}%aaaa%a\{26}&a\{9}&a\{93}&a\{35}&aaaaaa%a%a\{39}&a\{40}&a\{66}%a\{7}&a&a\{36}&aaa%a\{11}&a\{13}&a\{15}&a\{28}%a\{6}&a\{15}&a\{17}%aaaaa%aaaaa&aaaaa&a\{41}%a\{48}%a\{29}&a\{17}&&a\{78}&a\{37}%a\{18}%aaaa&a\{116}&a\{136}%&a\{8}%a\{61}&a\{35}&a\{30}%a\{7}&a\{56}%a\{34}%a\{128}%a\{18}%a\{15}%a\{54}%a\{60}&a\{34}&aaaaa%a\{25}%a\{7}&aaaaaa&a\{36}&aaaaaa&a\{28}%a\{7}%a\{35}%a\{31}&a\{9}%a\{23}&a\{25}&%aa&a&a\{8}&a\{38}&a\{27}&a\{17}&a\{55}&a\{22}&a\{85}&a\{76}&a\{33}%a\{42}&a\{59}&%a\{75}&a\{51}&a\{23}&a\{9}&a\{9}%a\{89}&a\{16}&a\{103}&a\{26}&a\{8}&a\{20}%a\{23}&a\{16}&a\{38}%a\{14}%a\{37}&a\{111}%aaaa&a\{57}&a\{31}%aaaa%a\{72}&a\{71}&a\{68}%a\{43}&aaa&aaa&a\{33}%aaaaa&a\{48}&aaaaa%a\{9}&a\{35}&a\{8}%a\{54}&a\{20}%a\{12}&aaa%a\{16}&a\{21}&a\{13}%&a%a\{37}&a\{17}&a\{55}&a\{130}&a\{8}&a\{29}&a\{10}&a\{58}&%a\{21}&a\{10}%aaaaaa&aaaaa&a\{11}%a\{21}&a%a\{12}&a\{18}&a\{20}%a\{10}&aaaaaa&&a\{22}%a\{21}&a\{39}%a\{56}&a\{30}&a\{90}&a\{8}&a&a%a\{122}&a\{97}%a\{8}%a\{23}&a\{22}&aaaa&aa&a\{38}&a\{12}&a\{51}&a\{26}&aaa%a\{7}&%a\{12}%a\{26}&a\{80}&a\{45}%a\{27}%a\{18}&&a\{23}&a\{25}&aaaa%a\{63}&a\{13}&a\{7}&a\{8}%a\{19}&a\{29}&a\{48}&a\{48}&aa%a\{16}&a\{69}%aaa%a&a&a\{59}%a\{26}&&a\{42}&a\{49}&aaaa%a\{9}&a\{17}%a\{17}%a\{33}&a\{68}%a\{106}&a\{79}%a\{40}&a\{15}&a\{36}%aa&a\{68}&a\{31}&a&a\{8}&a\{28}&a\{14}%a\{9}&a\{12}&a\{41}%a\{41}&a\{17}&a\{62}&a\{16}&a\{7}&a\{57}&a\{81}%a\{31}&a\{40}&aaaaa&a\{25}%a\{53}%a\{24}&a\{32}&aaa%a\{7}%a\{124}&a\{66}&a\{21}%a\{12}&a\{17}&a\{9}&a\{67}&a\{43}&a\{54}&a\{11}%&a\{40}%a\{10}&a\{100}"
)"},
    {"under Wine, a client launch leaves current.cfg a Unix link to a folder outside the install", R"(
seed 14960575140806863166
root "'quoted'" "%PATH%" "it's here"
in folder "" "data"
in folder "\\data" "skins"
in file "\\data\\skins" "m_handh_arlen.tga" "skin m_handh_arlen.tga\r\n"
in file "\\data\\skins" "w_sclaw_arlen.wal" "skin w_sclaw_arlen.wal\r\n"
in file "\\data\\skins" "w_glove_arlen.wal" "skin w_glove_arlen.wal\r\n"
in file "\\data\\skins" "m_handh_selka.tga" "skin m_handh_selka.tga\r\n"
in file "\\data\\skins" "w_glove_selka.wal" "skin w_glove_selka.wal\r\n"
in file "\\data\\skins" "m_handh_gorrim.tga" "skin m_handh_gorrim.tga\r\n"
in file "\\data\\skins" "w_sclaw_gorrim.wal" "skin w_sclaw_gorrim.wal\r\n"
in file "\\data\\skins" "w_glove_gorrim.wal" "skin w_glove_gorrim.wal\r\n"
out file "" "victim10" "outside file victim10\r\n"
in link "\\data\\skins" "m_handh.tga.tmp~151fca49" -> "victim10"
in file "" "zorthdm.exe" "program"
in folder "" "server_restart_manager.bat"
in file "\\data" "unused_pak5.pak" "parked pak"
in file "\\data" "ctf.cfg" "set character '0'\x00after nul\n\rset charac\n\rset charac\x00after nul\n\rbind x \"+attack\"\rset character \"1\"\nx\{2856}set character \"0\"set character \"0\"\n\rseta r_mode \"4\"\nset charac\xB3\xF9\xE9\x80\xA2\xA3\r\nset character \"0\"\rset character \"9\"\x88\xFE\x80\xB3\xCD\xD3\nset charac\n\rset character \"2\" set character \"0\" set character \"1\"\rx\{2347}set character \"1\""
out folder "" "victim16"
in link "\\data" "current.cfg" -> "victim16"
choose row 1 config "ctf.cfg" client public mod port "27992" text "+set console 1"
)"},
}};
// clang-format on

}  // namespace zorth::hostile
