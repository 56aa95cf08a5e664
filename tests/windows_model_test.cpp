// The Windows model's rules, one row each, with where the rule is written:
// Microsoft's documentation of the call (title, section), or WINE-NOTES.md
// for what was measured under Wine. Rows marked `assumed` are the cases the
// documents leave open, modelled as the worst case for the launcher.
#include "tests/support/windows_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace zorth::test {
namespace {

using win::Access;
using win::Attribute;
using win::Disposition;
using win::Error;
using win::Share;

const std::string kRoot = R"(C:\Games\Velt)";
const std::string kProtected = R"(C:\Program Files (x86)\Velt)";
const std::string kOutside = R"(C:\Users\player\Documents\mine.cfg)";

std::optional<std::string> ReadVia(WindowsModel& model, const std::string& path, bool openLink = false) {
    auto file = model.Create(path, Access::Read, Share::All, Disposition::OpenExisting, openLink);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[64];
    while (auto count = file->Read(buffer, sizeof buffer)) {
        if (*count == 0) break;
        text.append(buffer, *count);
    }
    return text;
}

bool WriteVia(WindowsModel& model, const std::string& path, const std::string& text,
              Disposition disposition = Disposition::TruncateExisting) {
    auto file = model.Create(path, Access::Write, Share::Read, disposition, false);
    return file && file->Write(text.data(), text.size()) && file->Flush() && file->Close();
}

// The call failed with `error` and left the namespace as it was.
template <typename Call>
void ExpectRefused(WindowsModel& model, Error error, Call call) {
    const auto before = model.Entries();
    EXPECT_FALSE(call());
    EXPECT_EQ(model.LastError(), error);
    EXPECT_EQ(model.Entries(), before);
}

std::vector<std::string> Names(WindowsModel& model, const std::string& pattern) {
    std::vector<std::string> names;
    for (const auto& found : model.Find(pattern).value_or(std::vector<win::FoundFile>{})) names.push_back(found.name);
    return names;
}

struct Rule {
    const char* name;
    ModelProfile profile;
    const char* source;
    bool assumed;  // the documents leave it open: the worst case for the launcher
    void (*check)(WindowsModel& model);
    bool windows11 = false;
};

// clang-format off
const Rule kRules[] = {
// ---- Win32 path rules (every profile) ----
{"NamesCompareIgnoringCaseAndKeepTheirOwn", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Naming Conventions (do not assume case sensitivity)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\Current.cfg)", "x");
     EXPECT_EQ(ReadVia(m, R"(c:\GAMES\velt\DATA\current.CFG)"), "x");
     m.WriteFile(kRoot + "\\data\\\xC3\x84rger \xCE\xAC\xCE\xB4\xCE\xB9\xCE\xBA\xCE\xBF \xD0\x96\xD1\x83\xD0\xBA.cfg", "y");
     EXPECT_EQ(ReadVia(m, kRoot + "\\data\\\xC3\xA4RGER \xCE\x86\xCE\x94\xCE\x99\xCE\x9A\xCE\x9F \xD0\xB6\xD0\xA3\xD0\x9A.CFG"), "y");
     m.WriteFile(kRoot + "\\data\\stra\xC3\x9F" "e.cfg", "z");  // ß has no one-letter upper case: no match
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\STRASSE.cfg)"), std::nullopt);
     EXPECT_EQ(Names(m, kRoot + R"(\data\CURRENT.*)"), std::vector<std::string>{"Current.cfg"});
     ExpectRefused(m, Error::FileExists, [&] {
         return m.Create(kRoot + R"(\data\CURRENT.CFG)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
     EXPECT_TRUE(m.Move(kRoot + R"(\data\current.cfg)", kRoot + R"(\data\CURRENT.CFG)", false));
     EXPECT_TRUE(m.Exists(kRoot + R"(\data\CURRENT.CFG)"));
     EXPECT_EQ(Names(m, kRoot + R"(\data\c*)"), std::vector<std::string>{"CURRENT.CFG"});
 }},
{"RelativePartsAndSeparatorsResolve", ModelProfile::Ntfs,
 "File path formats on Windows systems (.NET), Path normalization; GetFullPathNameW", false,
 [](WindowsModel& m) {
     m.SetCurrentDirectory(kRoot);
     EXPECT_EQ(m.FullPathName(R"(data//skins\.\..\dm.cfg)"), kRoot + R"(\data\dm.cfg)");
     EXPECT_EQ(m.FullPathName("C:/Games/Velt/data"), kRoot + R"(\data)");
     EXPECT_EQ(m.FullPathName("C:/Games/Velt/data/"), kRoot + R"(\data\)");
     EXPECT_EQ(m.FullPathName(R"(\x.cfg)"), R"(C:\x.cfg)");
     EXPECT_EQ(m.FullPathName(R"(..\..\..\..\x.cfg)"), R"(C:\x.cfg)");
     EXPECT_EQ(m.FullPathName(R"(C:data\x.cfg)"), kRoot + R"(\data\x.cfg)");
     EXPECT_EQ(m.FullPathName(R"(D:data\x.cfg)"), R"(D:\data\x.cfg)");
     EXPECT_EQ(m.CurrentDirectory(), kRoot);
 }},
{"LastSegmentLosesTrailingBlanksAndDotsUnlessVerbatim", ModelProfile::Ntfs,
 "File path formats on Windows systems (.NET), Path normalization (trim characters); "
 "Naming Files, Paths, and Namespaces, Win32 File Namespaces", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\spaced.cfg )", "listed");
     m.WriteFile(kRoot + R"(\spaced.cfg)", "other");
     EXPECT_EQ(m.FullPathName(kRoot + R"(\spaced.cfg. . )"), kRoot + R"(\spaced.cfg)");
     EXPECT_EQ(ReadVia(m, kRoot + R"(\spaced.cfg )"), "other");
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + kRoot + R"(\spaced.cfg )"), "listed");
     EXPECT_EQ(m.FullPathName(R"(\\?\)" + kRoot + R"(\spaced.cfg )"), R"(\\?\)" + kRoot + R"(\spaced.cfg )");
     EXPECT_EQ(Names(m, kRoot + R"(\spaced*)"), (std::vector<std::string>{"spaced.cfg", "spaced.cfg "}));
 }},
{"DeviceNamesAreDevicesBeforeWindows11", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Naming Conventions (reserved names, also with an extension); "
 "File path formats on Windows systems (.NET), Identify legacy devices", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\nul.cfg)", "text");
     for (const char* name : {"nul.cfg", "NUL", "con.txt", "Aux.tar.gz", "com1", "LPT9.log", "nul .cfg", "prn"}) {
         SCOPED_TRACE(name);
         const std::string path = kRoot + R"(\data\)" + name;
         std::string device = std::string(name).substr(0, std::string(name).find_first_of(". "));
         std::transform(device.begin(), device.end(), device.begin(), ::toupper);
         EXPECT_EQ(m.FullPathName(path), R"(\\.\)" + device);
         auto file = m.Create(path, Access::Read, Share::All, Disposition::OpenExisting, false);
         ASSERT_TRUE(file);
         EXPECT_EQ(file->Type(), win::FileType::Character);
         char byte;
         EXPECT_EQ(file->Read(&byte, 1), 0u);
     }
     for (const char* name : {"com10.cfg", "nul1.cfg", "conx", "lpt0"}) {
         EXPECT_EQ(m.FullPathName(kRoot + R"(\data\)" + name), kRoot + R"(\data\)" + name);
     }
     EXPECT_FALSE(m.Delete(kRoot + R"(\data\nul.cfg)"));
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + kRoot + R"(\data\nul.cfg)"), "text");
     EXPECT_EQ(m.FullPathName(R"(\\server\share\nul.cfg)"), R"(\\server\share\nul.cfg)");
 }},
{"Windows11KeepsOnlyNulAndBareNames", ModelProfile::Ntfs,
 "Not in Microsoft's documentation (which gives the older rule); Windows 11 as observed", true,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\nul.cfg)", "text");
     m.SetCurrentDirectory(kRoot);
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\nul.cfg)"), "text");
     EXPECT_EQ(m.FullPathName(kRoot + R"(\data\con)"), kRoot + R"(\data\con)");
     EXPECT_EQ(m.FullPathName(kRoot + R"(\data\Nul)"), R"(\\.\NUL)");
     EXPECT_EQ(m.FullPathName("con"), R"(\\.\CON)");
     EXPECT_EQ(m.FullPathName("con.txt"), kRoot + R"(\con.txt)");
 }, true},
{"MaxPathOrMoreFailsWithoutVerbatim", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Maximum Path Length Limitation", false,
 [](WindowsModel& m) {
     const std::string folder = R"(C:\Games\)";
     const std::string fits = folder + std::string(259 - folder.size(), 'a');  // 259 and the terminator
     const std::string longer = fits + "a";
     m.WriteFile(fits, "fits");
     m.WriteFile(longer, "long");
     EXPECT_EQ(ReadVia(m, fits), "fits");
     EXPECT_EQ(ReadVia(m, longer), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::FilenameTooLong);
     EXPECT_EQ(m.FullPathName(longer), std::nullopt);
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + longer), "long");
     // Counted in UTF-16 units: U+00E9 is one, U+1F600 two.
     std::string wide = folder;
     for (std::size_t i = 0; i < 125; ++i) wide += "\xF0\x9F\x98\x80";
     m.WriteFile(wide, "wide");
     EXPECT_EQ(ReadVia(m, wide), "wide");
     m.WriteFile(wide + "\xC3\xA9", "wider");
     EXPECT_EQ(ReadVia(m, wide + "\xC3\xA9"), std::nullopt);
 }},
{"SharesAndVerbatimFormsAreOneNamespace", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Fully Qualified vs. Relative Paths and Win32 File Namespaces", false,
 [](WindowsModel& m) {
     m.WriteFile(R"(\\fileserver\games\Velt\dm.cfg)", "shared");
     EXPECT_EQ(ReadVia(m, R"(\\FILESERVER\Games\velt\DM.CFG)"), "shared");
     EXPECT_EQ(ReadVia(m, R"(\\?\UNC\fileserver\games\Velt\dm.cfg)"), "shared");
     EXPECT_EQ(ReadVia(m, "//fileserver/games/Velt/dm.cfg"), "shared");
     EXPECT_EQ(ReadVia(m, R"(\\?\C:\Games\..\dm.cfg)"), std::nullopt);  // no relative parts when verbatim
     EXPECT_EQ(m.LastError(), Error::InvalidName);
     EXPECT_EQ(ReadVia(m, R"(\\elsewhere\games\dm.cfg)"), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::PathNotFound);
 }},
