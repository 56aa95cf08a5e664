/*
 * Draws a hostile install tree from a 64-bit seed. Every random choice comes from one Draw stream,
 * used in a fixed order, so the same seed gives the same Tree. Generate first names the install
 * folder within a UTF-16 budget. It may then add a data folder with skins, pak files, configs with
 * odd names and contents, and leftover temporary files, plus the two programs; last come the
 * player's choices. Entries go through Add, or through AddLink, which may also push an outside
 * entry as the link's target. Adding or moving any draw changes the tree every existing seed
 * yields.
 */
#include "tests/hostile/generate.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/character_roster.h"
#include "core/install_layout.h"
#include "platform/command_line.h"
#include "platform/temporary_name.h"

namespace zorth::hostile {
namespace {

// SplitMix64: the same numbers from the same seed on every compiler, which
// the standard distributions do not promise.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}
    // The state only advances by a constant; the returned value is a scrambled copy, so each
    // result depends on the seed and the number of earlier calls alone.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // An n of 0 returns 0 without advancing the state, so later draws do not shift.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(Next() % n); }
    // True with the given chance in percent.
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // Needs N above 0, since the index is taken modulo N.
    template <class T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Below(N)];
    }

private:
    std::uint64_t state_;
};

// Two adjacent literals join into one element, so there are 22 names; several hold characters
// FolderName rejects when windowsNames is set.
const std::array<std::string_view, 22> FolderNames = {"Velt",
                                                      "Program Files (x86)",
                                                      "Games & Stuff",
                                                      "100% fun!",
                                                      "a,b;c=d",
                                                      "it's here",
                                                      "^caret^",
                                                      "(x86)",
                                                      "V\xC3\xA9lt \xC3\x9C"
                                                      "ber",
                                                      "\xD0\x92\xD0\xB5\xD0\xBB\xD1\x8C\xD1\x82",
                                                      "\xE6\xB8\xB8\xE6\x88\x8F",
                                                      "\xF0\x9D\x94\x99\xF0\x9D\x94\xA2\xF0\x9D\x94\xA9",
                                                      "\xF0\x9F\x8E\xAE game",
                                                      "%PATH%",
                                                      "!x!",
                                                      "a  b",
                                                      "Velt v1.2.2",
                                                      "x=1;y=2",
                                                      "[clan] {1} ~ @ #",
                                                      "'quoted'",
                                                      "a&b|c",
                                                      "<in>"};
// Holds case-only variants of one name, so Generate's duplicate test decides whether they count as
// separate files.
const std::array<std::string_view, 36> ConfigNames = {
    "dm.cfg",
    "ctf.cfg",
    "duel.cfg",
    "DM.cfg",
    "Dm.CFG",
    "my server.cfg",
    "a & b.cfg",
    "a & mkdir INJECTED & .cfg",
    "x%PATH%y.cfg",
    "%cd%.cfg",
    "(1).cfg",
    "a^b!c.cfg",
    "semi;colon,eq=.cfg",
    "it's.cfg",
    "spaced.cfg ",
    "dots.cfg..",
    "trailing .cfg",
    "nul.cfg",
    "com1.cfg",
    "CON.cfg",
    "lpt9.cfg",
    "aux.cfg",
    "prn.cfg",
    "current.cfg",
    "CURRENT.CFG",
    "Current.Cfg",
    "V\xC3\xA4lkommen.cfg",
    "\xD0\xB4\xD0\xBC.cfg",
    "\xF0\x9D\x94\x87\xF0\x9D\x94\xAA.cfg",
    "\xF0\x9F\x8E\xAE.cfg",
    "a|b.cfg",
    "<x>.cfg",
    "dm.cfg.cfg",
    ".cfg",
    "tab\there.cfg",
    "quote\"d.cfg",
};
// Characters Windows refuses in a file or folder name.
constexpr std::string_view NotWindows = "<>|\":*?/\\\t";

