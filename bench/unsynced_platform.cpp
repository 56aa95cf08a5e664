#include "bench/unsynced_platform.h"

#include <algorithm>
#include <cstdio>

namespace zorth::bench {
namespace {

// The POSIX platform's file with its commit cut short: closing the file
// without committing it writes nothing more and waits for nothing.
class UnsyncedOutput final : public test::ForwardingOutputFile {
public:
    using test::ForwardingOutputFile::ForwardingOutputFile;
    bool Commit() override {
        Drop();
        return true;
    }
};

}  // namespace

std::unique_ptr<OutputFile> UnsyncedPlatform::CreateForWriting(const std::string& path) {
    auto file = test::ForwardingPlatform::CreateForWriting(path);
    if (!file) return nullptr;
    return std::make_unique<UnsyncedOutput>(std::move(file));
}

// The POSIX platform's replace is this rename followed by a sync of the folder.
bool UnsyncedPlatform::Replace(const std::string& from, const std::string& to) {
    auto native = [](std::string path) {
        std::ranges::replace(path, '\\', '/');
        return path;
    };
    return std::rename(native(from).c_str(), native(to).c_str()) == 0;
}

}  // namespace zorth::bench
