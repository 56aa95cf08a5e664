/*
 * Finds what a run added beyond what was there before and what it was meant to make, comparing
 * each path by a key.
 */
#include "tests/support/leftover_oracle.h"

#include <algorithm>
#include <set>

namespace zorth::test {

std::vector<std::string> NamesLeftBehind(const std::vector<std::string>& before, const std::vector<std::string>& after,
                                         const std::vector<std::string>& expected, PathCase sameness) {
    // IgnoreAscii lowers only A–Z, so "\DATA\X" matches "\data\x" while letters outside ASCII
    // compare exactly.
    auto key = [sameness](std::string path) {
        if (sameness == PathCase::IgnoreAscii)
            for (char& c : path)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return path;
    };
    std::set<std::string> known;
    for (const auto* list : {&before, &expected})
        for (const auto& path : *list) known.insert(key(path));
    std::vector<std::string> left;
    for (const auto& path : after)
        if (!known.contains(key(path))) left.push_back(path);
    std::sort(left.begin(), left.end());
    return left;
}

}  // namespace zorth::test
