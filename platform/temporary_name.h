// Names for the launcher's temporary files: the final name, a tilde and
// eight random hex digits, beside the file they will replace. Fresh and
// unpredictable, so nothing can be planted at one beforehand, and made with
// an exclusive create, so nothing that is there is ever written through.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace zorth {

inline constexpr std::size_t TemporaryTailLength = 9;  // "~" and eight hex digits
// What a temporary's name ends in before its tail: a rewrite's output, and
// any other file of the launcher's own beside the file it is to replace.
inline constexpr std::string_view RewriteEnding = ".new";
inline constexpr std::string_view CopyEnding = ".tmp";
inline constexpr std::size_t MaxNameLength = 255;  // of one name in a path

// `stem` followed by a fresh random tail; when the stem's last name is too
// long to take the tail, that name becomes "zorth" and its last four
// characters (".new", ".tmp").
std::string TemporaryName(std::string_view stem);

// Whether `name` is `stem` followed by such a tail, compared as Windows
// compares names: ignoring the case of ASCII letters, the tail's too.
bool IsTemporaryNameOf(std::string_view name, std::string_view stem);

// Names compared as Windows compares file names of ASCII letters: ordinal,
// ignoring case. Every fixed name the launcher compares with is ASCII, and no
// letter outside ASCII upper-cases into one of its letters.
bool SameFileName(std::string_view a, std::string_view b);

// Whether `name` is a temporary the launcher may have left in a folder of the
// install when it was stopped half-way: a name ending in ".new" or ".tmp",
// then the random tail.
bool IsLeftoverTemporary(std::string_view name);

// Creates a new file at a fresh name beside `stem` with `create` (which must
// refuse a name that is taken); tries a few names, since one may be taken.
// Gives the file (empty when none could be made) and its path.
template <class Create>
auto CreateAtFreshName(std::string_view stem, Create create) {
    std::string path;
    decltype(create(path)) file{};
    for (int tries = 0; tries < 8 && !file; ++tries) {
        path = TemporaryName(stem);
        file = create(path);
    }
    return std::make_pair(std::move(file), std::move(path));
}

}  // namespace zorth