const std::array<std::string_view, 12> TypedTexts = {
    "+set console 1",
    "",
    "+say \"hi\" & echo INJECTED",
    "+set name a|b<c>d^e",
    "+exec %PATH% %cd% !x!",
    "+set fov 110 +connect 10.0.0.7:27992",
    "+set name \"Ar len\" (1), x;y=z",
    "+set name \xC3\x9C\xD0\x96\xF0\x9F\x8E\xAE",
    "+set a 1\r\n+set b 2",
    "\"",
    "  +map q3dm1 ",
    "^",
};
// The empty, non-numeric and multi-argument ports only appear when Generate's 30% chance picks
// from here.
const std::array<std::string_view, 6> Ports = {"27992", "", "27500", "1 & 2", "%x%", "27992 +set a \"b\""};

// Checks only the characters in NotWindows.
bool WindowsName(std::string_view name) {
    return name.find_first_of(NotWindows) == std::string_view::npos;
}

// Each of the four line ends is equally likely, including the reversed "\n\r".
std::string LineBreak(Draw& draw) {
    switch (draw.Below(4)) {
        case 0:
            return "\r\n";
        case 1:
            return "\n";
        case 2:
            return "\r";
        default:
            return "\n\r";
    }
}

// One line of a config: character lines of every kind, and bytes of every kind.
std::string ConfigLine(Draw& draw) {
    static const std::array<std::string_view, 12> lines = {
        "set character \"0\"",
        "set character \"1\"",
        "set character \"2\"",
        "  set character \"1\" // chosen by the launcher",
        "set character \"2\" set character \"0\" set character \"1\"",
        "set character \"9\"",
        "set charac",
        "bind x \"+attack\"",
        "seta r_mode \"4\"",
        "// Velt v1.2.2",
        "set character \"0\"set character \"0\"",
        "set character '0'",
    };
    std::string line(draw.Pick(lines));
    // Five of eight cases leave the line as drawn; case 1 appends six bytes in 0x80 to 0xFF, e.g.
    // Below(128) = 5 gives 0x85.
    switch (draw.Below(8)) {
        case 0:
            line += '\0';
            line += "after nul";
            break;
        case 1:
            for (int i = 0; i < 6; ++i) line += static_cast<char>(0x80 + draw.Below(128));
            break;
        case 2:
            // Prepends 1 to 3000 'x' characters, pushing the character setting far into the line.
            line.insert(0, std::string(1 + draw.Below(3000), 'x'));
            break;
        default:
            break;
    }
    return line;
}

std::string ConfigText(Draw& draw) {
    // An empty config 8% of the time; otherwise 0 to 19 broken lines, so an empty text can also
    // come from zero lines without a final one.
    if (draw.Chance(8)) return "";
    std::string text;
    const std::size_t lines = draw.Below(20);
    for (std::size_t i = 0; i < lines; ++i) text += ConfigLine(draw) + LineBreak(draw);
    if (draw.Chance(50)) text += ConfigLine(draw);  // no line break at the end
    // About 2% of configs get one line over 300 KiB that holds two character settings.
    if (draw.Chance(2)) {
        // A line held whole across the rewrite's blocks.
        text += "set character \"1\"" + std::string(300 * 1024 + draw.Below(1000), 'h') + "set character \"0\"\r\n";
    }
    return text;
}

std::string FolderName(Draw& draw, const GenerateOptions& options) {
    // Loops until a name passes; this ends because names such as "Velt" pass WindowsName, and any
    // second name must pass along with the first.
    for (;;) {
        std::string name(draw.Pick(FolderNames));
        if (draw.Chance(20)) name += " " + std::string(draw.Pick(FolderNames));
        if (!options.windowsNames || WindowsName(name)) return name;
    }
}

// A very long config name: the name alone near the 255 a folder entry holds.
std::string LongName(Draw& draw) {
    // One letter repeated 200 to 251 times, plus ".cfg", gives 204 to 255 bytes.
    return std::string(200 + draw.Below(52), static_cast<char>('a' + draw.Below(26))) + ".cfg";
}