// ---- NTFS ----
{"CreateNewFailsOnAnyTakenName", ModelProfile::Ntfs,
 "CreateFileW, dwCreationDisposition (CREATE_NEW); a dangling link as a taken name: assumed", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\file.cfg)", "x");
     m.MakeFolder(kRoot + R"(\folder.cfg)");
     m.MakeLink(kRoot + R"(\dangling.cfg)", R"(C:\nowhere\gone.cfg)");
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\link.cfg)", kOutside);
     for (const char* name : {"file.cfg", "folder.cfg", "dangling.cfg", "link.cfg"}) {
         SCOPED_TRACE(name);
         ExpectRefused(m, Error::FileExists, [&] {
             return m.Create(kRoot + "\\" + name, Access::Write, 0, Disposition::CreateNew, false) != nullptr;
         });
     }
     EXPECT_TRUE(m.Create(kRoot + R"(\new.cfg)", Access::Write, 0, Disposition::CreateNew, false));
     EXPECT_EQ(m.Attributes(kRoot + R"(\new.cfg)"), Attribute::Archive);
     ExpectRefused(m, Error::PathNotFound, [&] {
         return m.Create(kRoot + R"(\missing\new.cfg)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"ReadOnlyRefusesWritingAndDeleting", ModelProfile::Ntfs,
 "CreateFileW, dwFlagsAndAttributes (FILE_ATTRIBUTE_READONLY); DeleteFileW, Remarks", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kRoot + R"(\dm.cfg)", "new"); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "old");
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\dm.cfg)", Attribute::Normal));
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\dm.cfg)"), Attribute::Normal);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
{"ReplaceOntoReadOnlyRefused", ModelProfile::Ntfs,
 "MoveFileExW is silent on a read-only target; Windows refuses (ERROR_ACCESS_DENIED), as DeleteFileW, Remarks", true,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
 }},
{"AFolderIsNoFile", ModelProfile::Ntfs,
 "CreateFileW, Directories (FILE_FLAG_BACKUP_SEMANTICS); DeleteFileW, Remarks (RemoveDirectory); "
 "MoveFileExW, dwFlags (MOVEFILE_REPLACE_EXISTING cannot be used with a directory)", false,
 [](WindowsModel& m) {
     m.MakeFolder(kRoot + R"(\skins\cur.skin)");
     m.WriteFile(kRoot + R"(\new.skin)", "skin");
     ExpectRefused(m, Error::AccessDenied, [&] { return ReadVia(m, kRoot + R"(\skins\cur.skin)").has_value(); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\skins\cur.skin)"); });
     ExpectRefused(m, Error::AccessDenied,
                   [&] { return m.Move(kRoot + R"(\new.skin)", kRoot + R"(\skins\cur.skin)", true); });
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\skins\cur.skin)"), Attribute::Directory);
 }},
{"MoveRefusesTakenNamesWithoutReplace", ModelProfile::Ntfs,
 "MoveFileExW, Parameters (lpNewFileName, MOVEFILE_REPLACE_EXISTING, MOVEFILE_COPY_ALLOWED)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\a.cfg)", "a");
     m.WriteFile(kRoot + R"(\b.cfg)", "b");
     m.MakeFolder(R"(D:\)");
     ExpectRefused(m, Error::AlreadyExists, [&] { return m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\b.cfg)", false); });
     ExpectRefused(m, Error::FileNotFound, [&] { return m.Move(kRoot + R"(\c.cfg)", kRoot + R"(\d.cfg)", false); });
     ExpectRefused(m, Error::PathNotFound,
                   [&] { return m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\missing\a.cfg)", false); });
     ExpectRefused(m, Error::NotSameDevice, [&] { return m.Move(kRoot + R"(\a.cfg)", R"(D:\a.cfg)", false); });
     EXPECT_TRUE(m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\b.cfg)", true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\b.cfg)"), "a");
     EXPECT_FALSE(m.Exists(kRoot + R"(\a.cfg)"));
 }},
{"SharingModesRefuseDeleteRenameReplaceAndOpens", ModelProfile::Ntfs,
 "CreateFileW, dwShareMode; DeleteFileW, Remarks (FILE_SHARE_DELETE); "
 "the replace's ERROR_ACCESS_DENIED: WINE-NOTES.md, measured (as on Windows)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     {
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::Read | Share::Write);
         ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
         ExpectRefused(m, Error::SharingViolation,
                       [&] { return m.Move(kRoot + R"(\dm.cfg)", kRoot + R"(\other.cfg)", false); });
         ExpectRefused(m, Error::AccessDenied,
                       [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
         // The holder reads: a new open must share reading.
         ExpectRefused(m, Error::SharingViolation, [&] {
             return m.Create(kRoot + R"(\dm.cfg)", Access::Write, Share::Write, Disposition::OpenExisting, false) !=
                    nullptr;
         });
         EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "held");
     }
     {
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", 0);
         ExpectRefused(m, Error::SharingViolation, [&] { return ReadVia(m, kRoot + R"(\dm.cfg)").has_value(); });
     }
     // One's own handle counts as well.
     auto mine = m.Create(kRoot + R"(\dm.cfg)", Access::Read, Share::Read, Disposition::OpenExisting, false);
     ASSERT_TRUE(mine);
     ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_TRUE(mine->Close());
     EXPECT_FALSE(mine->Close());
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
{"ALinkIsAnEntryOfItsOwn", ModelProfile::Ntfs,
 "Symbolic Link Effects on File Systems Functions: CreateFile, DeleteFile, FindFirstFile, GetFileAttributes", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
     auto link = m.Create(kRoot + R"(\current.cfg)", Access::Read, Share::All, Disposition::OpenExisting, true);
     ASSERT_TRUE(link);
     EXPECT_EQ(link->Attributes(), Attribute::ReparsePoint | Attribute::Archive);
     link.reset();
     EXPECT_EQ(ReadVia(m, kRoot + R"(\current.cfg)"), "mine");
     EXPECT_EQ(m.Find(kRoot + R"(\current.cfg)")->front().attributes, Attribute::ReparsePoint | Attribute::Archive);
     EXPECT_TRUE(m.Delete(kRoot + R"(\current.cfg)"));
     EXPECT_FALSE(m.Exists(kRoot + R"(\current.cfg)"));
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"MoveActsOnTheLinkItself", ModelProfile::Ntfs,
 "MoveFileExW is silent on links; a rename acts on the name, as DeleteFile does (Symbolic Link Effects)", true,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\a.cfg)", kOutside);
     m.MakeLink(kRoot + R"(\b.cfg)", kOutside);
     m.WriteFile(kRoot + R"(\new.cfg)", "new");
     EXPECT_TRUE(m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\moved.cfg)", false));
     EXPECT_EQ(m.Attributes(kRoot + R"(\moved.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
     EXPECT_TRUE(m.Move(kRoot + R"(\new.cfg)", kRoot + R"(\b.cfg)", true));
     EXPECT_EQ(m.Attributes(kRoot + R"(\b.cfg)"), Attribute::Archive);
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"SetAttributesActsOnTheLink", ModelProfile::Ntfs,
 "Symbolic Link Effects on File Systems Functions, SetFileAttributes (\"... for the symbolic link\")", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine", Attribute::ReadOnly);
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\current.cfg)", Attribute::Normal));
     EXPECT_EQ(m.Attributes(kOutside), Attribute::ReadOnly | Attribute::Archive);
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), Attribute::ReparsePoint);
 }},
{"FindListsStoredNamesMatchedWithoutCase", ModelProfile::Ntfs,
 "FindFirstFileExW, Remarks (. and .. included, names as stored); a name not exact UTF-8 left out: win::FoundFile",
 false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\A.CFG)", "a");
     m.WriteFile(kRoot + R"(\data\b.cfg)", "b");
     m.WriteFile(kRoot + R"(\data\c.txt)", "c");
     m.WriteFile(kRoot + "\\data\\\xED\xA0\x80.cfg", "lone surrogate");
     EXPECT_EQ(Names(m, kRoot + R"(\data\*.cfg)"), (std::vector<std::string>{"A.CFG", "b.cfg"}));
     EXPECT_EQ(Names(m, kRoot + R"(\data\*)"), (std::vector<std::string>{".", "..", "A.CFG", "b.cfg", "c.txt"}));
     EXPECT_EQ(Names(m, kRoot + R"(\data\?.TXT)"), std::vector<std::string>{"c.txt"});
     EXPECT_EQ(Names(m, R"(\\?\)" + kRoot + R"(\data\*.cfg)"), (std::vector<std::string>{"A.CFG", "b.cfg"}));
     EXPECT_EQ(m.Find(kRoot + R"(\data\*.ini)"), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::FileNotFound);
     EXPECT_EQ(m.Find(kRoot + R"(\nothing\*)"), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::PathNotFound);
 }},
{"HandlesKeepTheirAccess", ModelProfile::Ntfs,
 "FlushFileBuffers, Remarks (GENERIC_WRITE); ReadFile/WriteFile need the handle's access", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "text");
     auto reader = m.Create(kRoot + R"(\dm.cfg)", Access::Read, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(reader);
     EXPECT_FALSE(reader->Flush());
     EXPECT_FALSE(reader->Write("x", 1));
     EXPECT_EQ(m.LastError(), Error::AccessDenied);
     auto writer = m.Create(kRoot + R"(\dm.cfg)", Access::Write, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(writer);
     char byte;
     EXPECT_EQ(writer->Read(&byte, 1), std::nullopt);
     EXPECT_TRUE(writer->Write("T", 1));
     EXPECT_TRUE(writer->Flush());
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "Text");
 }},
{"TruncatingAHiddenFileRefused", ModelProfile::Ntfs,
 "CreateFileW, Remarks (Files): written for CREATE_ALWAYS on a hidden or system file; TRUNCATE_EXISTING assumed alike",
 true,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::Hidden);
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kRoot + R"(\dm.cfg)", "new"); });
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\dm.cfg)", "new", Disposition::OpenExisting));
 }},
{"DeleteWhileOpenSharingDeleteOnlyMarks", ModelProfile::Ntfs,
 "DeleteFileW, Remarks (marked for deletion on close; opens fail with ERROR_ACCESS_DENIED meanwhile)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "text");
     auto reader = m.Create(kRoot + R"(\dm.cfg)", Access::Read, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(reader);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
     EXPECT_TRUE(m.Exists(kRoot + R"(\dm.cfg)"));
     char bytes[8];
     EXPECT_EQ(reader->Read(bytes, sizeof bytes), 4u);
     EXPECT_TRUE(reader->Close());
     EXPECT_FALSE(m.Exists(kRoot + R"(\dm.cfg)"));
 }},
{"SleepIsRecordedNotSlept", ModelProfile::Ntfs, "the model's own: tests count the waits", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.HoldFor(kRoot + R"(\dm.cfg)", Share::Read, 80);
     m.Sleep(30);
     ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     m.Sleep(60);
     EXPECT_EQ(m.Sleeps(), (std::vector<unsigned>{30, 60}));
     EXPECT_EQ(m.SleptMilliseconds(), 90u);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
// ---- Wine ----
{"WineDeleteOfALinkRemovesItsTarget", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\dm.cfg.new)", kOutside);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg.new)"));
     EXPECT_FALSE(m.Exists(kOutside));
     EXPECT_TRUE(m.Exists(kRoot + R"(\dm.cfg.new)"));
     ExpectRefused(m, Error::FileNotFound, [&] { return m.Delete(kRoot + R"(\dm.cfg.new)"); });
 }},
{"WineSetAttributesOfALinkMarksItsTarget", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\current.cfg)", Attribute::ReadOnly));
     EXPECT_EQ(m.Attributes(kOutside), Attribute::ReadOnly);
 }},
{"WineCreateNewOnADanglingLinkFails", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.MakeLink(kRoot + R"(\current.cfg.tmp)", kOutside);
     ExpectRefused(m, Error::FileExists, [&] {
         return m.Create(kRoot + R"(\current.cfg.tmp)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"WineReplaceOntoALinkReplacesTheLink", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     m.WriteFile(kRoot + R"(\current.tmp)", "new");
     EXPECT_TRUE(m.Move(kRoot + R"(\current.tmp)", kRoot + R"(\current.cfg)", true));
     EXPECT_EQ(m.Attributes(kRoot + R"(\current.cfg)"), Attribute::Archive);
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"WineReplacesAReadOnlyTargetButWillNotDeleteIt", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\skin.tga)", "skin", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\skin.tga)"); });
     EXPECT_TRUE(m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "new");
 }},
{"WineShowsALinkAsItsTarget", ModelProfile::Wine, "WINE-NOTES.md, measured (FileAttributeTagInfo too)", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine", Attribute::Hidden);
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), Attribute::Hidden | Attribute::Archive);
     auto file = m.Create(kRoot + R"(\current.cfg)", Access::Read, Share::All, Disposition::OpenExisting, true);
     ASSERT_TRUE(file);
     EXPECT_EQ(file->Attributes(), Attribute::Hidden | Attribute::Archive);
     EXPECT_EQ(m.Find(kRoot + R"(\current.cfg)")->front().attributes, Attribute::Hidden | Attribute::Archive);
 }},
{"WineSharesAsWindows", ModelProfile::Wine, "WINE-NOTES.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::Read | Share::Write);
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
     ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     ExpectRefused(m, Error::SharingViolation,
                   [&] { return m.Move(kRoot + R"(\dm.cfg)", kRoot + R"(\x.cfg)", false); });
 }},
