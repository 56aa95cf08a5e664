// Whole launches on the model of Windows' rules while the disk fails under
// them: the k-th read, write, flush or close of any file fails, the disk
// fills at every byte count, or the power goes at any moment. Whatever
// happens, every file the game reads is whole: its old text or its new one,
// and nothing the launch made is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/config_rewrite.h"
#include "core/launch.h"
#include "tests/support/characters.h"
#include "tests/support/leftover_oracle.h"
#include "tests/support/model_platform.h"
#include "tests/support/rewritten_text.h"
#include "tests/support/window_start.h"

namespace zorth {
namespace {

using test::ModelCall;
using test::ModelPlatform;
using test::ModelProfile;
using test::WindowsModel;

const std::string OldConfig = "bind x jump\r\n// " + std::string(300, 'c') + "\r\n" + test::S0 + "\r\n";
const std::string NewConfig = RewriteConfigText(OldConfig, 1);

// An earlier launch's outputs and the player's config, on any profile.
struct FailingInstall {
    explicit FailingInstall(ModelProfile profile)
        : model(profile),
          root(profile == ModelProfile::ProgramFiles ? R"(C:\Program Files (x86)\Velt)" : R"(C:\Games\Velt)") {
        for (const auto& character : CharacterRoster::Rows)
            for (auto skin : character.skins) model.WriteFile(Path(skin), std::string(skin) + std::string(200, 's'));
        model.WriteFile(Path(InstallPaths::ClientProgram), "game");
        model.WriteFile(Path("\\data\\dm.cfg"), OldConfig);
        model.WriteFile(Users("\\data\\current.cfg"), OldConfig);
        for (auto skin : InstallPaths::GenericSkins) model.WriteFile(Users(skin), "earlier skin");
        model.SetCurrentDirectory(root);
        settings.installRoot = root;
        settings.configName = "dm.cfg";
        test::ChooseCharacter(settings, 1);
    }
    std::string Path(std::string_view relative) const { return root + std::string(relative); }
    std::string Users(std::string_view relative) const {
        return model.VirtualStorePath(Path(relative)).value_or(Path(relative));
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& entry : model.Entries())
            if (entry.kind != test::ModelEntry::Kind::Folder) paths.push_back(entry.path);
        return paths;
    }

    WindowsModel model;
    std::string root;
    LaunchSettings settings = test::WindowStartSettings();
};

// What the game reads of each file it uses: whole, old or new (or none,
// for current.cfg, which goes rather than hold another config's text).
void ExpectEveryFileWhole(const FailingInstall& install,
                          const std::function<std::optional<std::string>(const std::string&)>& read) {
    const auto config = read(install.Path("\\data\\dm.cfg"));
    EXPECT_TRUE(config == OldConfig || config == NewConfig) << "dm.cfg: " << config.value_or("(none)");
    const auto published = read(install.Path("\\data\\current.cfg"));
    EXPECT_TRUE(!published || *published == OldConfig || *published == NewConfig)
        << "current.cfg: " << published.value_or("(none)");
    for (std::size_t i = 0; i < 3; ++i) {
        const auto skin = read(install.Path(InstallPaths::GenericSkins[i]));
        const std::string chosen = std::string(CharacterRoster::Row(1).skins[i]) + std::string(200, 's');
        EXPECT_TRUE(!skin || *skin == "earlier skin" || *skin == chosen)
            << InstallPaths::GenericSkins[i] << ": " << skin.value_or("(none)");
    }
}

void ExpectNothingLeftBehind(const FailingInstall& install, const std::vector<std::string>& before) {
    const std::vector<std::string> outputs = {install.Users(InstallPaths::ModPakParked),
                                              install.Users("\\data\\dm.cfg")};
    EXPECT_EQ(test::NamesLeftBehind(before, install.Paths(), outputs, test::PathCase::IgnoreAscii),
              std::vector<std::string>{});
}

class WindowsFaults : public testing::TestWithParam<ModelProfile> {};

// The k-th read, write, flush or close of a launch fails, for every k.
TEST_P(WindowsFaults, AFailedReadWriteFlushOrCloseLeavesEveryFileWhole) {
    for (const ModelCall call : {ModelCall::Read, ModelCall::Write, ModelCall::Flush, ModelCall::Close}) {
        std::uint64_t k = 1;
        for (;; ++k) {
            FailingInstall install(GetParam());
            install.model.FailAt(call, k);
            const auto before = install.Paths();
            ModelPlatform platform(install.model);
            Launch(platform, install.settings);
            if (install.model.Calls(call) < k) break;  // the launch made fewer such calls
            SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(call)) + ", number " + std::to_string(k));
            ExpectEveryFileWhole(install, [&](const std::string& path) { return install.model.GameRead(path); });
            ExpectNothingLeftBehind(install, before);
        }
        EXPECT_GT(k, 1u) << "no call of kind " << static_cast<int>(call);
    }
}

// The disk fills after every count of bytes a launch writes, up to room
// for all of it.
TEST_P(WindowsFaults, AFullDiskLeavesEveryFileWhole) {
    constexpr std::uint64_t enough = 2500;
    for (std::uint64_t room = 0; room <= enough; room += room < 40 ? 1 : 37) {
        SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
        FailingInstall install(GetParam());
        install.model.SetFreeBytes(room);
        const auto before = install.Paths();
        ModelPlatform platform(install.model);
        EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
        ExpectEveryFileWhole(install, [&](const std::string& path) { return install.model.GameRead(path); });
        ExpectNothingLeftBehind(install, before);
        if (room + 37 > enough) {
            EXPECT_EQ(install.model.GameRead(install.Path("\\data\\current.cfg")), NewConfig);
        }
    }
}

// The power goes before any call of a launch: what is on the disk then is
// what the game reads afterwards. A file put in place before its bytes were
// flushed would be empty.
TEST_P(WindowsFaults, APowerCutAtAnyMomentLeavesEveryFileWhole) {
    FailingInstall install(GetParam());
    int checks = 0;
    install.model.BeforeEachCall([&] {
        ++checks;
        ExpectEveryFileWhole(install,
                             [&](const std::string& path) { return install.model.GameReadAfterPowerCut(path); });
    });
    ModelPlatform platform(install.model);
    EXPECT_EQ(Launch(platform, install.settings), LaunchOutcome::Ended);
    install.model.BeforeEachCall(nullptr);
    ExpectEveryFileWhole(install, [&](const std::string& path) { return install.model.GameReadAfterPowerCut(path); });
    EXPECT_EQ(install.model.GameReadAfterPowerCut(install.Path("\\data\\current.cfg")), NewConfig);
    EXPECT_GT(checks, 10);
}

INSTANTIATE_TEST_SUITE_P(Profiles, WindowsFaults,
                         testing::Values(ModelProfile::Ntfs, ModelProfile::StandardUser, ModelProfile::ProgramFiles,
                                         ModelProfile::Wine),
                         [](const auto& info) {
                             switch (info.param) {
                                 case ModelProfile::Ntfs:
                                     return std::string("Ntfs");
                                 case ModelProfile::StandardUser:
                                     return std::string("StandardUser");
                                 case ModelProfile::ProgramFiles:
                                     return std::string("ProgramFiles");
                                 case ModelProfile::Wine:
                                     return std::string("Wine");
                             }
                             return std::string("?");
                         });

}  // namespace
}  // namespace zorth
