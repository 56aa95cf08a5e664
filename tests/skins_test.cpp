/*
 * Tests ApplyCharacterSkins and ClearCharacterSkins on a real install tree. The parameterised
 * cases run once for each roster row 0 to 2, copying that row's three skin files over the generic
 * names or leaving a generic name alone when its source is missing. Clearing removes only the
 * generic names and stays silent when they, or the data folder, are gone. A spy platform checks
 * that each generic name is made ordinary just before it is copied over or deleted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/skins.h"
#include "tests/support/forwarding_platform.h"
#include "tests/support/install_tree.h"
#include "tests/support/real_platform.h"

namespace zorth {
namespace {

using test::InstallTree;

class Skins : public testing::TestWithParam<std::size_t> {
protected:
    InstallTree tree;
    std::unique_ptr<Platform> platform = test::MakeRealPlatform();
};

TEST_P(Skins, ApplyCopiesTheRowsThreeSkinsOverTheGenericNames) {
    tree.MakeStandardLayout();
    // An older generic file from an earlier launch must be overwritten, not kept.
    tree.Write(InstallPaths::GenericHandSkin, "from an earlier launch");
    const auto& character = CharacterRoster::Row(GetParam());
    ApplyCharacterSkins(*platform, tree.Root(), character);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tree.Read(InstallPaths::GenericSkins[i]), tree.Read(character.skins[i])) << i;
}

TEST_P(Skins, AMissingCharacterFileLeavesThatGenericFileAndCopiesTheOthers) {
    tree.MakeStandardLayout();
    const auto& character = CharacterRoster::Row(GetParam());
    tree.Remove(character.skins[1]);
    tree.Remove(character.skins[2]);
    tree.Write(InstallPaths::GenericClawSkin, "earlier");
    ApplyCharacterSkins(*platform, tree.Root(), character);
    // Expects the character file's own path as the copied text, so this relies on the standard
    // layout writing each file's path into it.
    EXPECT_EQ(tree.Read(InstallPaths::GenericHandSkin), std::string(character.skins[0]));
    EXPECT_EQ(tree.Read(InstallPaths::GenericClawSkin), "earlier");
    // The glove file had no earlier copy and its source is gone, so nothing may appear.
    EXPECT_FALSE(tree.Exists(InstallPaths::GenericGloveSkin));
}

// Rows 0, 1 and 2 of the roster.
INSTANTIATE_TEST_SUITE_P(EachCharacter, Skins, testing::Values(0u, 1u, 2u));

TEST(ClearSkins, RemovesWhateverGenericSkinsExistAndIsSilentWithoutThem) {
    InstallTree tree;
    auto platform = test::MakeRealPlatform();
    tree.MakeStandardLayout();
    tree.Write(InstallPaths::GenericHandSkin, "a");
    tree.Write(InstallPaths::GenericGloveSkin, "c");
    ClearCharacterSkins(*platform, tree.Root());
    for (auto skin : InstallPaths::GenericSkins) EXPECT_FALSE(tree.Exists(skin)) << skin;
    // Clearing must not touch the character files themselves.
    for (auto skin : CharacterRoster::Row(0).skins) EXPECT_TRUE(tree.Exists(skin)) << skin;
    // A second clear with no generic files left must still succeed.
    ClearCharacterSkins(*platform, tree.Root());
    tree.Remove("\\data");
    // With the data folder itself gone, clearing must not fail either.
    ClearCharacterSkins(*platform, tree.Root());
}

// Notes the calls that change the generic names, by path below the root.
class MarksSpy final : public test::ForwardingPlatform {
public:
    // Keeps the root so recorded paths can be stripped to their part below it.
    MarksSpy(Platform& inner, std::string root) : test::ForwardingPlatform(inner), root_(std::move(root)) {}
    std::vector<std::string> calls;

    bool MakeOrdinary(const std::string& path) override {
        calls.push_back("MakeOrdinary " + Below(path));
        return Inner().MakeOrdinary(path);
    }
    bool Copy(const std::string& from, const std::string& to) override {
        calls.push_back("Copy " + Below(to));
        return Inner().Copy(from, to);
    }
    bool Delete(const std::string& path) override {
        calls.push_back("Delete " + Below(path));
        return Inner().Delete(path);
    }

private:
    // Assumes every path starts with the root; it drops that many leading characters.
    std::string Below(const std::string& path) const { return path.substr(root_.size()); }
    std::string root_;
};

// Read-only marks (a disc's) are cleared on the three generic names right
// before each is overwritten or deleted, and on no other file.
TEST(SkinMarks, TheGenericNamesAreMadeOrdinaryBeforeEachOverwriteAndDeleteAndNothingElseIs) {
    InstallTree tree;
    tree.MakeStandardLayout();
    auto real = test::MakeRealPlatform();
    MarksSpy spy(*real, tree.Root());
    std::vector<std::string> expected;

    ApplyCharacterSkins(spy, tree.Root(), CharacterRoster::Row(1));
    for (auto skin : InstallPaths::GenericSkins)
        expected.insert(expected.end(), {"MakeOrdinary " + std::string(skin), "Copy " + std::string(skin)});
    ClearCharacterSkins(spy, tree.Root());
    for (auto skin : InstallPaths::GenericSkins)
        expected.insert(expected.end(), {"MakeOrdinary " + std::string(skin), "Delete " + std::string(skin)});
    EXPECT_EQ(spy.calls, expected);
}

}  // namespace
}  // namespace zorth
