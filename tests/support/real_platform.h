// The platform of the build the tests run in: POSIX natively, Win32 when the
// suite is cross-built and run under Wine.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace zorth::test {

std::unique_ptr<Platform> MakeRealPlatform();

// Everything left in the file, read in small pieces so a read that loses or
// repeats bytes shows; a failed read is a test failure.
std::string ReadAll(InputFile& file);

}  // namespace zorth::test
