// UAC file virtualization: for a virtualized program (a standard user's, or
// an administrator's under UAC, 32-bit, with no requested execution level)
// the protected folders (Program Files, Program Files (x86), Windows,
// ProgramData) are two layers, the install and the user's VirtualStore
// copy of it, where that program's writes go. Source: "User Account Control
// for Game Developers", UAC Compatibility with Older Games.
#pragma once

#include "tests/support/windows_model_namespace.h"

namespace zorth::test::model {

// Whether a virtualized program's calls on `path` meet the two layers.
bool Protected(const ModelState& state, const Path& path);
// Programs and scripts are never virtualized: writing one there just fails.
bool Executable(const Path& path);
// The VirtualStore's place for the protected path `path`.
Path Virtual(const ModelState& state, const Path& path);

// Where a virtualized program's call on a protected path lands.
struct Layers {
    Path install;
    Path store;
    Found inInstall;
    Found inStore;
    bool Exists() const { return inInstall.entry || inStore.entry; }
    bool InStore() const { return inStore.entry != nullptr; }
    bool ParentExists() const { return inInstall.parent || inStore.parent; }
    win::Error Missing() const { return ParentExists() ? win::Error::FileNotFound : win::Error::PathNotFound; }
};
Layers LayersOf(ModelState& state, const Path& path);
// A new name in the VirtualStore: its folders are made as the install has them.
void PrepareStore(ModelState& state, const Layers& layers);
// Where a rename onto `target` lands: in the VirtualStore for a protected
// path (its folders made when `sourceExists`); false, with the error set,
// when the name is refused there.
bool RedirectTarget(ModelState& state, Path& target, bool replace, bool sourceExists);

}  // namespace zorth::test::model
