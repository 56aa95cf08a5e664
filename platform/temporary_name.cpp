#include "platform/temporary_name.h"

#include <cstdint>
#include <random>

namespace zorth {
namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// In either case: a name copied or renamed in capitals has its tail in them too.
bool IsHexDigit(char c) {
    c = Lower(c);
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string TemporaryName(std::string_view stem) {
    // Straight from the system's random source (rand_s on Windows,
    // /dev/urandom elsewhere): a few names a launch.
    std::random_device random;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string name(stem);
    // A name may hold 255 characters (and on POSIX 255 bytes, never fewer): a
    // file whose own name leaves no room for the tail gets a short stem with
    // the same ending.
    const std::size_t leaf = name.find_last_of("\\/") + 1;
    if (name.size() - leaf + TemporaryTailLength > MaxNameLength && name.size() - leaf >= 4)
        name.replace(leaf, name.size() - leaf - 4, "zorth");
    name += '~';
    auto bits = static_cast<std::uint32_t>(random());
    for (int i = 0; i < 8; ++i, bits >>= 4) name += Digits[bits & 0xF];
    return name;
}

bool IsTemporaryNameOf(std::string_view name, std::string_view stem) {
    if (name.size() != stem.size() + TemporaryTailLength || !SameFileName(name.substr(0, stem.size()), stem))
        return false;
    if (name[stem.size()] != '~') return false;
    for (char c : name.substr(stem.size() + 1))
        if (!IsHexDigit(c)) return false;
    return true;
}

bool SameFileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsLeftoverTemporary(std::string_view name) {
    if (name.size() < TemporaryTailLength + 4) return false;
    const std::string_view stem = name.substr(0, name.size() - TemporaryTailLength);
    const std::string_view ending = stem.substr(stem.size() - 4);
    return (SameFileName(ending, RewriteEnding) || SameFileName(ending, CopyEnding)) && IsTemporaryNameOf(name, stem);
}

}  // namespace zorth
