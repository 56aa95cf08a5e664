// The planting interface on a real POSIX disk, in a fresh folder of its own
// (in memory under /dev/shm when there is room, for speed).
#pragma once

#include <string>

#include "tests/hostile/planting.h"

namespace zorth::hostile {

class DiskPlanter final : public Planter {
public:
    // `parent`: where the base folder is made; empty for /dev/shm, or the
    // temporary folder when /dev/shm is missing or short of room.
    explicit DiskPlanter(std::string parent = {});
    ~DiskPlanter() override;
    DiskPlanter(const DiskPlanter&) = delete;
    DiskPlanter& operator=(const DiskPlanter&) = delete;

    void Clear() override;
    void WriteFile(const std::string& folder, const std::string& name, std::string_view bytes, unsigned marks) override;
    void MakeFolder(const std::string& folder, const std::string& name, unsigned marks) override;
    void MakeLink(const std::string& folder, const std::string& name, const std::string& targetKey) override;
    Snapshot Take() override;
    std::string PlatformPath(const std::string& key) override;
    // Only read-only: a file without write permission. POSIX has no hidden
    // or system mark.
    unsigned Marks() const override { return Mark::ReadOnly; }

    const std::string& Base() const { return base_; }

private:
    std::string Native(const std::string& folder) const;
    void MakeParents(const std::string& folder);

    std::string base_;
};

}  // namespace zorth::hostile
