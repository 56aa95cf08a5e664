// The launch core on thousands of generated hostile install trees, over each
// platform profile, checked against the invariants. Prints its seed first and
// ends with one line: "hostile installs (native): <N> trees, seed <S>, <F> failed".
//
//   hostile_installs (--seed S | --fresh-seed) [--trees N]
//   hostile_installs --tree SEED [--rule N]
//   hostile_installs --describe SEED
//
// A run of many trees draws them from the seed given (the test command gives
// the commit's, scripts/hostile-seed.sh) or, with --fresh-seed, from the
// clock; --tree runs one tree of a failing run again and shrinks it while its
// first failed rule (or the N-th) still fails; --describe prints a tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/hostile/generate.h"
#include "tests/hostile/native_run.h"
#include "tests/hostile/shrink.h"
#include "tests/hostile/tree_text.h"

int main(int argc, char** argv) {
    using namespace zorth::hostile;
    NativeRunOptions options;
    std::optional<std::uint64_t> seed;
    std::uint64_t oneTree = 0, ruleIndex = 0;
    auto usage = [&] {
        std::fprintf(stderr,
                     "usage: %s (--seed S | --fresh-seed) [--trees N]\n"
                     "       %s --tree SEED [--rule N]\n"
                     "       %s --describe SEED\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--fresh-seed") {
            seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
            continue;
        }
        if (i + 1 == argc) return usage();
        const std::uint64_t value = std::strtoull(argv[++i], nullptr, 10);
        if (name == "--seed") {
            seed = value;
        } else if (name == "--trees") {
            options.trees = value;
        } else if (name == "--tree") {
            oneTree = value;
        } else if (name == "--rule") {
            ruleIndex = value;
        } else if (name == "--describe") {
            std::fputs(Describe(Generate(value)).c_str(), stdout);
            return 0;
        } else {
            return usage();
        }
    }
    if (!seed && oneTree == 0) return usage();
    options.seed = seed.value_or(oneTree);
    if (seed) std::printf("hostile installs (native): seed %llu\n", static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);
    std::vector<Profile> profiles;
    profiles.push_back(PosixProfile());
    for (auto& profile : ModelProfiles()) profiles.push_back(std::move(profile));
    options.print = [](const std::string& text) { std::fputs((text + "\n").c_str(), stdout); };

    const auto started = std::chrono::steady_clock::now();
    std::size_t failed = 0, trees = options.trees;
    if (oneTree != 0) {
        // The one tree, shrunk when it fails.
        trees = 1;
        for (auto& profile : profiles) {
            const Tree tree = Generate(oneTree, profile.generate);
            std::printf("on %s:\n%s", profile.traits.name.c_str(), Describe(tree).c_str());
            const auto violations = RunNative(tree, profile);
            for (const auto& v : violations) std::printf("  %s: %s\n", profile.traits.name.c_str(), Show(v).c_str());
            if (violations.empty()) continue;
            ++failed;
            const std::string rule = violations[std::min<std::size_t>(ruleIndex, violations.size() - 1)].rule;
            const Tree small = Shrink(tree, [&](const Tree& candidate) {
                for (const auto& v : RunNative(candidate, profile))
                    if (v.rule == rule) return true;
                return false;
            });
            std::printf("shrunk to:\n%s", Describe(small).c_str());
        }
    } else {
        failed = RunMany(profiles, options);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "(%.1f s)\n", seconds);
    std::printf("hostile installs (native): %zu trees, seed %llu, %zu failed\n", trees,
                static_cast<unsigned long long>(options.seed), failed);
    return failed == 0 ? 0 : 1;
}
