// Hostile install trees: a plain description of an install folder and what
// lies beside it, drawn from a seed, written as a short text and read back,
// and made smaller while a run on it still fails.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

struct GenerateOptions {
    // Only names a Windows folder or file can have: no < > | " : * ? / or
    // backslash, no trailing blank or dot in a folder name.
    bool windowsNames = false;
    // The most UTF-16 units the install folder's names may add to the base
    // (the Wine run keeps the install folder under 260 characters).
    std::size_t rootBudget = 320;
};

Tree Generate(std::uint64_t seed, const GenerateOptions& options = {});

// The tree as lines of text that Parse reads back; file contents escaped,
// long runs of one byte shortened to a repeat count.
std::string Describe(const Tree& tree);
std::optional<Tree> Parse(const std::string& text);

// The seed of the i-th tree of a run.
std::uint64_t TreeSeed(std::uint64_t runSeed, std::uint64_t index);

// Makes the tree smaller (entries dropped, marks and links dropped, names,
// folders and texts shortened, choices made plain) while `stillFails` says
// the smaller one fails too; at most `attempts` tries. Returns the smallest found.
Tree Shrink(const Tree& tree, const std::function<bool(const Tree&)>& stillFails, int attempts = 3000);

// Whether Windows (before 11) takes the name for a device: nul, con, prn,
// aux, com1-com9, lpt1-lpt9, with any extension, in any case.
bool IsDeviceName(const std::string& configName);

}  // namespace zorth::hostile
