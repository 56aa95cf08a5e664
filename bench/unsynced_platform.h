// The POSIX platform without its waits for the disk: output files are closed
// but not synced, and a replace does not sync the folder. Shows what the
// config rewrite costs apart from making its result survive a crash, on the
// same footing as cp and sed, which do not sync either.
#pragma once

#include "platform/posix/posix_platform.h"
#include "tests/support/forwarding_platform.h"

namespace zorth::bench {

class UnsyncedPlatform final : public test::ForwardingPlatform {
public:
    UnsyncedPlatform() : test::ForwardingPlatform(real_) {}

    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Replace(const std::string& from, const std::string& to) override;
    // Nothing else is started, shown or ended from a benchmark.
    bool StartProgram(const std::string&, const std::string&) override { return false; }
    bool StartScript(const std::string&, const std::string&) override { return false; }
    void End() override {}
    void ShowMessage(const std::string&, MessageIcon, const std::string&) override {}
    bool ShowPage(const std::string&) override { return false; }

private:
    PosixPlatform real_;
};

}  // namespace zorth::bench
