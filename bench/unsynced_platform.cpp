#include "bench/unsynced_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace zorth::bench {
namespace {

std::string Native(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

class UnsyncedOutput final : public OutputFile {
public:
    explicit UnsyncedOutput(int fd) : fd_(fd) {}
    ~UnsyncedOutput() override {
        if (fd_ >= 0) close(fd_);
    }
    bool Write(const char* data, std::size_t size) override {
        while (size > 0) {
            ssize_t done = write(fd_, data, size);
            if (done < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += done;
            size -= static_cast<std::size_t>(done);
        }
        return true;
    }
    bool Commit() override {
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<OutputFile> UnsyncedPlatform::CreateForWriting(const std::string& path) {
    int fd = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<UnsyncedOutput>(fd);
}

bool UnsyncedPlatform::Replace(const std::string& from, const std::string& to) {
    return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

}  // namespace zorth::bench
