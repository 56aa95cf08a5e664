// One launch of the core on a hostile tree, as the window makes it: the
// config list read, the player's pick, Launch; then the invariants.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/hostile/generate.h"
#include "tests/hostile/invariants.h"
#include "tests/hostile/planting.h"

namespace zorth::hostile {

// A file system the core runs on: how to plant in it, the platform over
// what was planted, how it treats names and marks, and what names it holds.
struct Profile {
    Traits traits;
    std::unique_ptr<Planter> planter;
    std::function<std::unique_ptr<Platform>()> platform;
    GenerateOptions generate;
};

std::vector<Violation> RunNative(const Tree& tree, Profile& profile);

// The seeds a native run draws from, its fixed cases and its summary line.
struct NativeRunOptions {
    std::uint64_t seed = 0;
    std::size_t trees = 5000;
    std::size_t shrinkLimit = 3;  // failures shrunk and printed in full
    std::function<void(const std::string&)> print;
};

// Runs the fixed cases, then `trees` drawn trees spread over the profiles;
// prints each failure (its seed, its tree, what failed and the shrunk tree)
// and returns the count of failed trees, the fixed cases included.
std::size_t RunMany(std::vector<Profile>& profiles, const NativeRunOptions& options);

// Every fixed case on every profile; the failures as text, one a line.
std::vector<std::string> RunFixedCases(std::vector<Profile>& profiles);

// The POSIX profile over a fresh folder on the disk.
Profile PosixProfile();
// The model of Windows' rules in each of its profiles: NTFS, Program Files
// under UAC virtualization, Wine.
std::vector<Profile> ModelProfiles();

}  // namespace zorth::hostile
