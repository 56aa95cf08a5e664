/*
 * Picks the build's real platform at compile time by _WIN32, and reads input files through a small
 * fixed buffer.
 */
#include "tests/support/real_platform.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/win32/win32_platform.h"
#else
#include "platform/posix/posix_platform.h"
#endif

namespace zorth::test {

std::unique_ptr<Platform> MakeRealPlatform() {
#ifdef _WIN32
    return std::make_unique<Win32Platform>();
#else
    return std::make_unique<PosixPlatform>();
#endif
}

std::string ReadAll(InputFile& file) {
    std::string text;
    char buffer[7];
    // A read with no value ends the loop as a test failure; a zero count is the end of the file.
    while (auto count = file.Read(buffer, sizeof buffer)) {
        if (*count == 0) return text;
        text.append(buffer, *count);
    }
    ADD_FAILURE() << "read failed";
    return text;
}

}  // namespace zorth::test
