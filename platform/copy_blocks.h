// The one loop every copy the launcher makes goes through: block by block,
// ending at the first failed read or write.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zorth {

// How much of a file is read or written at a time.
inline constexpr std::size_t CopyBlockSize = 256 * 1024;

// Hands what `read` gives (the count read, 0 at the end, nothing on failure)
// to `write` (false on failure) until the end. False when a read or a write
// failed: a cut copy never passes for the whole file.
template <class Read, class Write>
bool CopyBlocks(Read read, Write write) {
    std::string block(CopyBlockSize, '\0');
    for (;;) {
        const std::optional<std::size_t> got = read(block.data(), block.size());
        if (!got) return false;
        if (*got == 0) return true;
        if (!write(block.data(), *got)) return false;
    }
}

}  // namespace zorth