// ---- Program Files, virtualized ----
{"InstallFilesAreCopiedOnWrite", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (writes redirected, virtual "
 "locations read first); the copy of the old content on open: assumed", false,
 [](WindowsModel& m) {
     const std::string cfg = kProtected + R"(\data\dm.cfg)";
     const std::string copy = R"(C:\Users\player\AppData\Local\VirtualStore\Program Files (x86)\Velt\data\dm.cfg)";
     m.WriteFile(cfg, "old text");
     EXPECT_EQ(m.VirtualStorePath(cfg), copy);
     auto file = m.Create(cfg, Access::Write, Share::Read, Disposition::OpenExisting, false);
     ASSERT_TRUE(file);
     EXPECT_TRUE(file->Write("new", 3));
     file.reset();
     EXPECT_EQ(m.ReadFile(cfg), "old text");
     EXPECT_EQ(m.ReadFile(copy), "new text");
     EXPECT_EQ(ReadVia(m, cfg), "new text");
     EXPECT_EQ(m.GameRead(cfg), "new text");
     EXPECT_TRUE(WriteVia(m, cfg, "newer"));
     EXPECT_EQ(m.GameRead(cfg), "newer");
     EXPECT_EQ(m.ReadFile(cfg), "old text");
 }},
{"NewFilesGoToTheVirtualStore", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games", false,
 [](WindowsModel& m) {
     m.MakeFolder(kProtected + R"(\data)");
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\current.cfg)", "chosen", Disposition::CreateNew));
     EXPECT_FALSE(m.Exists(kProtected + R"(\data\current.cfg)"));
     EXPECT_EQ(m.ReadFile(*m.VirtualStorePath(kProtected + R"(\data\current.cfg)")), "chosen");
     EXPECT_EQ(m.GameRead(kProtected + R"(\data\current.cfg)"), "chosen");
     ExpectRefused(m, Error::PathNotFound, [&] {
         return m.Create(kProtected + R"(\nothing\x.cfg)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"DeleteOfAnInstallOnlyFileRefused", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (a standard user cannot change "
 "the install; only writes are redirected)", false,
 [](WindowsModel& m) {
     const std::string skin = kProtected + R"(\skins\generic.tga)";
     m.WriteFile(skin, "install");
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(skin); });
     EXPECT_TRUE(WriteVia(m, skin, "copy"));
     EXPECT_TRUE(m.Delete(skin));  // removes the copy: the install's file shows again
     EXPECT_EQ(ReadVia(m, skin), "install");
     EXPECT_FALSE(m.Exists(*m.VirtualStorePath(skin)));
 }},
{"RenameOntoAnInstallOnlyNameRefused", ModelProfile::ProgramFiles,
 "Not documented: the worst case, refused with access denied", true,
 [](WindowsModel& m) {
     const std::string cfg = kProtected + R"(\data\dm.cfg)";
     m.WriteFile(cfg, "install");
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\dm.tmp)", "new", Disposition::CreateNew));
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kProtected + R"(\data\dm.tmp)", cfg, true); });
     ExpectRefused(m, Error::AlreadyExists, [&] { return m.Move(kProtected + R"(\data\dm.tmp)", cfg, false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(cfg, kProtected + R"(\data\old.cfg)", false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.SetAttributes(cfg, Attribute::Normal); });
     EXPECT_TRUE(WriteVia(m, cfg, "copy"));
     EXPECT_TRUE(m.Move(kProtected + R"(\data\dm.tmp)", cfg, true));  // onto the copy
     EXPECT_EQ(m.GameRead(cfg), "new");
     EXPECT_EQ(m.ReadFile(cfg), "install");
 }},
{"ListingsMergeBothLayers", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (virtual locations first)", false,
 [](WindowsModel& m) {
     m.WriteFile(kProtected + R"(\data\a.cfg)", "a");
     m.WriteFile(kProtected + R"(\data\b.cfg)", "b");
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\B.cfg)", "b2"));
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\c.cfg)", "c", Disposition::CreateNew));
     EXPECT_EQ(Names(m, kProtected + R"(\data\*.cfg)"), (std::vector<std::string>{"a.cfg", "b.cfg", "c.cfg"}));
 }},
{"ProgramsAreNotVirtualized", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (executable files)", false,
 [](WindowsModel& m) {
     m.WriteFile(kProtected + R"(\zorthdm.exe)", "MZ");
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kProtected + R"(\zorthdm.exe)", "x"); });
     ExpectRefused(m, Error::AccessDenied,
                   [&] { return WriteVia(m, kProtected + R"(\start.bat)", "x", Disposition::CreateNew); });
 }},
{"OutsideProtectedFoldersNothingIsVirtualized", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (system-sensitive locations only)",
 false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\dm.cfg)", Attribute::Normal));
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\dm.cfg)", "new"));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "new");
     EXPECT_EQ(m.VirtualStorePath(kRoot + R"(\dm.cfg)"), std::nullopt);
 }},
};
// clang-format on

