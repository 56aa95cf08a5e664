#include "tests/support/real_platform.h"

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

}  // namespace zorth::test