std::string TypedText(Draw& draw, bool dedicated) {
    // Case 0 is one in ten; case 1 only applies to a non-dedicated choice and otherwise falls
    // through to the default pick.
    switch (draw.Below(10)) {
        case 0: {
            // Near cmd's limit, counted as built: a few percent signs weigh eight.
            std::string text = "+set a ";
            const std::size_t length = 7800 + draw.Below(500);
            while (text.size() < length) text += draw.Chance(1) ? '%' : draw.Chance(2) ? '&' : 'a';
            return text;
        }
        case 1:
            // Gives 7 + 32700..32779 characters, only for the client start.
            if (!dedicated) return "+set a " + std::string(32700 + draw.Below(80), 'b');
            [[fallthrough]];
        default: {
            std::string text(draw.Pick(TypedTexts));
            if (draw.Chance(20)) text += " " + std::string(draw.Pick(TypedTexts));
            return text;
        }
    }
}

// A tilde and eight lower-case hex digits.
std::string RandomTail(Draw& draw) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string tail = "~";
    // Below(16) indexes only the sixteen digits, never the terminator.
    for (int i = 0; i < 8; ++i) tail += digits[draw.Below(16)];
    return tail;
}

// Always makes an inside entry; fields follow the Entry order used in AddLink: outside flag, kind,
// folder, name, bytes, marks, target.
void Add(Tree& tree, std::string folder, std::string name, Kind kind, std::string bytes = {}, unsigned marks = 0,
         std::string target = {}) {
    tree.entries.push_back(
        {false, kind, std::move(folder), std::move(name), std::move(bytes), marks, std::move(target)});
}

// Three draws every time; integer division makes percent 10 give 10% read-only, 5% hidden and 3%
// system.
unsigned DrawMarks(Draw& draw, unsigned percent) {
    unsigned marks = 0;
    if (draw.Chance(percent)) marks |= Mark::ReadOnly;
    if (draw.Chance(percent / 2)) marks |= Mark::Hidden;
    if (draw.Chance(percent / 3)) marks |= Mark::System;
    return marks;
}

// A link at `folder\name` to something outside the install: a file of its
// own, a folder, or nothing.
void AddLink(Tree& tree, Draw& draw, const std::string& folder, const std::string& name) {
    // Named after the current entry count, which only grows, so no two targets share a name.
    const std::string target = "victim" + std::to_string(tree.entries.size());
    // One in six a folder, one in six nothing (dangling), four in six a file, each outside the
    // install with an empty folder.
    switch (draw.Below(6)) {
        case 0:
            tree.entries.push_back({true, Kind::Folder, "", target, "", 0, ""});
            break;
        case 1:
            break;  // dangling
        default:
            tree.entries.push_back({true, Kind::File, "", target, "outside file " + target + "\r\n", 0, ""});
    }
    Add(tree, folder, name, Kind::Link, "", 0, target);
}

// A file, a folder or a link at a name the launcher writes or reads.
void AddSomething(Tree& tree, Draw& draw, const std::string& folder, const std::string& name, std::string bytes,
                  unsigned marksPercent) {
    // 6% an empty folder, 10% a link, 84% a file with bytes and drawn marks.
    const std::size_t kind = draw.Below(100);
    if (kind < 6)
        Add(tree, folder, name, Kind::Folder);
    else if (kind < 16)
        AddLink(tree, draw, folder, name);
    else
        Add(tree, folder, name, Kind::File, std::move(bytes), DrawMarks(draw, marksPercent));
}

}  // namespace

std::uint64_t TreeSeed(std::uint64_t runSeed, std::uint64_t index) {
    // Multiplies the index by an odd constant and XORs it into the run seed, then takes one
    // SplitMix64 output, so adjacent indices give unrelated seeds.
    Draw draw(runSeed ^ (index * 0xD1B54A32D192ED03ull));
    const std::uint64_t seed = draw.Next();
    // Never returns zero, because both command-line tools treat a --tree of 0 as none given.
    return seed == 0 ? 1 : seed;
}

