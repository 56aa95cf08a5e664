// Hostile install trees drawn from a seed: the same tree from the same seed
// on every compiler.
#pragma once

#include <cstdint>

#include "tests/hostile/tree.h"

namespace zorth::hostile {

struct GenerateOptions {
    // Only names a Windows folder or file can have: no < > | " : * ? / or
    // backslash, no trailing blank or dot in a folder name.
    bool windowsNames = false;
    // The most UTF-16 units the install folder's names may add to the base
    // (the Wine run keeps the install folder under 260 characters).
    std::size_t rootBudget = 320;
};

Tree Generate(std::uint64_t seed, const GenerateOptions& options = {});

// The seed of the i-th tree of a run.
std::uint64_t TreeSeed(std::uint64_t runSeed, std::uint64_t index);

}  // namespace zorth::hostile
