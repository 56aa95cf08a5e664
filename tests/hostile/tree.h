// Hostile install trees: a plain description of an install folder and what
// lies beside it. generate.h draws one from a seed, tree_text.h writes it as
// a short text and reads it back, shrink.h makes it smaller while a run on it
// still fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorth::hostile {

// The marks a file or folder can carry (FILE_ATTRIBUTE_* values).
struct Mark {
    static constexpr unsigned ReadOnly = 0x1;
    static constexpr unsigned Hidden = 0x2;
    static constexpr unsigned System = 0x4;
};

enum class Kind { File, Folder, Link };

struct Entry {
    bool outside = false;  // beside the install, where links point
    Kind kind = Kind::File;
    // The folder below the install root (or below the outside folder) with a
    // backslash before each name ("" for the root itself, "\data\skins"), and
    // the entry's own name, which may hold a backslash where the platform allows.
    std::string folder;
    std::string name;
    std::string bytes;  // a file's content
    unsigned marks = 0;
    std::string target;  // a link's: a name in the outside folder, which may not exist
    bool operator==(const Entry&) const = default;
};

// What the player does on the window before pressing Launch.
struct Choices {
    std::size_t row = 0;
    std::string config;  // picked when the list shows it; empty: nothing picked
    bool dedicated = false;
    bool publicChecked = false;
    bool demoMod = false;
    std::string port = "27992";
    std::string commandLine = "+set console 1";
    bool operator==(const Choices&) const = default;
};

struct Tree {
    std::uint64_t seed = 0;            // the tree's own seed, 0 once changed by hand or by shrinking
    std::vector<std::string> folders;  // the install folder below the test's base, one name each
    std::vector<Entry> entries;
    Choices choices;
    bool operator==(const Tree&) const = default;
};

}  // namespace zorth::hostile
