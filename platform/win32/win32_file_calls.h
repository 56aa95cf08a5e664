// The Windows file calls the launcher makes, on the system itself.
#pragma once

#include "platform/file_calls.h"

namespace zorth {

// It has no state: every method calls the system directly. LastError must be read right after the
// failing call, before another call changes the thread's last error.
class Win32FileCalls final : public win::FileCalls {
public:
    win::Error LastError() override;
    std::optional<std::string> CurrentDirectory() override;
    std::unique_ptr<win::FileHandle> Create(const std::string& path, win::Access access, unsigned share,
                                            win::Disposition disposition, bool openLink) override;
    bool Delete(const std::string& path) override;
    bool Move(const std::string& from, const std::string& to, bool replace) override;
    std::optional<std::uint32_t> GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::optional<std::vector<win::FoundFile>> Find(const std::string& pattern) override;
    std::optional<std::string> FinalPath(const std::string& path) override;
    std::uint32_t DrivesInUse() override;
    // Blocks the calling thread, letting retries be timed through the interface.
    void Sleep(unsigned milliseconds) override;
};

}  // namespace zorth
