// A tree as a short text, for failure reports and the fixed cases.
#pragma once

#include <optional>
#include <string>

#include "tests/hostile/tree.h"

namespace zorth::hostile {

// The tree as lines of text that Parse reads back; file contents escaped,
// long runs of one byte shortened to a repeat count.
std::string Describe(const Tree& tree);
std::optional<Tree> Parse(const std::string& text);

}  // namespace zorth::hostile
