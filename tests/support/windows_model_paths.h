// Win32 path rules as the model applies them to every path a call is
// given: `\\?\` paths taken as written; others made full from the current
// folder, their relative parts resolved, trailing dots and blanks trimmed,
// device names turned into devices, MAX_PATH enforced.
#pragma once

#include <string>
#include <vector>

#include "platform/file_calls.h"

namespace zorth::test::model {

struct Path {
    Path() = default;
    Path(win::Error failed) : error(failed) {}  // NOLINT: a failure converts
    win::Error error = win::Error::None;
    std::string root;  // "C:" or "\\server\share", as written
    std::vector<std::string> names;
    std::string device;   // set for \\.\NAME
    bool closed = false;  // written with a closing separator, which GetFullPathNameW keeps
    bool exact = false;   // a planting path: its names are long names, never 8.3 ones
};

// The path as text: `C:\a\b`, `\\server\share\a`, `\\.\NUL`.
std::string Text(const Path& path);
// `text` in its `\\?\` form (`\\?\UNC\server\share\...` for a share).
std::string VerbatimText(const std::string& text);
bool IsDrive(const std::string& text);

struct PathRules {
    std::string current;     // the current folder relative paths start from
    bool windows11 = false;  // which device names are devices
};
// The Win32 path rules, as GetFullPathNameW and every call without `\\?\`
// apply them. `lastIsPattern`: the last name may hold wildcards.
Path Parse(std::string text, const PathRules& rules, bool lastIsPattern = false);
// A full path taken as written, for planting: no trimming, no devices.
Path Plain(const std::string& text);

}  // namespace zorth::test::model
