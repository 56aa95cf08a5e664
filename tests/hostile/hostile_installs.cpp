// The launch core on thousands of generated hostile install trees, over each
// platform profile, checked against the invariants. Ends with one line:
// "hostile installs (native): <N> trees, seed <S>, <F> failed".
//
//   hostile_installs [--seed S] [--trees N] [--tree SEED [--rule N]] [--describe SEED]
//
// The seed changes with every run unless given; --tree runs one tree of a
// failing run again and shrinks it while its first failed rule (or the N-th)
// still fails; --describe prints a tree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/hostile/native_run.h"

int main(int argc, char** argv) {
    using namespace zorth::hostile;
    NativeRunOptions options;
    options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    std::uint64_t oneTree = 0, ruleIndex = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--seed") == 0) {
            options.seed = value;
        } else if (std::strcmp(argv[i], "--trees") == 0) {
            options.trees = value;
        } else if (std::strcmp(argv[i], "--tree") == 0) {
            oneTree = value;
        } else if (std::strcmp(argv[i], "--rule") == 0) {
            ruleIndex = value;
        } else if (std::strcmp(argv[i], "--describe") == 0) {
            std::fputs(Describe(Generate(value)).c_str(), stdout);
            return 0;
        } else {
            std::fprintf(stderr, "usage: %s [--seed S] [--trees N] [--tree SEED [--rule N]] [--describe SEED]\n",
                         argv[0]);
            return 2;
        }
    }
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
