/*
 * Decides where a virtualized program's calls on a path land. Protected picks out paths under the
 * four folders on C: for the ProgramFiles and StandardUser profiles. Virtual maps such a path
 * under the user's VirtualStore, and LayersOf looks the path up in both layers. RedirectTarget
 * builds on these to move a rename's target into the store, calling PrepareStore first to make its
 * folders.
 */
#include "tests/support/windows_model_store.h"

#include <algorithm>

#include "tests/support/windows_model_text.h"

namespace zorth::test::model {

using win::Error;

bool Protected(const ModelState& state, const Path& path) {
    if (!state.Virtualized() || !path.device.empty()) return false;
    // Only drive C: counts, and a root alone is never protected; the top folder compares folded,
    // so "program files" matches.
    if (Fold(path.root) != "C:" || path.names.empty()) return false;
    const std::string top = Fold(path.names.front());
    return top == "PROGRAM FILES (X86)" || top == "PROGRAM FILES" || top == "WINDOWS" || top == "PROGRAMDATA";
}

bool Executable(const Path& path) {
    // Only the text after the last dot counts: "setup.Exe" is executable, while "a.exe.txt" and a
    // name with no dot are not.
    const std::string name = Fold(path.names.back());
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    static const char* const kinds[] = {"EXE", "DLL", "BAT", "CMD", "COM", "SCR", "VBS", "MSI", "SYS", "OCX", "CPL"};
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const char* kind) { return name.substr(dot + 1) == kind; });
}

Path Virtual(const ModelState& state, const Path& path) {
    Path store;
    store.root = "C:";
    // The install's names follow unchanged: "C:\Program Files\G\s.ini" maps to
    // "C:\Users\<user>\AppData\Local\VirtualStore\Program Files\G\s.ini".
    store.names = {"Users", state.options.user, "AppData", "Local", "VirtualStore"};
    store.names.insert(store.names.end(), path.names.begin(), path.names.end());
    return store;
}

Layers LayersOf(ModelState& state, const Path& path) {
    const Path store = Virtual(state, path);
    return {path, store, Locate(state, path), Locate(state, store)};
}

void PrepareStore(ModelState& state, const Layers& layers) {
    std::vector<std::string> names(layers.store.names.begin(), layers.store.names.end() - 1);
    // The offset is where the install's names begin in the store path, past its five leading
    // names: (5 + n - 1) + 1 - n = 5.
    const std::size_t offset = names.size() + 1 - layers.install.names.size();
    // Each folder takes the case the install stores it with.
    const auto root = state.roots.find(Fold(layers.install.root));
    const NameEntry* folder = root == state.roots.end() ? nullptr : root->second.get();
    // The walk stops at the first install folder that is missing, and from there on the names keep
    // the case they were given.
    for (std::size_t i = 0; folder && i + 1 < layers.install.names.size(); ++i) {
        const auto child = folder->node->children.find(Fold(layers.install.names[i]));
        folder = child == folder->node->children.end() ? nullptr : child->second.get();
        if (folder) names[offset + i] = folder->name;
    }
    MakeFolders(state, layers.store.root, names);
}

bool RedirectTarget(ModelState& state, Path& target, bool replace, bool sourceExists) {
    if (!Protected(state, target)) return true;
    // The checks run in this order: executables are refused first; a name found only in the
    // install is refused; a parent missing from both layers gives PathNotFound; folders are made
    // only for a new store name. The target then becomes the store path even when it exists there.
    if (Executable(target)) return state.Fail(Error::AccessDenied);
    const Layers layers = LayersOf(state, target);
    if (!layers.InStore() && layers.inInstall.entry) {
        return state.Fail(replace ? Error::AccessDenied : Error::AlreadyExists);
    }
    if (!layers.ParentExists()) return state.Fail(Error::PathNotFound);
    if (!layers.InStore() && sourceExists) PrepareStore(state, layers);
    target = layers.store;
    return true;
}

}  // namespace zorth::test::model