void PrintTo(const Rule& rule, std::ostream* out) {
    *out << rule.name;
}

class WindowsModelRule : public testing::TestWithParam<Rule> {};

TEST_P(WindowsModelRule, Holds) {
    const Rule& rule = GetParam();
    SCOPED_TRACE(std::string(rule.source) + (rule.assumed ? " [assumed worst case]" : ""));
    WindowsModel model(ModelOptions{rule.profile, rule.windows11});
    rule.check(model);
}

INSTANTIATE_TEST_SUITE_P(Rules, WindowsModelRule, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& info) { return std::string(info.param.name); });

TEST(CmdWorkingFolder, AShareIsRefusedUnlessTheCommandChangesThereItself) {
    // "pushd (Windows Commands)", Remarks: with command extensions pushd maps
    // a drive letter for a network path. The refusal of a UNC working folder,
    // and `cmd.exe /c pushd \\server\share && script.cmd` as the way round it:
    // Raymond Chen, "Why can't you set the command prompt's current directory
    // to a UNC?" (The Old New Thing, Microsoft, 2007); cmd prints "UNC paths
    // are not supported. Defaulting to Windows directory."
    const std::string share = R"(\\fileserver\games\Velt)";
    const std::string plain = R"(cmd.exe /d /c ""\\fileserver\games\Velt\server.bat" dm")";
    const std::string pushd = R"(cmd.exe /d /c "pushd "\\fileserver\games\Velt" && "server.bat" dm")";
    struct Case {
        const char* what;
        std::string folder;
        std::string command;
        bool extensions;
        std::optional<std::string> runsIn;
        bool warned;
    };
    const Case cases[] = {
        {"a local folder", kRoot, R"(cmd.exe /d /c "server.bat dm")", true, kRoot, false},
        {"a share: the Windows folder", share, plain, true, R"(C:\Windows)", true},
        {"a share, pushd first", share, pushd, true, share, true},
        {"a share, pushd without command extensions: nothing runs", share, pushd, false, std::nullopt, true},
        {"a share, pushd with /e:on whatever the registry says", share,
         R"(cmd.exe /d /e:on /v:off /s /c "pushd "\\fileserver\games\Velt" && x.bat")", false, share, true},
        {"a share, pushd with /e:off", share, R"(cmd.exe /d /e:off /c "pushd "\\fileserver\games\Velt" && x.bat")",
         true, std::nullopt, true},
        {"pushd then &: the share all the same", share, R"(cmd.exe /d /c "pushd "\\fileserver\games\Velt" & x.bat")",
         true, share, true},
        {"a % kept literal in the pushd folder", R"(\\fileserver\games\100%%cd:~,% Velt)",
         R"(cmd.exe /d /c "pushd "\\fileserver\games\100%%cd:~,% Velt" && x.bat")", true,
         R"(\\fileserver\games\100% Velt)", true},
    };
    for (const auto& c : cases) {
        WindowsModel model;
        const CmdStart start = model.CmdWorkingFolder(c.folder, c.command, c.extensions);
        EXPECT_EQ(start.folder, c.runsIn) << c.what;
        EXPECT_EQ(start.warned, c.warned) << c.what;
    }
}

}  // namespace
}  // namespace zorth::test
