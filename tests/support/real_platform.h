// The platform of the build the tests run in: POSIX natively, Win32 when the
// suite is cross-built and run under Wine.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace zorth::test {

std::unique_ptr<Platform> MakeRealPlatform();

}  // namespace zorth::test
