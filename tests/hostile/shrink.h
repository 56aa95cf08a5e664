// A failing tree made smaller for its report.
#pragma once

#include <functional>

#include "tests/hostile/tree.h"

namespace zorth::hostile {

// Makes the tree smaller (entries dropped, marks and links dropped, names,
// folders and texts shortened, choices made plain) while `stillFails` says
// the smaller one fails too; at most `attempts` tries. Returns the smallest found.
Tree Shrink(const Tree& tree, const std::function<bool(const Tree&)>& stillFails, int attempts = 3000);

}  // namespace zorth::hostile
