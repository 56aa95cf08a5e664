// What a run left behind, judged from the tree alone: every path present
// after it that was there neither before nor among the run's expected
// outputs. It sees a temporary whatever its name and wherever it landed,
// where the launcher's own test of a leftover's name would share the
// launcher's blind spots. It works on lists of paths: an install tree's
// (InstallTree::Paths) or the Windows model's entries.
#pragma once

#include <string>
#include <vector>

namespace zorth::test {

// How two paths are the same: as POSIX compares names, or as Windows does
// (ignoring the case of ASCII letters).
enum class PathCase { Exact, IgnoreAscii };

// The paths of `after` missing from both `before` and `expected`, sorted.
std::vector<std::string> NamesLeftBehind(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                         const std::vector<std::string>& expected = {},
                                         PathCase sameness = PathCase::Exact);

}  // namespace zorth::test
