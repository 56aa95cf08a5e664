// The planting interface over the model of Windows' rules, in one of its
// profiles: the install below C:\Games (Program Files under UAC
// virtualization for that profile), the outside folder in the player's
// Documents. A snapshot shows the install as the game sees it (the
// VirtualStore's copies over the install's files) and every other entry of
// the model under a key of its own.
#pragma once

#include <memory>
#include <string>

#include "tests/hostile/planting.h"
#include "tests/support/windows_model.h"

namespace zorth::hostile {

class ModelPlanter final : public Planter {
public:
    explicit ModelPlanter(test::ModelProfile profile);

    void Clear() override;
    void WriteFile(const std::string& folder, const std::string& name, std::string_view bytes, unsigned marks) override;
    void MakeFolder(const std::string& folder, const std::string& name, unsigned marks) override;
    void MakeLink(const std::string& folder, const std::string& name, const std::string& targetKey) override;
    Snapshot Take() override;
    std::string PlatformPath(const std::string& key) override;
    unsigned Marks() const override { return Mark::ReadOnly | Mark::Hidden | Mark::System; }

    test::WindowsModel& Model() { return *model_; }

private:
    // The key of a model path, and whether it belongs to the install's VirtualStore.
    std::string KeyOf(const std::string& path, bool& stored) const;

    test::ModelProfile profile_;
    std::unique_ptr<test::WindowsModel> model_;
    std::string installBase_;  // where "\install" lies
    std::string outsideBase_;  // where "\outside" lies
};

}  // namespace zorth::hostile
