#include "tests/hostile/planting.h"

#include <stdexcept>

namespace zorth::hostile {

std::string InstallRootKey(const Tree& tree) {
    std::string key(InstallKey);
    for (const auto& folder : tree.folders) key += "\\" + folder;
    return key;
}

void Plant(const Tree& tree, Planter& planter) {
    planter.Clear();
    const std::string root = InstallRootKey(tree);
    planter.MakeFolder("", std::string(OutsideKey.substr(1)), 0);
    planter.MakeFolder(root.substr(0, root.rfind('\\')), root.substr(root.rfind('\\') + 1), 0);
    // Folders before what goes in them; links last, once their targets are there.
    // A name the namespace cannot hold twice (two names differing in case
    // where case does not count) is planted once: the snapshot taken
    // afterwards is what the checks go by.
    for (int pass = 0; pass < 3; ++pass)
        for (const Entry& e : tree.entries) {
            const std::string folder = (e.outside ? std::string(OutsideKey) : root) + e.folder;
            try {
                if (pass == 0 && e.kind == Kind::Folder) planter.MakeFolder(folder, e.name, e.marks);
                if (pass == 1 && e.kind == Kind::File) planter.WriteFile(folder, e.name, e.bytes, e.marks);
                if (pass == 2 && e.kind == Kind::Link)
                    planter.MakeLink(folder, e.name, std::string(OutsideKey) + "\\" + e.target);
            } catch (const std::runtime_error&) {
            }
        }
}

}  // namespace zorth::hostile
