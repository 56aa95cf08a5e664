// What the launcher relies on from the platform, as one table run in several
// worlds: the build's real platform (natively on POSIX, and cross-built under
// Wine on Win32), and the Win32 file logic over the Windows model (in both
// builds). Where Wine and the model's Wine profile run the same case, the
// model cannot drift from what Wine does. A world that cannot set up a case
// (no sharing modes on POSIX, no hard links in the model) skips it, saying
// why. What only one system has is in its own test file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/file_world.h"
#include "tests/support/real_platform.h"

namespace zorth {
namespace {

using test::FileWorld;
using test::LinkKind;
using test::Need;
using test::ReadAll;
using win::Attribute;
using Names = std::vector<std::string>;

// As files copied from a disc, and more: read-only, hidden and system.
constexpr std::uint32_t DiscMarks = Attribute::ReadOnly | Attribute::Hidden | Attribute::System;

bool WriteFile(Platform& platform, const std::string& path, std::string_view text) {
    auto out = platform.CreateForWriting(path);
    return out && out->Write(text.data(), text.size()) && out->Commit();
}

void RenameRefusesAnExistingTargetWhileReplaceTakesItsPlace(FileWorld& w) {
    Platform& platform = w.Files();
    w.Plant("\\dm.cfg.new", "new");
    w.Plant("\\dm.cfg", "old text, longer");
    EXPECT_FALSE(platform.Rename(w.Path("\\dm.cfg.new"), w.Path("\\dm.cfg")));
    EXPECT_EQ(w.Read("\\dm.cfg.new"), "new");
    EXPECT_EQ(w.Read("\\dm.cfg"), "old text, longer");
    EXPECT_FALSE(platform.Rename(w.Path("\\missing"), w.Path("\\other")));

    EXPECT_TRUE(platform.Replace(w.Path("\\dm.cfg.new"), w.Path("\\dm.cfg")));
    EXPECT_FALSE(w.Exists("\\dm.cfg.new"));
    EXPECT_EQ(w.Read("\\dm.cfg"), "new");

    EXPECT_TRUE(platform.Rename(w.Path("\\dm.cfg"), w.Path("\\current.cfg")));
    EXPECT_EQ(w.Read("\\current.cfg"), "new");
    EXPECT_FALSE(w.Exists("\\dm.cfg"));
}

void CopyReplacesTheDestinationAndFailsWithoutASource(FileWorld& w) {
    Platform& platform = w.Files();
    w.Plant("\\src", "new");
    w.Plant("\\dst", "older and longer");
    EXPECT_TRUE(platform.Copy(w.Path("\\src"), w.Path("\\dst")));
    EXPECT_EQ(w.Read("\\dst"), "new");
    EXPECT_FALSE(platform.Copy(w.Path("\\missing"), w.Path("\\dst")));
    EXPECT_EQ(w.Read("\\dst"), "new");
    EXPECT_FALSE(platform.Delete(w.Path("\\missing")));
    EXPECT_EQ(w.Names(""), (Names{"dst", "src"}));
}

// A new file never takes the place of what is there, and leaves it whole.
void CreateForWritingRefusesATakenName(FileWorld& w) {
    w.Plant("\\data\\dm.cfg.new", "another run's");
    EXPECT_FALSE(WriteFile(w.Files(), w.Path("\\data\\dm.cfg.new"), "new"));
    EXPECT_EQ(w.Read("\\data\\dm.cfg.new"), "another run's");
    EXPECT_TRUE(WriteFile(w.Files(), w.Path("\\data\\current.cfg.tmp"), "new"));
    EXPECT_EQ(w.Read("\\data\\current.cfg.tmp"), "new");
    EXPECT_EQ(w.Names("\\data"), (Names{"current.cfg.tmp", "dm.cfg.new"}));
}

// A link planted at a name the launcher writes (a temporary name, a generic
// skin): a new file is never made there, a copy replaces the link itself
// with an ordinary file, and what the link points to is left alone.
void WritingAtALink(FileWorld& w, LinkKind kind, bool copy) {
    w.Plant("\\source", "new");
    ASSERT_TRUE(w.Mark("\\source", DiscMarks));
    w.Plant("\\outside.txt", "the player's file");
    w.MakeFolder("\\data");
    ASSERT_TRUE(w.Link(kind, "\\data\\current.cfg.tmp", "\\outside.txt"));
    const std::string at = w.Path("\\data\\current.cfg.tmp");
    EXPECT_EQ(copy ? w.Files().Copy(w.Path("\\source"), at) : WriteFile(w.Files(), at, "new"), copy);
    EXPECT_EQ(w.Read("\\outside.txt"), "the player's file");
    EXPECT_TRUE(w.IsOrdinary("\\outside.txt"));
    if (copy) {
        EXPECT_EQ(w.Read("\\data\\current.cfg.tmp"), "new");
        EXPECT_TRUE(w.IsOrdinary("\\data\\current.cfg.tmp"));
    }
    EXPECT_EQ(w.Names("\\data"), Names{"current.cfg.tmp"});
    ASSERT_TRUE(w.Mark("\\source", 0));  // or the tree cannot be removed
}

// Removing a name that holds a link removes the link, never what it points to.
void DeletingALink(FileWorld& w, LinkKind kind) {
    w.Plant("\\outside.txt", "the player's file");
    w.MakeFolder("\\data");
    ASSERT_TRUE(w.Link(kind, "\\data\\m_handh.tga", "\\outside.txt"));
    EXPECT_TRUE(w.Files().Delete(w.Path("\\data\\m_handh.tga")));
    EXPECT_FALSE(w.Exists("\\data\\m_handh.tga"));
    EXPECT_EQ(w.Read("\\outside.txt"), "the player's file");
    EXPECT_EQ(w.Names("\\data"), Names{});
}

// Making a link's name ordinary never clears the marks of what it points to
// (the player's own read-only file stays read-only).
void MakingALinkOrdinary(FileWorld& w) {
    w.Plant("\\outside.txt", "the player's file");
    ASSERT_TRUE(w.Mark("\\outside.txt", DiscMarks));
    w.MakeFolder("\\data");
    ASSERT_TRUE(w.Link(LinkKind::Symbolic, "\\data\\hand.png", "\\outside.txt"));
    EXPECT_TRUE(w.Files().MakeOrdinary(w.Path("\\data\\hand.png")));
    EXPECT_EQ(w.Read("\\data\\hand.png"), "the player's file");
    EXPECT_EQ(w.Read("\\outside.txt"), "the player's file");
    EXPECT_FALSE(w.IsOrdinary("\\outside.txt"));
    EXPECT_EQ(w.Names("\\data"), Names{"hand.png"});
    ASSERT_TRUE(w.Mark("\\outside.txt", 0));
}

// A name that stands for a device (NUL, COM1) is never read or written as
// the device: reading it as empty would publish an empty config, and a port
// can block. Refused, or (where the system does not map the name) the file
// that is really on the disk.
void NamesOfDevicesAreNeverOpenedAsTheDevice(FileWorld& w) {
    Platform& platform = w.Files();
    w.MakeFolder("\\data");
    for (const char* name : {"\\data\\nul.cfg", "\\data\\com1.cfg"}) {
        w.PlantDeviceName(name);
        auto in = platform.OpenForReading(w.Path(name));
        if (in) {
            EXPECT_EQ(ReadAll(*in), "on the disk") << name;
        }
        in.reset();
        w.Plant("\\data\\dm.cfg", "set character \"1\"\r\n");
        EXPECT_FALSE(platform.Copy(w.Path(name), w.Path("\\data\\dm.cfg")) && w.Read("\\data\\dm.cfg") == "") << name;
        w.RemoveDeviceName(name);
    }
    for (const char* name : {"\\data\\nul.cfg.new", "\\data\\com1.cfg.tmp"}) {
        w.PlantDeviceName(name);
        if (WriteFile(platform, w.Path(name), "written")) {
            EXPECT_EQ(w.ReadOnDisk(name), "written") << name;
        }
        w.RemoveDeviceName(name);
    }
}

// Copied from a disc, files are read-only (on Windows also hidden or system
// at times); the launcher's own generic skins are made ordinary before they
// are overwritten or deleted, and a copy never carries those marks.
void ReadOnlyFilesMadeOrdinaryCanBeOverwrittenAndDeleted(FileWorld& w) {
    Platform& platform = w.Files();
    const auto path = [&](std::string_view relative) { return w.Path(relative); };
    w.Plant("\\data\\skins\\arlen_hand.png", "arlen");
    w.Plant("\\data\\skins\\kell_hand.png", "kell");
    ASSERT_TRUE(w.Mark("\\data\\skins\\arlen_hand.png", DiscMarks));
    ASSERT_TRUE(w.Mark("\\data\\skins\\kell_hand.png", DiscMarks));

    ASSERT_TRUE(platform.Copy(path("\\data\\skins\\arlen_hand.png"), path("\\data\\hand.png")));
    EXPECT_TRUE(w.IsOrdinary("\\data\\hand.png"));
    ASSERT_TRUE(w.Mark("\\data\\hand.png", DiscMarks));  // as a copy made by another program would be
    EXPECT_TRUE(platform.MakeOrdinary(path("\\data\\hand.png")));
    EXPECT_TRUE(w.IsOrdinary("\\data\\hand.png"));
    EXPECT_TRUE(platform.Copy(path("\\data\\skins\\kell_hand.png"), path("\\data\\hand.png")));
    EXPECT_EQ(w.Read("\\data\\hand.png"), "kell");

    ASSERT_TRUE(w.Mark("\\data\\hand.png", DiscMarks));
    EXPECT_TRUE(platform.MakeOrdinary(path("\\data\\hand.png")));
    EXPECT_TRUE(platform.Delete(path("\\data\\hand.png")));
    EXPECT_FALSE(w.Exists("\\data\\hand.png"));
    EXPECT_FALSE(platform.MakeOrdinary(path("\\data\\hand.png")));
    EXPECT_EQ(w.Names("\\data"), Names{"skins"});

    // Nothing else loses its marks: the character files stay read-only.
    EXPECT_FALSE(w.IsOrdinary("\\data\\skins\\arlen_hand.png"));
    for (auto skin : {"\\data\\skins\\arlen_hand.png", "\\data\\skins\\kell_hand.png"})
        ASSERT_TRUE(platform.MakeOrdinary(path(skin)));  // or the tree cannot be removed
}

// Another program (a scanner, the game) holds the config open sharing read
// and write but not delete: it cannot be replaced, renamed, deleted or
// copied over, it keeps its text, and nothing of the launcher's is left.
// Wine measured: replace access denied, delete and rename sharing violation.
void AHeldFileRefusesReplaceRenameAndDelete(FileWorld& w) {
    Platform& platform = w.Files();
    w.Plant("\\data\\current.cfg", "old");
    w.Plant("\\data\\current.cfg.tmp", "new");
    {
        const auto hold = w.Hold("\\data\\current.cfg", win::Share::Read | win::Share::Write);
        ASSERT_TRUE(hold);
        EXPECT_FALSE(platform.Replace(w.Path("\\data\\current.cfg.tmp"), w.Path("\\data\\current.cfg")));
        EXPECT_FALSE(platform.Rename(w.Path("\\data\\current.cfg"), w.Path("\\data\\other.cfg")));
        EXPECT_FALSE(platform.Delete(w.Path("\\data\\current.cfg")));
        EXPECT_FALSE(platform.Copy(w.Path("\\data\\current.cfg.tmp"), w.Path("\\data\\current.cfg")));
        EXPECT_EQ(w.Read("\\data\\current.cfg"), "old");
        EXPECT_EQ(w.Read("\\data\\current.cfg.tmp"), "new");
        EXPECT_EQ(w.Names("\\data"), (Names{"current.cfg", "current.cfg.tmp"}));
    }
    EXPECT_TRUE(platform.Replace(w.Path("\\data\\current.cfg.tmp"), w.Path("\\data\\current.cfg")));
    EXPECT_EQ(w.Read("\\data\\current.cfg"), "new");
}

// Only normal files are listed: hidden (and system) files and folders are
// left out, even where their names match.
void ListingLeavesOutHiddenFilesAndFolders(FileWorld& w) {
    w.Plant("\\data\\dm.cfg", "shown");
    const std::string hidden = "\\data\\" + w.HiddenName("hidden.cfg");
    w.Plant(hidden, "hidden");
    ASSERT_TRUE(w.Mark(hidden, Attribute::Hidden));
    w.MakeFolder("\\data\\old.cfg");
    Names expected = {"dm.cfg"};
    if (!w.Lacks(Need::HiddenAndSystem)) {
        w.Plant("\\data\\system.cfg", "system");
        ASSERT_TRUE(w.Mark("\\data\\system.cfg", Attribute::System));
    }
    auto listed = w.Files().ListFiles(w.Path("\\data\\*.cfg"));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// An install folder far beyond the old 260-character limit: every file
// operation of a launch still works there.
void EveryFileOperationWorksBeyond260Characters(FileWorld& w) {
    ASSERT_GT(w.Root().size() + std::string_view("\\data\\dm.cfg.new").size(), 280u);
    Platform& platform = w.Files();
    const auto path = [&](std::string_view relative) { return w.Path(relative); };
    w.Plant("\\data\\dm.cfg", "old");
    w.Plant("\\data\\skins\\arlen_hand.png", "arlen");
    w.Plant("\\data\\pak5.pak", "pak");

    EXPECT_EQ(platform.ListFiles(path("\\data\\*.cfg")), Names{"dm.cfg"});
    auto in = platform.OpenForReading(path("\\data\\dm.cfg"));
    ASSERT_TRUE(in);
    EXPECT_EQ(ReadAll(*in), "old");
    in.reset();
    EXPECT_TRUE(WriteFile(platform, path("\\data\\dm.cfg.new"), "new"));
    EXPECT_TRUE(platform.Replace(path("\\data\\dm.cfg.new"), path("\\data\\dm.cfg")));
    EXPECT_EQ(w.Read("\\data\\dm.cfg"), "new");
    EXPECT_TRUE(WriteFile(platform, path("\\data\\current.cfg.tmp"), "new"));
    EXPECT_TRUE(platform.Replace(path("\\data\\current.cfg.tmp"), path("\\data\\current.cfg")));
    EXPECT_EQ(w.Read("\\data\\current.cfg"), "new");
    EXPECT_TRUE(platform.Rename(path("\\data\\pak5.pak"), path("\\data\\unused_pak5.pak")));
    EXPECT_TRUE(w.Exists("\\data\\unused_pak5.pak"));
    EXPECT_TRUE(platform.MakeOrdinary(path("\\data\\skins\\arlen_hand.png")));
    EXPECT_TRUE(platform.Copy(path("\\data\\skins\\arlen_hand.png"), path("\\data\\hand.png")));
    EXPECT_EQ(w.Read("\\data\\hand.png"), "arlen");
    EXPECT_TRUE(platform.Delete(path("\\data\\hand.png")));
    EXPECT_FALSE(w.Exists("\\data\\hand.png"));
}

// The calls beneath the platform, as docs/WINE.md measured them under Wine
// and the model's Wine profile says: the platform's own link safety would
// hide a model that drifted from them.
void WineCallsActThroughALink(FileWorld& w) {
    win::FileCalls& calls = *w.Calls();
    w.Plant("\\outside.txt", "the player's file");
    w.Plant("\\source", "new");
    w.MakeFolder("\\data");
    ASSERT_TRUE(w.Link(LinkKind::Symbolic, "\\data\\marked", "\\outside.txt"));
    const auto attributes = calls.GetAttributes(w.Verbatim("\\data\\marked"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(*attributes & Attribute::ReparsePoint, 0u) << "a link shows as a plain file";
    EXPECT_TRUE(calls.SetAttributes(w.Verbatim("\\data\\marked"), Attribute::ReadOnly));
    EXPECT_FALSE(w.IsOrdinary("\\outside.txt")) << "marks reach the file pointed to";
    ASSERT_TRUE(w.Mark("\\outside.txt", 0));

    ASSERT_TRUE(w.Link(LinkKind::Symbolic, "\\data\\replaced", "\\outside.txt"));
    EXPECT_TRUE(calls.Move(w.Verbatim("\\source"), w.Verbatim("\\data\\replaced"), true));
    EXPECT_EQ(w.Read("\\data\\replaced"), "new") << "a replace takes the link's place";
    EXPECT_EQ(w.Read("\\outside.txt"), "the player's file");

    ASSERT_TRUE(w.Link(LinkKind::Symbolic, "\\data\\deleted", "\\outside.txt"));
    EXPECT_TRUE(calls.Delete(w.Verbatim("\\data\\deleted")));
    EXPECT_EQ(w.Read("\\outside.txt"), std::nullopt) << "a delete removes the file pointed to";
    Names found;
    for (const auto& file : calls.Find(w.Verbatim("\\data\\*")).value_or(std::vector<win::FoundFile>{}))
        found.push_back(file.name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{".", "..", "replaced"})) << "a dangling link is not listed, yet it is there:";
    EXPECT_FALSE(calls.GetAttributes(w.Verbatim("\\data\\deleted")));
    EXPECT_FALSE(calls.Create(w.Verbatim("\\data\\deleted"), win::Access::Write, win::Share::Read,
                              win::Disposition::CreateNew, true));
    EXPECT_EQ(calls.LastError(), win::Error::FileExists) << "a dangling link takes its name";
}

void WineReplacesAReadOnlyTarget(FileWorld& w) {
    w.Plant("\\dm.cfg.new", "new");
    w.Plant("\\dm.cfg", "old");
    ASSERT_TRUE(w.Mark("\\dm.cfg", Attribute::ReadOnly));
    EXPECT_TRUE(w.Calls()->Move(w.Verbatim("\\dm.cfg.new"), w.Verbatim("\\dm.cfg"), true));
    EXPECT_EQ(w.Read("\\dm.cfg"), "new");
    ASSERT_TRUE(w.Mark("\\dm.cfg", 0));
}

// Held sharing read and write, not delete: replace is denied, delete and
// rename meet a sharing violation (the platform retries only the latter as
// passing).
void HeldFileErrors(FileWorld& w) {
    win::FileCalls& calls = *w.Calls();
    w.Plant("\\current.cfg", "old");
    w.Plant("\\current.cfg.tmp", "new");
    const auto hold = w.Hold("\\current.cfg", win::Share::Read | win::Share::Write);
    ASSERT_TRUE(hold);
    EXPECT_FALSE(calls.Move(w.Verbatim("\\current.cfg.tmp"), w.Verbatim("\\current.cfg"), true));
    EXPECT_EQ(calls.LastError(), win::Error::AccessDenied);
    EXPECT_FALSE(calls.Delete(w.Verbatim("\\current.cfg")));
    EXPECT_EQ(calls.LastError(), win::Error::SharingViolation);
    EXPECT_FALSE(calls.Move(w.Verbatim("\\current.cfg"), w.Verbatim("\\other.cfg"), false));
    EXPECT_EQ(calls.LastError(), win::Error::SharingViolation);
    EXPECT_EQ(w.Read("\\current.cfg"), "old");
}

struct Case {
    const char* name;
    std::vector<Need> needs;
    std::function<void(FileWorld&)> run;
    std::string leaf = "Velt";
};

const Case kCases[] = {
    {"RenameRefusesAnExistingTargetWhileReplaceTakesItsPlace",
     {},
     RenameRefusesAnExistingTargetWhileReplaceTakesItsPlace},
    {"CopyReplacesTheDestinationAndFailsWithoutASource", {}, CopyReplacesTheDestinationAndFailsWithoutASource},
    {"CreateForWritingRefusesATakenName", {}, CreateForWritingRefusesATakenName},
    {"NewFileAtAHardLink", {Need::HardLink}, [](FileWorld& w) { WritingAtALink(w, LinkKind::Hard, false); }},
    {"NewFileAtASymbolicLink",
     {Need::SymbolicLink},
     [](FileWorld& w) { WritingAtALink(w, LinkKind::Symbolic, false); }},
    {"CopyOverAHardLink", {Need::HardLink}, [](FileWorld& w) { WritingAtALink(w, LinkKind::Hard, true); }},
    {"CopyOverASymbolicLink", {Need::SymbolicLink}, [](FileWorld& w) { WritingAtALink(w, LinkKind::Symbolic, true); }},
    {"DeletingAHardLinkLeavesWhatItPointsTo", {Need::HardLink}, [](FileWorld& w) { DeletingALink(w, LinkKind::Hard); }},
    {"DeletingASymbolicLinkLeavesWhatItPointsTo",
     {Need::SymbolicLink},
     [](FileWorld& w) { DeletingALink(w, LinkKind::Symbolic); }},
    {"MakingALinkOrdinaryLeavesWhatItPointsTo", {Need::SymbolicLink}, MakingALinkOrdinary},
    {"NamesOfDevicesAreNeverOpenedAsTheDevice", {}, NamesOfDevicesAreNeverOpenedAsTheDevice},
    {"ReadOnlyFilesMadeOrdinaryCanBeOverwrittenAndDeleted", {}, ReadOnlyFilesMadeOrdinaryCanBeOverwrittenAndDeleted},
    {"AHeldFileRefusesReplaceRenameAndDelete", {Need::SharingModes}, AHeldFileRefusesReplaceRenameAndDelete},
    {"ListingLeavesOutHiddenFilesAndFolders", {}, ListingLeavesOutHiddenFilesAndFolders},
    {"EveryFileOperationWorksBeyond260Characters",
     {},
     EveryFileOperationWorksBeyond260Characters,
     std::string(250, 'v')},
    {"WineCallsActThroughALink", {Need::WineRules, Need::SymbolicLink}, WineCallsActThroughALink},
    {"WineReplacesAReadOnlyTarget", {Need::WineRules}, WineReplacesAReadOnlyTarget},
    {"HeldFileErrors", {Need::WindowsCalls, Need::SharingModes}, HeldFileErrors},
};

enum class World { Real, ModelWine, ModelNtfs, ModelStandardUser };

std::unique_ptr<FileWorld> Make(World world, std::string_view leaf) {
    switch (world) {
        case World::Real:
            return test::MakeRealWorld(leaf);
        case World::ModelWine:
            return test::MakeModelWorld(test::ModelProfile::Wine, leaf);
        case World::ModelStandardUser:
            return test::MakeModelWorld(test::ModelProfile::StandardUser, leaf);
        case World::ModelNtfs:
            break;
    }
    return test::MakeModelWorld(test::ModelProfile::Ntfs, leaf);
}

const char* WorldName(World world) {
#ifdef _WIN32
    constexpr const char* real = "Win32";
#else
    constexpr const char* real = "Posix";
#endif
    switch (world) {
        case World::Real:
            return real;
        case World::ModelWine:
            return "ModelWine";
        case World::ModelStandardUser:
            return "ModelStandardUser";
        case World::ModelNtfs:
            break;
    }
    return "ModelNtfs";
}

class PlatformContract : public ::testing::TestWithParam<std::tuple<World, int>> {};

TEST_P(PlatformContract, Holds) {
    const auto [kind, index] = GetParam();
    const Case& c = kCases[index];
    auto world = Make(kind, c.leaf);
    for (Need need : c.needs) {
        if (auto lack = world->Lacks(need)) GTEST_SKIP() << WorldName(kind) << " cannot set this up: " << *lack;
    }
    c.run(*world);
}

INSTANTIATE_TEST_SUITE_P(, PlatformContract,
                         ::testing::Combine(::testing::Values(World::Real, World::ModelWine, World::ModelNtfs,
                                                              World::ModelStandardUser),
                                            ::testing::Range(0, static_cast<int>(std::size(kCases)))),
                         [](const auto& info) {
                             return std::string(WorldName(std::get<0>(info.param))) + "_" +
                                    kCases[std::get<1>(info.param)].name;
                         });

}  // namespace
}  // namespace zorth
