// Planting a hostile tree in a namespace of files, and looking at every
// entry of that namespace before and after a launch.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "tests/hostile/tree.h"

namespace zorth::hostile {

// One entry as a snapshot sees it.
struct Node {
    Kind kind = Kind::File;
    std::string bytes;  // a file's
    unsigned marks = 0;
    // A link's target as a key of the same snapshot when it lies in the
    // namespace, else as the platform wrote it.
    std::string target;
    bool operator==(const Node&) const = default;
};

// Every entry the test can see, by key: the path below the namespace's base,
// a backslash before each name (an entry's own name may hold a backslash).
using Snapshot = std::map<std::string, Node>;

// Where a tree goes: keys below the base. The install folder is
// "\install\<folders...>", the outside folder "\outside".
class Planter {
public:
    virtual ~Planter() = default;
    // Removes everything planted.
    virtual void Clear() = 0;
    // Makes a folder's missing parents as plain folders; a mark this
    // namespace cannot hold is left off (see Marks()).
    virtual void WriteFile(const std::string& folder, const std::string& name, std::string_view bytes,
                           unsigned marks) = 0;
    virtual void MakeFolder(const std::string& folder, const std::string& name, unsigned marks) = 0;
    virtual void MakeLink(const std::string& folder, const std::string& name, const std::string& targetKey) = 0;
    virtual Snapshot Take() = 0;
    // The path the launcher is given for a key (its install root).
    virtual std::string PlatformPath(const std::string& key) = 0;
    // The marks it can plant.
    virtual unsigned Marks() const = 0;
};

inline constexpr std::string_view InstallKey = "\\install";
inline constexpr std::string_view OutsideKey = "\\outside";

// The install root's key for a tree.
std::string InstallRootKey(const Tree& tree);

// Plants the tree (after Clear): the outside entries first, then the install's.
void Plant(const Tree& tree, Planter& planter);

}  // namespace zorth::hostile