Tree Generate(std::uint64_t seed, const GenerateOptions& options) {
    Draw draw(seed);
    Tree tree;
    tree.seed = seed;

    // The install folder: one to four names, now and then deep enough that
    // the files' paths, or the folder itself, pass MAX_PATH.
    const std::size_t depth = 1 + draw.Below(4);
    // Counts one separator plus the UTF-16 units of each name. With budget 320, names of 10 and 20
    // units give 11, then 32; a name that would pass the budget ends the loop.
    std::size_t length = 0;
    for (std::size_t i = 0; i < depth; ++i) {
        std::string name = FolderName(draw, options);
        if (length + 1 + Utf16Length(name) > options.rootBudget) break;
        length += 1 + Utf16Length(name);
        tree.folders.push_back(std::move(name));
    }
    if (draw.Chance(10)) {
        // The extra separator is taken out of the room first; the deep name is capped at 255 and
        // at 150..399 drawn characters.
        const std::size_t room = options.rootBudget > length + 1 ? options.rootBudget - length - 1 : 0;
        const std::size_t deep = std::min<std::size_t>({room, 255, 150 + draw.Below(250)});
        if (deep > 0) tree.folders.push_back(std::string(deep, 'd'));
    }
    // An install folder always has at least one name, even when the first drawn name overran the
    // budget.
    if (tree.folders.empty()) tree.folders.push_back("V");

    // Data exists 96% of the time, and skins only under data, 94% of those times.
    const bool hasData = !draw.Chance(4);
    if (hasData) Add(tree, "", "data", Kind::Folder);
    if (hasData && !draw.Chance(6)) {
        Add(tree, "\\data", "skins", Kind::Folder);
        const std::string skins = "\\data\\skins";
        for (const auto& character : CharacterRoster::Rows)
            for (auto skin : character.skins) {
                if (draw.Chance(4)) continue;
                // When there is no backslash, rfind gives npos and npos + 1 wraps to 0, so the
                // whole name is kept.
                const std::string name(skin.substr(skin.rfind('\\') + 1));
                if (draw.Chance(4))
                    AddLink(tree, draw, skins, name);
                else
                    Add(tree, skins, name, Kind::File, "skin " + name + "\r\n", DrawMarks(draw, 12));
            }
        for (auto generic : InstallPaths::GenericSkins) {
            const std::string name(generic.substr(generic.rfind('\\') + 1));
            if (draw.Chance(30)) AddSomething(tree, draw, skins, name, "generic from an earlier launch\r\n", 20);
            if (draw.Chance(5)) AddSomething(tree, draw, skins, name + ".tmp" + RandomTail(draw), "half a copy", 10);
        }
    }
    // Each program is 6% absent, 3% a folder and 91% a file; substr(1) drops the leading backslash
    // RunWine compares against.
    for (auto program : {InstallPaths::ClientProgram, InstallPaths::ServerScript}) {
        const std::size_t roll = draw.Below(100);
        if (roll < 6) continue;
        if (roll < 9)
            Add(tree, "", std::string(program.substr(1)), Kind::Folder);
        else
            Add(tree, "", std::string(program.substr(1)), Kind::File, "program");
    }

    std::vector<std::string> configs;
    if (hasData) {
        // 0 gives no pak, 1 to 3 pak5.pak only, 4 or 5 both files, and 6 to 9 the unused one only.
        const std::size_t pak = draw.Below(10);
        if (pak >= 1 && pak <= 5) Add(tree, "\\data", "pak5.pak", Kind::File, "pak", DrawMarks(draw, 10));
        if (pak >= 4) Add(tree, "\\data", "unused_pak5.pak", Kind::File, "parked pak", DrawMarks(draw, 10));

        const std::size_t roll = draw.Below(100);
        // 8% no configs, 62% one to five, 30% six to forty; skipped names make the real count
        // lower.
        const std::size_t count = roll < 8 ? 0 : roll < 70 ? 1 + draw.Below(5) : 6 + draw.Below(35);
        // Allows at most one escaping name per tree, and only without windowsNames.
        bool escaped = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name;
            const std::size_t kind = draw.Below(100);
            if (kind < 4) {
                name = LongName(draw);
            } else if (kind < 5 && !options.windowsNames && !escaped) {
                escaped = true;
                // A name holding backslashes that lead from data\sub to a file outside.
                std::string up;
                // Adds more "\.." steps than there are folders above data\sub, so the path climbs
                // out of the install.
                for (std::size_t j = 0; j < tree.folders.size() + 3; ++j) up += "\\..";
                const std::string victim = "escaped" + std::to_string(i) + ".cfg";
                tree.entries.push_back({true, Kind::File, "", victim, "set character \"0\"\r\n", 0, ""});
                Add(tree, "\\data", "sub", Kind::Folder);
                name = "sub" + up + "\\outside\\" + victim;
            } else if (kind < 15) {
                name = "cfg" + std::to_string(i) + ".cfg";
            } else {
                name = std::string(draw.Pick(ConfigNames));
                // A refused name is skipped with continue and is not redrawn.
                if (options.windowsNames && !WindowsName(name)) continue;
            }
            // Names that differ only in case are two files only where case counts.
            const auto same = [&](const std::string& other) {
                // With windowsNames, "DM.cfg" after "dm.cfg" counts as the same name and is
                // skipped; otherwise only an exact match does.
                return other == name || (options.windowsNames && SameFileName(other, name));
            };
            if (std::any_of(configs.begin(), configs.end(), same)) continue;
            configs.push_back(name);
            // 4% a folder, 8% a link and 88% a file with drawn text and marks.
            const std::size_t form = draw.Below(100);
            if (form < 4)
                Add(tree, "\\data", name, Kind::Folder);
            else if (form < 12)
                AddLink(tree, draw, "\\data", name);
            else
                Add(tree, "\\data", name, Kind::File, ConfigText(draw), DrawMarks(draw, 14));
        }
        const auto published = [&](const std::string& name) {
            return name == "current.cfg" || (options.windowsNames && SameFileName(name, "current.cfg"));
        };
        // Only added when no drawn config already has that name, so the tree never holds it twice.
        if (std::none_of(configs.begin(), configs.end(), published) && draw.Chance(60))
            AddSomething(tree, draw, "\\data", "current.cfg", "set character \"9\"\r\n// an earlier launch\r\n", 20);
        // What a run killed in the middle, or another program, left at the
        // names the launcher once used for its temporary files.
        if (!configs.empty() && draw.Chance(12))
            AddSomething(tree, draw, "\\data", configs[draw.Below(configs.size())] + ".new", "half a rewrite", 10);
        if (draw.Chance(10)) AddSomething(tree, draw, "\\data", "current.cfg.tmp", "half a copy", 10);
        // And at the names it uses now: the final name, ".new" or ".tmp", a
        // tilde and eight hex digits.
        if (!configs.empty() && draw.Chance(8))
            AddSomething(tree, draw, "\\data", configs[draw.Below(configs.size())] + ".new" + RandomTail(draw),
                         "half a rewrite", 10);
        if (draw.Chance(6)) AddSomething(tree, draw, "\\data", "current.cfg.tmp" + RandomTail(draw), "half a copy", 10);
    }

    Choices& c = tree.choices;
    c.row = draw.Below(3);
    // Any drawn name can be chosen, even one planted as a folder or link; 8% of the time none is
    // chosen.
    if (!configs.empty() && !draw.Chance(8)) c.config = configs[draw.Below(configs.size())];
    c.dedicated = draw.Chance(30);
    c.publicChecked = draw.Chance(50);
    c.demoMod = draw.Chance(50);
    if (draw.Chance(30)) c.port = std::string(draw.Pick(Ports));
    // Dedicated is drawn before the text, because TypedText needs it to choose between its long
    // cases.
    if (draw.Chance(60)) c.commandLine = TypedText(draw, c.dedicated);
    return tree;
}

}  // namespace zorth::hostile
