// The Windows model's rules, one row each, with where the rule is written:
// Microsoft's documentation of the call (title, section), or docs/WINE.md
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

// kRoot is a game folder outside the protected folders, kProtected lies under Program Files (x86),
// which the ProgramFiles and StandardUser rows show being redirected to the virtual store, and
// kOutside is a file beyond the game folder that the link rows point at. They are namespace-scope
// strings built before any test runs and shared by every row.
const std::string kRoot = R"(C:\Games\Velt)";
const std::string kProtected = R"(C:\Program Files (x86)\Velt)";
const std::string kOutside = R"(C:\Users\player\Documents\mine.cfg)";

// Opens for reading with every sharing flag, so only a holder that shares nothing (or a pending
// delete) can refuse it. It returns nullopt only when the open fails. A Read that fails midway
// ends the loop like end of file and returns the text gathered so far, so an injected read failure
// on the first call shows up as "".
std::optional<std::string> ReadVia(WindowsModel& model, const std::string& path, bool openLink = false) {
    auto file = model.Create(path, Access::Read, Share::All, Disposition::OpenExisting, openLink);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[64];
    // Read yields an optional count: nullopt on failure ends the loop through the condition, and a
    // count of 0 means end of file. Both checks are needed because a zero count still converts to
    // true.
    while (auto count = file->Read(buffer, sizeof buffer)) {
        if (*count == 0) break;
        text.append(buffer, *count);
    }
    return text;
}

// Writes through a handle that shares only reading. With the default TruncateExisting it refuses a
// missing file and empties an existing one first. Callers pass CreateNew to make a fresh file or
// OpenExisting to overwrite in place without truncating.
bool WriteVia(WindowsModel& model, const std::string& path, const std::string& text,
              Disposition disposition = Disposition::TruncateExisting) {
    auto file = model.Create(path, Access::Write, Share::Read, disposition, false);
    // The chain stops at the first failing step, so LastError afterwards belongs to that step.
    // Flush is part of success, so content written here survives GameReadAfterPowerCut, unlike a
    // bare Write and Close.
    return file && file->Write(text.data(), text.size()) && file->Flush() && file->Close();
}

// The call failed with `error` and left the namespace as it was.
template <typename Call>
void ExpectRefused(WindowsModel& model, Error error, Call call) {
    // Entries is snapshotted before the call and compared after it, so a refusal that still
    // created, removed or renamed anything fails the check even when the error code is right.
    const auto before = model.Entries();
    EXPECT_FALSE(call());
    EXPECT_EQ(model.LastError(), error);
    EXPECT_EQ(model.Entries(), before);
}

std::string Verbatim(const std::string& path) {
    return R"(\\?\)" + path;
}

// WriteDelete access allows RenameTo and DeleteOnClose on the handle. Sharing only reading means
// other opens that write or delete are refused while it lives. CreateNew makes the name fail if it
// is already taken, including by a dangling link.
std::unique_ptr<win::FileHandle> Own(WindowsModel& model, const std::string& path) {
    return model.Create(path, Access::WriteDelete, Share::Read, Disposition::CreateNew, false);
}

// Attributes-only access with no sharing still opens a file someone else holds exclusively, so
// identity can be read whatever the other handles share. The result is nullopt only when the open
// itself fails.
std::optional<win::FileIdentity> IdentityOf(WindowsModel& model, const std::string& path) {
    const auto file = model.Create(path, Access::Attributes, 0, Disposition::OpenExisting, false);
    if (!file) return std::nullopt;
    return file->Identity();
}

// A failed Find becomes an empty list, so "no match" and "no folder" look alike here. Rows that
// must tell them apart call Find directly and check LastError.
std::vector<std::string> Names(WindowsModel& model, const std::string& pattern) {
    std::vector<std::string> names;
    for (const auto& found : model.Find(pattern).value_or(std::vector<win::FoundFile>{})) names.push_back(found.name);
    return names;
}

// One row of the table: the profile the model is built with, the source cited on failure, and the
// check run against a fresh model.
struct Rule {
    const char* name;
    ModelProfile profile;
    const char* source;
    bool assumed;  // the documents leave it open: the worst case for the launcher
    // A plain function pointer, so each row's lambda must capture nothing. The rows reach shared
    // values only through the namespace constants and the model they are handed.
    void (*check)(WindowsModel& model);
    // Passed to ModelOptions beside the profile. Only the Windows 11 device-name row sets it, so
    // every other row runs the older device-name rule.
    bool windows11 = false;
};

// clang-format off
const Rule kRules[] = {
// ---- Win32 path rules (every profile) ----
{"NamesCompareIgnoringCaseAndKeepTheirOwn", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Naming Conventions (do not assume case sensitivity)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\Current.cfg)", "x");
     // Drive, folder and file name all differ in case from what was stored, yet the open reaches
     // the same file.
     EXPECT_EQ(ReadVia(m, R"(c:\GAMES\velt\DATA\current.CFG)"), "x");
     m.WriteFile(kRoot + "\\data\\\xC3\x84rger \xCE\xAC\xCE\xB4\xCE\xB9\xCE\xBA\xCE\xBF \xD0\x96\xD1\x83\xD0\xBA.cfg", "y");
     EXPECT_EQ(ReadVia(m, kRoot + "\\data\\\xC3\xA4RGER \xCE\x86\xCE\x94\xCE\x99\xCE\x9A\xCE\x9F \xD0\xB6\xD0\xA3\xD0\x9A.CFG"), "y");
     m.WriteFile(kRoot + "\\data\\stra\xC3\x9F" "e.cfg", "z");  // ß has no one-letter upper case: no match
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\STRASSE.cfg)"), std::nullopt);
     // The pattern is matched without regard to case, but the listing gives the name as stored,
     // not as the pattern spelled it.
     EXPECT_EQ(Names(m, kRoot + R"(\data\CURRENT.*)"), std::vector<std::string>{"Current.cfg"});
     // CreateNew sees a name differing only in case as taken, and ExpectRefused confirms that no
     // second entry appears.
     ExpectRefused(m, Error::FileExists, [&] {
         return m.Create(kRoot + R"(\data\CURRENT.CFG)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
     // A move onto a name differing only in case is not refused as AlreadyExists. It renames the
     // entry in place, and the new spelling is what the following listing reports.
     EXPECT_TRUE(m.Move(kRoot + R"(\data\current.cfg)", kRoot + R"(\data\CURRENT.CFG)", false));
     EXPECT_TRUE(m.Exists(kRoot + R"(\data\CURRENT.CFG)"));
     EXPECT_EQ(Names(m, kRoot + R"(\data\c*)"), std::vector<std::string>{"CURRENT.CFG"});
 }},
{"RelativePartsAndSeparatorsResolve", ModelProfile::Ntfs,
 "File path formats on Windows systems (.NET), Path normalization; GetFullPathNameW", false,
 [](WindowsModel& m) {
     // Relative paths in this row resolve against kRoot from here on. The last check confirms that
     // FullPathName itself leaves this setting alone.
     m.SetCurrentDirectory(kRoot);
     // Doubled separators collapse, "." drops out and ".." removes "skins", leaving data\dm.cfg
     // under kRoot.
     EXPECT_EQ(m.FullPathName(R"(data//skins\.\..\dm.cfg)"), kRoot + R"(\data\dm.cfg)");
     EXPECT_EQ(m.FullPathName("C:/Games/Velt/data"), kRoot + R"(\data)");
     // A trailing separator survives normalization, unlike the result for the same path without
     // one.
     EXPECT_EQ(m.FullPathName("C:/Games/Velt/data/"), kRoot + R"(\data\)");
     // A leading backslash means the root of the current directory's drive, here C:.
     EXPECT_EQ(m.FullPathName(R"(\x.cfg)"), R"(C:\x.cfg)");
     // kRoot is only two folders below C:\, so the first two ".." climb to the root and the other
     // two stay there instead of failing.
     EXPECT_EQ(m.FullPathName(R"(..\..\..\..\x.cfg)"), R"(C:\x.cfg)");
     // A drive letter without a separator is relative to that drive's current folder. For C: that
     // is kRoot.
     EXPECT_EQ(m.FullPathName(R"(C:data\x.cfg)"), kRoot + R"(\data\x.cfg)");
     // D: has no current folder set in the model, so D:data resolves against D:\.
     EXPECT_EQ(m.FullPathName(R"(D:data\x.cfg)"), R"(D:\data\x.cfg)");
     EXPECT_EQ(m.CurrentDirectory(), kRoot);
 }},
{"LastSegmentLosesTrailingBlanksAndDotsUnlessVerbatim", ModelProfile::Ntfs,
 "File path formats on Windows systems (.NET), Path normalization (trim characters); "
 "Naming Files, Paths, and Namespaces, Win32 File Namespaces", false,
 [](WindowsModel& m) {
     // WriteFile stores the name with its trailing blank as given, so a "spaced.cfg " entry can
     // exist beside "spaced.cfg" for the Win32 calls to be tested against.
     m.WriteFile(kRoot + R"(\spaced.cfg )", "listed");
     m.WriteFile(kRoot + R"(\spaced.cfg)", "other");
     // Every trailing dot and blank of the last segment is trimmed, including the mixed ". . "
     // run.
     EXPECT_EQ(m.FullPathName(kRoot + R"(\spaced.cfg. . )"), kRoot + R"(\spaced.cfg)");
     // The trailing blank is trimmed before the lookup, so the plain path reaches "spaced.cfg" and
     // reads "other", not "listed".
     EXPECT_EQ(ReadVia(m, kRoot + R"(\spaced.cfg )"), "other");
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + kRoot + R"(\spaced.cfg )"), "listed");
     EXPECT_EQ(m.FullPathName(R"(\\?\)" + kRoot + R"(\spaced.cfg )"), R"(\\?\)" + kRoot + R"(\spaced.cfg )");
     // A listing shows both entries with their stored names, the trailing blank included.
     EXPECT_EQ(Names(m, kRoot + R"(\spaced*)"), (std::vector<std::string>{"spaced.cfg", "spaced.cfg "}));
 }},
{"DeviceNamesAreDevicesBeforeWindows11", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Naming Conventions (reserved names, also with an extension); "
 "File path formats on Windows systems (.NET), Identify legacy devices", false,
 [](WindowsModel& m) {
     // A real file named nul.cfg exists on disk so that the Win32 path below can be shown to reach
     // the device instead.
     m.WriteFile(kRoot + R"(\data\nul.cfg)", "text");
     for (const char* name : {"nul.cfg", "NUL", "con.txt", "Aux.tar.gz", "com1", "LPT9.log", "nul .cfg", "prn"}) {
         SCOPED_TRACE(name);
         const std::string path = kRoot + R"(\data\)" + name;
         // The expected device is the name up to its first dot or blank, upper-cased: "nul .cfg"
         // gives NUL, "Aux.tar.gz" gives AUX and "LPT9.log" gives LPT9.
         std::string device = std::string(name).substr(0, std::string(name).find_first_of(". "));
         std::transform(device.begin(), device.end(), device.begin(), ::toupper);
         // Folder and extension are dropped, and the full path becomes the device path under \\.\.
         EXPECT_EQ(m.FullPathName(path), R"(\\.\)" + device);
         auto file = m.Create(path, Access::Read, Share::All, Disposition::OpenExisting, false);
         ASSERT_TRUE(file);
         // The open succeeds on a character device, not on the nul.cfg file written above, and a
         // read yields 0 bytes.
         EXPECT_EQ(file->Type(), win::FileType::Character);
         char byte;
         EXPECT_EQ(file->Read(&byte, 1), 0u);
     }
     // No digit after COM or LPT other than 1 to 9 makes a device, and names that merely begin
     // with a device word are not devices either.
     for (const char* name : {"com10.cfg", "nul1.cfg", "conx", "lpt0"}) {
         EXPECT_EQ(m.FullPathName(kRoot + R"(\data\)" + name), kRoot + R"(\data\)" + name);
     }
     EXPECT_FALSE(m.Delete(kRoot + R"(\data\nul.cfg)"));
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + kRoot + R"(\data\nul.cfg)"), "text");
     // On a share path the device rule does not apply, and the name is left as given.
     EXPECT_EQ(m.FullPathName(R"(\\server\share\nul.cfg)"), R"(\\server\share\nul.cfg)");
 }},
{"Windows11KeepsOnlyNulAndBareNames", ModelProfile::Ntfs,
 "Not in Microsoft's documentation (which gives the older rule); Windows 11 as observed", true,
 [](WindowsModel& m) {
     // The model is built with windows11 set for this row, which narrows the device rule.
     m.WriteFile(kRoot + R"(\data\nul.cfg)", "text");
     m.SetCurrentDirectory(kRoot);
     // A device word with an extension is an ordinary file name again, so nul.cfg opens the file
     // written above.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\nul.cfg)"), "text");
     // Inside a folder only NUL (in any case) stays a device. CON there is a plain name.
     EXPECT_EQ(m.FullPathName(kRoot + R"(\data\con)"), kRoot + R"(\data\con)");
     EXPECT_EQ(m.FullPathName(kRoot + R"(\data\Nul)"), R"(\\.\NUL)");
     // A bare device name with no folder still maps to the device, but with an extension it is a
     // relative file name under kRoot.
     EXPECT_EQ(m.FullPathName("con"), R"(\\.\CON)");
     EXPECT_EQ(m.FullPathName("con.txt"), kRoot + R"(\con.txt)");
 }, true},
{"MaxPathOrMoreFailsWithoutVerbatim", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Maximum Path Length Limitation", false,
 [](WindowsModel& m) {
     const std::string folder = R"(C:\Games\)";
     // "C:\Games\" is 9 characters, so fits is exactly 259 long and longer is 260.
     const std::string fits = folder + std::string(259 - folder.size(), 'a');  // 259 and the terminator
     const std::string longer = fits + "a";
     m.WriteFile(fits, "fits");
     m.WriteFile(longer, "long");
     EXPECT_EQ(ReadVia(m, fits), "fits");
     // One character more than fits makes the plain form refused with FilenameTooLong, and
     // FullPathName gives no result for it either.
     EXPECT_EQ(ReadVia(m, longer), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::FilenameTooLong);
     EXPECT_EQ(m.FullPathName(longer), std::nullopt);
     EXPECT_EQ(ReadVia(m, R"(\\?\)" + longer), "long");
     // Counted in UTF-16 units: U+00E9 is one, U+1F600 two.
     std::string wide = folder;
     // The 9 units of the folder plus 125 characters of two units each make 259 units, which fits
     // even though the UTF-8 string is far longer in bytes.
     for (std::size_t i = 0; i < 125; ++i) wide += "\xF0\x9F\x98\x80";
     m.WriteFile(wide, "wide");
     EXPECT_EQ(ReadVia(m, wide), "wide");
     // Adding one more unit brings the count to 260, and the open is refused.
     m.WriteFile(wide + "\xC3\xA9", "wider");
     EXPECT_EQ(ReadVia(m, wide + "\xC3\xA9"), std::nullopt);
 }},
{"SharesAndVerbatimFormsAreOneNamespace", ModelProfile::Ntfs,
 "Naming Files, Paths, and Namespaces, Fully Qualified vs. Relative Paths and Win32 File Namespaces", false,
 [](WindowsModel& m) {
     m.WriteFile(R"(\\fileserver\games\Velt\dm.cfg)", "shared");
     // Server, share, folder and file names all compare without case.
     EXPECT_EQ(ReadVia(m, R"(\\FILESERVER\Games\velt\DM.CFG)"), "shared");
     EXPECT_EQ(ReadVia(m, R"(\\?\UNC\fileserver\games\Velt\dm.cfg)"), "shared");
     EXPECT_EQ(ReadVia(m, "//fileserver/games/Velt/dm.cfg"), "shared");
     // No normalization is done on a verbatim path, so ".." is not resolved and the name is
     // rejected as invalid.
     EXPECT_EQ(ReadVia(m, R"(\\?\C:\Games\..\dm.cfg)"), std::nullopt);  // no relative parts when verbatim
     EXPECT_EQ(m.LastError(), Error::InvalidName);
     // A server the model does not know is reported as PathNotFound, not FileNotFound.
     EXPECT_EQ(ReadVia(m, R"(\\elsewhere\games\dm.cfg)"), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::PathNotFound);
 }},
// ---- NTFS ----
{"CreateNewFailsOnAnyTakenName", ModelProfile::Ntfs,
 "CreateFileW, dwCreationDisposition (CREATE_NEW); a dangling link as a taken name: assumed", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\file.cfg)", "x");
     m.MakeFolder(kRoot + R"(\folder.cfg)");
     // The link's target does not exist, yet the link still takes the name for CreateNew.
     m.MakeLink(kRoot + R"(\dangling.cfg)", R"(C:\nowhere\gone.cfg)");
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\link.cfg)", kOutside);
     for (const char* name : {"file.cfg", "folder.cfg", "dangling.cfg", "link.cfg"}) {
         SCOPED_TRACE(name);
         ExpectRefused(m, Error::FileExists, [&] {
             return m.Create(kRoot + "\\" + name, Access::Write, 0, Disposition::CreateNew, false) != nullptr;
         });
     }
     // A newly created file carries only the Archive attribute.
     EXPECT_TRUE(m.Create(kRoot + R"(\new.cfg)", Access::Write, 0, Disposition::CreateNew, false));
     EXPECT_EQ(m.Attributes(kRoot + R"(\new.cfg)"), Attribute::Archive);
     // A missing parent folder is PathNotFound, distinct from the FileExists refusals above.
     ExpectRefused(m, Error::PathNotFound, [&] {
         return m.Create(kRoot + R"(\missing\new.cfg)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"ReadOnlyRefusesWritingAndDeleting", ModelProfile::Ntfs,
 "CreateFileW, dwFlagsAndAttributes (FILE_ATTRIBUTE_READONLY); DeleteFileW, Remarks", false,
 [](WindowsModel& m) {
     // WriteFile sets attributes directly, so the file starts read-only without going through
     // SetAttributes.
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     // WriteVia truncates by default, and a read-only file refuses the open for writing before
     // anything is emptied.
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kRoot + R"(\dm.cfg)", "new"); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "old");
     // Clearing ReadOnly through SetAttributes is what lets the later Delete succeed.
     // GetAttributes then shows Normal, not Archive.
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\dm.cfg)", Attribute::Normal));
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\dm.cfg)"), Attribute::Normal);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
{"ReplaceOntoReadOnlyRefused", ModelProfile::Ntfs,
 "FILE_RENAME_INFORMATION (ntifs.h), Remarks; MS-FSCC FileRenameInformation (STATUS_ACCESS_DENIED)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     // A replace must not overwrite a read-only destination. ExpectRefused confirms both dm.tmp
     // and dm.cfg stay as they were.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
 }},
{"AFolderIsNoFile", ModelProfile::Ntfs,
 "CreateFileW, Directories (FILE_FLAG_BACKUP_SEMANTICS); DeleteFileW, Remarks (RemoveDirectory); "
 "MoveFileExW, dwFlags (MOVEFILE_REPLACE_EXISTING cannot be used with a directory)", false,
 [](WindowsModel& m) {
     // A folder with a file-like name, to show that every file call refuses it even though the
     // name looks like a file.
     m.MakeFolder(kRoot + R"(\skins\cur.skin)");
     m.WriteFile(kRoot + R"(\new.skin)", "skin");
     // Opening a folder for reading as a file is AccessDenied, not FileNotFound.
     ExpectRefused(m, Error::AccessDenied, [&] { return ReadVia(m, kRoot + R"(\skins\cur.skin)").has_value(); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\skins\cur.skin)"); });
     // Replacing onto a folder is refused, and the folder keeps its Directory attribute
     // afterwards.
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
     // A move onto a taken name reports AlreadyExists, while CreateNew on a taken name reports
     // FileExists.
     ExpectRefused(m, Error::AlreadyExists, [&] { return m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\b.cfg)", false); });
     // A missing source is FileNotFound, and a missing destination folder is PathNotFound.
     ExpectRefused(m, Error::FileNotFound, [&] { return m.Move(kRoot + R"(\c.cfg)", kRoot + R"(\d.cfg)", false); });
     ExpectRefused(m, Error::PathNotFound,
                   [&] { return m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\missing\a.cfg)", false); });
     ExpectRefused(m, Error::NotSameDevice, [&] { return m.Move(kRoot + R"(\a.cfg)", R"(D:\a.cfg)", false); });
     // With replace set, the move overwrites b.cfg with a's content and removes the name a.cfg.
     EXPECT_TRUE(m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\b.cfg)", true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\b.cfg)"), "a");
     EXPECT_FALSE(m.Exists(kRoot + R"(\a.cfg)"));
 }},
{"SharingModesRefuseDeleteRenameReplaceAndOpens", ModelProfile::Ntfs,
 "CreateFileW, dwShareMode; DeleteFileW, Remarks (FILE_SHARE_DELETE); "
 "the replace's ERROR_ACCESS_DENIED: docs/WINE.md, measured (as on Windows)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     {
         // The hold shares reading and writing but not deleting, so deletes and renames of dm.cfg
         // meet a sharing violation while it lives. The hold ends at the closing brace.
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::Read | Share::Write);
         ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
         ExpectRefused(m, Error::SharingViolation,
                       [&] { return m.Move(kRoot + R"(\dm.cfg)", kRoot + R"(\other.cfg)", false); });
         // A replace onto the held file is refused as AccessDenied, not SharingViolation, even
         // though a delete of the same file was a sharing violation.
         ExpectRefused(m, Error::AccessDenied,
                       [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
         // The holder reads: a new open must share reading.
         ExpectRefused(m, Error::SharingViolation, [&] {
             return m.Create(kRoot + R"(\dm.cfg)", Access::Write, Share::Write, Disposition::OpenExisting, false) !=
                    nullptr;
         });
         // The holder shares reading and this open shares everything, so the check passes in both
         // directions and the read succeeds.
         EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "held");
     }
     {
         // A holder that shares nothing refuses every other open, even one that only reads and
         // shares all.
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", 0);
         ExpectRefused(m, Error::SharingViolation, [&] { return ReadVia(m, kRoot + R"(\dm.cfg)").has_value(); });
     }
     // One's own handle counts as well.
     auto mine = m.Create(kRoot + R"(\dm.cfg)", Access::Read, Share::Read, Disposition::OpenExisting, false);
     ASSERT_TRUE(mine);
     ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_TRUE(mine->Close());
     // A second Close on the same handle fails, so a close can be checked for having already
     // happened.
     EXPECT_FALSE(mine->Close());
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
{"RenameOverAnOpenFileRefusedWhateverItShares", ModelProfile::Ntfs,
 "FILE_RENAME_INFORMATION (ntifs.h), Remarks; MS-FSCC FileRenameInformation (STATUS_ACCESS_DENIED); "
 "a handle of attributes alone counts too: assumed", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     // The same refusals hold whether the holder reads or only queries attributes, and the holder
     // shares everything in both passes.
     for (const auto access : {Access::Read, Access::Attributes}) {
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::All, access);
         ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
         // Own uses CreateNew on the same name in each pass, so the file from the previous pass
         // must already be gone.
         const auto own = Own(m, kRoot + R"(\own.tmp)");
         ExpectRefused(m, Error::AccessDenied, [&] { return own->RenameTo(Verbatim(kRoot + R"(\dm.cfg)"), true); });
         // Marking for delete means the handle's destruction at the end of the pass removes
         // own.tmp, which frees the name for the next pass's CreateNew.
         own->DeleteOnClose();
     }
     // Once every hold is released the same replace succeeds, which shows the refusals came from
     // the holds alone.
     EXPECT_TRUE(m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "new");
 }},
{"DeleteAccessMeetsSharingBothWays", ModelProfile::Ntfs, "CreateFileW, dwShareMode (FILE_SHARE_DELETE)", false,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\dm.cfg)";
     m.WriteFile(cfg, "x");
     {
         // A holder without Share::Delete refuses an open that asks for delete access, even when
         // that open shares everything.
         const auto hold = m.Hold(cfg, Share::Read | Share::Write);
         ExpectRefused(m, Error::SharingViolation, [&] {
             return m.Create(cfg, Access::WriteDelete, Share::All, Disposition::OpenExisting, false) != nullptr;
         });
     }
     // The reverse direction: this handle has delete access, so any later open must share deleting
     // to coexist with it.
     const auto own = m.Create(cfg, Access::WriteDelete, Share::Read | Share::Write, Disposition::OpenExisting, false);
     ASSERT_TRUE(own);
     ExpectRefused(m, Error::SharingViolation, [&] {
         return m.Create(cfg, Access::Read, Share::Read | Share::Write, Disposition::OpenExisting, false) != nullptr;
     });
     // Sharing everything, the same open that was just refused succeeds.
     EXPECT_TRUE(m.Create(cfg, Access::Read, Share::All, Disposition::OpenExisting, false));
 }},
{"AttributesAloneMeetNoSharingAndNeitherReadNorWrite", ModelProfile::Ntfs,
 "CreateFileW, dwDesiredAccess (attributes queried even where reading would be denied); "
 "File Access Rights Constants", false,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\dm.cfg)";
     m.WriteFile(cfg, "x");
     // The hold shares nothing, yet the attributes-only open below still succeeds.
     const auto hold = m.Hold(cfg, 0);
     const auto peek = m.Create(cfg, Access::Attributes, 0, Disposition::OpenExisting, false);
     ASSERT_TRUE(peek);
     EXPECT_EQ(peek->Attributes(), Attribute::Archive);
     char byte;
     // The handle can report attributes but not read; the failure is AccessDenied, not a sharing
     // error.
     EXPECT_EQ(peek->Read(&byte, 1), std::nullopt);
     EXPECT_EQ(m.LastError(), Error::AccessDenied);
     EXPECT_FALSE(peek->Write("x", 1));
     // Without delete access, both renaming and marking for delete are refused on this handle.
     EXPECT_FALSE(peek->RenameTo(Verbatim(kRoot + R"(\x.cfg)"), false));
     EXPECT_FALSE(peek->DeleteOnClose());
     EXPECT_EQ(m.LastError(), Error::AccessDenied);
 }},
{"IdentityIsOneFilesWhicheverNameOpensIt", ModelProfile::Ntfs,
 "GetFileInformationByHandle, BY_HANDLE_FILE_INFORMATION (volume serial number, file index, number of links)",
 false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\data\Dm.cfg)", "a");
     m.WriteFile(kRoot + R"(\data\other.cfg)", "a");
     m.WriteFile(R"(D:\Games\Velt\data\Dm.cfg)", "a");
     // A folder link, so the same file can be reached through a second path with different case.
     m.MakeLink(kRoot + R"(\linked)", kRoot + R"(\data)");
     const auto first = IdentityOf(m, kRoot + R"(\data\Dm.cfg)");
     ASSERT_TRUE(first);
     EXPECT_EQ(first->links, 1u);
     // Identity compares the volume and file index, so the link path and the stored path are the
     // same file.
     EXPECT_TRUE(first->SameFile(*IdentityOf(m, kRoot + R"(\LINKED\dm.CFG)")));
     EXPECT_FALSE(first->SameFile(*IdentityOf(m, kRoot + R"(\data\other.cfg)")));
     // Different files on C: share the volume and differ only in index, while the D: file has
     // another volume.
     EXPECT_EQ(first->volume, IdentityOf(m, kRoot + R"(\data\other.cfg)")->volume);
     EXPECT_NE(first->volume, IdentityOf(m, R"(D:\Games\Velt\data\Dm.cfg)")->volume);
 }},
{"RenameByHandleNeedsDeleteAccessAndMeetsMovesRules", ModelProfile::Ntfs,
 "SetFileInformationByHandle, FileRenameInfo; FILE_RENAME_INFO; FILE_RENAME_INFORMATION (ntifs.h), Remarks", false,
 [](WindowsModel& m) {
     const auto to = [](const std::string& name) { return Verbatim(kRoot + "\\" + name); };
     m.WriteFile(kRoot + R"(\taken.cfg)", "taken");
     m.WriteFile(kRoot + R"(\ro.cfg)", "ro", Attribute::ReadOnly);
     m.MakeFolder(kRoot + R"(\folder.cfg)");
     m.MakeFolder(R"(D:\)");
     // A handle with plain write access lacks delete access, so RenameTo is refused before any
     // target check is made.
     const auto plain = m.Create(kRoot + R"(\w.tmp)", Access::Write, Share::Read, Disposition::CreateNew, false);
     ExpectRefused(m, Error::AccessDenied, [&] { return plain->RenameTo(to("w.cfg"), false); });
     const auto own = Own(m, kRoot + R"(\own.tmp)");
     // Without replace a taken target is AlreadyExists. With replace, a read-only file or a folder
     // target is AccessDenied, matching the Move rows.
     ExpectRefused(m, Error::AlreadyExists, [&] { return own->RenameTo(to("taken.cfg"), false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return own->RenameTo(to("ro.cfg"), true); });
     ExpectRefused(m, Error::AccessDenied, [&] { return own->RenameTo(to("folder.cfg"), true); });
     ExpectRefused(m, Error::NotSameDevice, [&] { return own->RenameTo(R"(\\?\D:\own.cfg)", false); });
     ExpectRefused(m, Error::InvalidName, [&] { return own->RenameTo(kRoot + R"(\own.cfg)", false); });
     EXPECT_TRUE(own->Write("mine", 4));
     // Content written through the handle moves with it: taken.cfg now holds "mine" and own.tmp is
     // gone.
     EXPECT_TRUE(own->RenameTo(to("taken.cfg"), true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\taken.cfg)"), "mine");
     EXPECT_FALSE(m.Exists(kRoot + R"(\own.tmp)"));
 }},
{"DeleteOnCloseGoesWithTheLastHandleWhereverRenamed", ModelProfile::Ntfs,
 "FILE_DISPOSITION_INFORMATION (ntddk.h), Remarks (DELETE access; deleted once every handle is closed); "
 "MS-FSCC FileDispositionInformation", false,
 [](WindowsModel& m) {
     const std::string moved = kRoot + R"(\data\moved.cfg)";
     m.MakeFolder(kRoot + R"(\data)");
     const auto plain = m.Create(kRoot + R"(\w.tmp)", Access::Write, Share::Read, Disposition::CreateNew, false);
     // DeleteOnClose needs delete access too, which a plain write handle lacks.
     ExpectRefused(m, Error::AccessDenied, [&] { return plain->DeleteOnClose(); });
     const auto own = Own(m, kRoot + R"(\own.tmp)");
     // The file is renamed through its own handle, so the delete mark below applies at the new
     // name, not at own.tmp.
     EXPECT_TRUE(own->RenameTo(Verbatim(moved), false));
     // This reader must share everything, Delete included, because the open `own` handle has
     // delete access.
     const auto reader = m.Create(moved, Access::Read, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(reader);
     EXPECT_TRUE(own->DeleteOnClose());
     // After the marked handle closes the file lingers, because the reader is still open.
     EXPECT_TRUE(own->Close());
     // While the delete is pending, a new open of the name is refused with AccessDenied.
     ExpectRefused(m, Error::AccessDenied, [&] { return ReadVia(m, moved).has_value(); });
     // Closing the last handle completes the delete at the renamed place.
     EXPECT_TRUE(reader->Close());
     EXPECT_FALSE(m.Exists(moved));
 }},
{"HardLinksShareAttributesAndData", ModelProfile::Ntfs,
 "Hard Links and Junctions (changes and attributes show through every link; a listing shows the old attributes "
 "at the other links); DeleteFileW removes one name", false,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\data\dm.cfg)", copy = kRoot + R"(\data\copy.cfg)";
     m.WriteFile(cfg, "old");
     // A second name for the same file, so the link count rises to 2.
     m.MakeHardLink(copy, cfg);
     EXPECT_EQ(IdentityOf(m, cfg)->links, 2u);
     EXPECT_TRUE(IdentityOf(m, cfg)->SameFile(*IdentityOf(m, copy)));
     // The read-only mark set through one name shows through the other.
     EXPECT_TRUE(m.SetAttributes(copy, Attribute::ReadOnly));
     EXPECT_EQ(m.GetAttributes(cfg), Attribute::ReadOnly);
     // The listing of cfg still shows Archive while the listing of copy shows ReadOnly: listings
     // report what each name last recorded, not the shared file's current state.
     EXPECT_EQ(m.Find(cfg)->front().attributes, Attribute::Archive);
     EXPECT_EQ(m.Find(copy)->front().attributes, Attribute::ReadOnly);
     // Read-only is cleared first, because WriteVia's truncation would otherwise be refused.
     EXPECT_TRUE(m.SetAttributes(cfg, Attribute::Normal));
     EXPECT_TRUE(WriteVia(m, copy, "new"));
     EXPECT_EQ(m.ReadFile(cfg), "new");
     // Deleting one name leaves the data under the other, and the count drops back to 1.
     EXPECT_TRUE(m.Delete(copy));
     EXPECT_EQ(m.ReadFile(cfg), "new");
     EXPECT_EQ(IdentityOf(m, cfg)->links, 1u);
 }},
{"PatternsMatchShortNamesToo", ModelProfile::Ntfs,
 "The Old New Thing, \"Why does FindFirstFile find short names?\"; Naming Files, Paths, and Namespaces, "
 "Short vs. Long Names (a short name opens the file too)", false,
 [](WindowsModel& m) {
     for (const char* name : {"dm.cfg", "dm.cfgold", "abc.cfg2", "x.cfg~", "notes.txt"})
         m.WriteFile(kRoot + R"(\data\)" + name, name);
     // "*.cfg" also matches names whose long extension only starts with cfg, because their short
     // names end in .CFG. notes.txt is not matched.
     EXPECT_EQ(Names(m, kRoot + R"(\data\*.cfg)"),
               (std::vector<std::string>{"abc.cfg2", "dm.cfg", "dm.cfgold", "x.cfg~"}));
     EXPECT_EQ(Names(m, kRoot + R"(\data\*.txt)"), std::vector<std::string>{"notes.txt"});
     // DM~1.CFG reaches dm.cfgold, not dm.cfg, and opens it as the long name would.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\DM~1.CFG)"), "dm.cfgold");
     // A short name is taken for CreateNew just as the long name is.
     ExpectRefused(m, Error::FileExists, [&] {
         return m.Create(kRoot + R"(\data\dm~1.cfg)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
     m.WriteFile(kRoot + R"(\data\dm.cfgnew)", "second");
     // The next dm file with a longer extension takes the next ~ number.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\data\DM~2.CFG)"), "second");
 }},
{"ALinkIsAnEntryOfItsOwn", ModelProfile::Ntfs,
 "Symbolic Link Effects on File Systems Functions: CreateFile, DeleteFile, FindFirstFile, GetFileAttributes", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     // Without following, the link reports its own attributes: ReparsePoint plus Archive.
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
     // The last argument true opens the link itself instead of its target.
     auto link = m.Create(kRoot + R"(\current.cfg)", Access::Read, Share::All, Disposition::OpenExisting, true);
     ASSERT_TRUE(link);
     EXPECT_EQ(link->Attributes(), Attribute::ReparsePoint | Attribute::Archive);
     link.reset();
     // A plain open follows the link and reads the target's content.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\current.cfg)"), "mine");
     EXPECT_EQ(m.Find(kRoot + R"(\current.cfg)")->front().attributes, Attribute::ReparsePoint | Attribute::Archive);
     // Delete removes the link name only, and the target keeps its content.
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
     // The moved name keeps the reparse attribute, so the link itself moved, not its target.
     EXPECT_TRUE(m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\moved.cfg)", false));
     EXPECT_EQ(m.Attributes(kRoot + R"(\moved.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
     // A replace onto a link replaces the link entry, and the target's content is untouched.
     EXPECT_TRUE(m.Move(kRoot + R"(\new.cfg)", kRoot + R"(\b.cfg)", true));
     EXPECT_EQ(m.Attributes(kRoot + R"(\b.cfg)"), Attribute::Archive);
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"SetAttributesActsOnTheLink", ModelProfile::Ntfs,
 "Symbolic Link Effects on File Systems Functions, SetFileAttributes (\"... for the symbolic link\")", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine", Attribute::ReadOnly);
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     // The attributes are set on the link, so the target stays read-only.
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\current.cfg)", Attribute::Normal));
     EXPECT_EQ(m.Attributes(kOutside), Attribute::ReadOnly | Attribute::Archive);
     // Normal clears Archive on the link but leaves ReparsePoint, which marks it as a link.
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
     // "*" also lists "." and "..". The entry written with the non-UTF-8 name does not appear in
     // any listing.
     EXPECT_EQ(Names(m, kRoot + R"(\data\*)"), (std::vector<std::string>{".", "..", "A.CFG", "b.cfg", "c.txt"}));
     // "?" matches exactly one character, and the pattern's case is ignored.
     EXPECT_EQ(Names(m, kRoot + R"(\data\?.TXT)"), std::vector<std::string>{"c.txt"});
     EXPECT_EQ(Names(m, R"(\\?\)" + kRoot + R"(\data\*.cfg)"), (std::vector<std::string>{"A.CFG", "b.cfg"}));
     // An empty match in an existing folder is FileNotFound, while a missing folder is
     // PathNotFound.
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
     // Flush needs write access, so it fails on a read handle, as Write does.
     EXPECT_FALSE(reader->Flush());
     EXPECT_FALSE(reader->Write("x", 1));
     EXPECT_EQ(m.LastError(), Error::AccessDenied);
     auto writer = m.Create(kRoot + R"(\dm.cfg)", Access::Write, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(writer);
     char byte;
     // A write handle cannot read.
     EXPECT_EQ(writer->Read(&byte, 1), std::nullopt);
     // OpenExisting does not truncate and writing starts at offset 0, so "T" overwrites only the
     // first byte: "text" becomes "Text".
     EXPECT_TRUE(writer->Write("T", 1));
     EXPECT_TRUE(writer->Flush());
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "Text");
 }},
{"TruncatingAHiddenFileRefused", ModelProfile::Ntfs,
 "CreateFileW, Remarks (Files): written for CREATE_ALWAYS on a hidden or system file; TRUNCATE_EXISTING assumed alike",
 true,
 [](WindowsModel& m) {
     // A hidden file refuses truncation on open.
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::Hidden);
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kRoot + R"(\dm.cfg)", "new"); });
     // Opening without truncating is allowed; "new" overwrites the three bytes of "old" in place.
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\dm.cfg)", "new", Disposition::OpenExisting));
 }},
{"DeletedWhileHeldTheNameStaysUntilTheLastHandle", ModelProfile::Ntfs,
 "DeleteFileW, Remarks (marked for deletion on close; CreateFile of it fails with ERROR_ACCESS_DENIED); "
 "that Windows 10 1903 frees the name at once is not documented", false,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\dm.cfg)", tmp = kRoot + R"(\dm.tmp)";
     m.WriteFile(cfg, "text");
     m.WriteFile(tmp, "new");
     const auto reader = m.Create(cfg, Access::Read, Share::All, Disposition::OpenExisting, false);
     ASSERT_TRUE(reader);
     // The delete succeeds because the reader shares Delete, but it only marks the file.
     EXPECT_TRUE(m.Delete(cfg));
     // The marked name stays listed until the last handle closes.
     EXPECT_EQ(Names(m, kRoot + R"(\dm.*)"), (std::vector<std::string>{"dm.cfg", "dm.tmp"}));
     // Every call that names a pending-delete file fails with AccessDenied, CreateNew and queries
     // included, and ExpectRefused checks none of them changed the namespace.
     ExpectRefused(m, Error::AccessDenied, [&] { return ReadVia(m, cfg).has_value(); });
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, cfg, "x", Disposition::CreateNew); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(tmp, cfg, true); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(cfg, kRoot + R"(\x.cfg)", false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(cfg); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.GetAttributes(cfg).has_value(); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.FinalPath(cfg).has_value(); });
     char bytes[8];
     // The existing handle still reads the full 4 bytes of "text".
     EXPECT_EQ(reader->Read(bytes, sizeof bytes), 4u);
     EXPECT_TRUE(reader->Close());
     EXPECT_FALSE(m.Exists(cfg));
     // After the last close the name is free, and CreateNew succeeds on it.
     EXPECT_TRUE(WriteVia(m, cfg, "again", Disposition::CreateNew));
 }},
{"FinalPathFollowsLinksInStoredCase", ModelProfile::Ntfs,
 "GetFinalPathNameByHandleW, Remarks (the path fully resolved: a symbolic link's target); "
 "FILE_NAME_NORMALIZED | VOLUME_NAME_DOS", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.WriteFile(kRoot + R"(\Data\Dm.cfg)", "x");
     m.MakeLink(kRoot + R"(\data\current.cfg)", kOutside);
     m.MakeLink(kRoot + R"(\linked)", kRoot + R"(\Data)");
     m.WriteFile(R"(\\server\games\Velt\dm.cfg)", "x");
     // The result is verbatim and uses the stored case, "Data\Dm.cfg", whatever case the path was
     // given in.
     EXPECT_EQ(m.FinalPath(R"(c:\games\velt\DATA\dm.CFG)"), Verbatim(kRoot + R"(\Data\Dm.cfg)"));
     // Links in the path are resolved, so the folder link yields the real folder's path.
     EXPECT_EQ(m.FinalPath(kRoot + R"(\linked\dm.cfg)"), Verbatim(kRoot + R"(\Data\Dm.cfg)"));
     EXPECT_EQ(m.FinalPath(kRoot + R"(\linked)"), Verbatim(kRoot + R"(\Data)"));
     // A file link resolves to its target outside the game folder.
     EXPECT_EQ(m.FinalPath(kRoot + R"(\data\current.cfg)"), Verbatim(kOutside));
     EXPECT_EQ(m.FinalPath(R"(\\?\UNC\server\games\velt\DM.CFG)"), R"(\\?\UNC\server\games\Velt\dm.cfg)");
     ExpectRefused(m, Error::FileNotFound, [&] { return m.FinalPath(kRoot + R"(\gone.cfg)").has_value(); });
 }},
{"DrivesInUseAreTheModelsAndTheLettersTaken", ModelProfile::Ntfs,
 "GetLogicalDrives (bit 0 is drive A)", false,
 [](WindowsModel& m) {
     // Bit 0 is A:, so the model's own C: is 1 shifted by 2.
     EXPECT_EQ(m.DrivesInUse(), 1u << 2);
     m.MakeFolder(R"(D:\)");
     m.MakeFolder(R"(\\server\games)");
     // The letters set here are added to those the model's own volumes use: C:, D: and Z: come
     // out, and the share takes no letter.
     m.SetDrivesInUse(1u << 25);
     EXPECT_EQ(m.DrivesInUse(), (1u << 2) | (1u << 3) | (1u << 25));
 }},
{"SleepIsRecordedNotSlept", ModelProfile::Ntfs, "the model's own: tests count the waits", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     // The hold lasts 80 model milliseconds and ends only as Sleep advances the model's clock.
     m.HoldFor(kRoot + R"(\dm.cfg)", Share::Read, 80);
     m.Sleep(30);
     // After 30 ms the hold still shares only reading, so the delete is refused.
     ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     // 30 + 60 = 90 ms passes 80, so the hold is gone and the delete below succeeds.
     m.Sleep(60);
     EXPECT_EQ(m.Sleeps(), (std::vector<unsigned>{30, 60}));
     EXPECT_EQ(m.SleptMilliseconds(), 90u);
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg)"));
 }},
// ---- Wine ----
{"WineDeleteOfALinkRemovesItsTarget", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\dm.cfg.new)", kOutside);
     // Under Wine, deleting through the link removes the target file, and the link stays.
     EXPECT_TRUE(m.Delete(kRoot + R"(\dm.cfg.new)"));
     EXPECT_FALSE(m.Exists(kOutside));
     EXPECT_TRUE(m.Exists(kRoot + R"(\dm.cfg.new)"));
     // The link now dangles, so a second delete finds no file.
     ExpectRefused(m, Error::FileNotFound, [&] { return m.Delete(kRoot + R"(\dm.cfg.new)"); });
 }},
{"WineSetAttributesOfALinkMarksItsTarget", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     // Setting attributes through the link marks the target, and the target drops its Archive bit.
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\current.cfg)", Attribute::ReadOnly));
     EXPECT_EQ(m.Attributes(kOutside), Attribute::ReadOnly);
 }},
{"WineCreateNewOnADanglingLinkFails", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.MakeLink(kRoot + R"(\current.cfg.tmp)", kOutside);
     // CreateNew on a dangling link fails here as it does in the NTFS profile.
     ExpectRefused(m, Error::FileExists, [&] {
         return m.Create(kRoot + R"(\current.cfg.tmp)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"WineReplaceOntoALinkReplacesTheLink", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     m.WriteFile(kRoot + R"(\current.tmp)", "new");
     // A replace onto the link replaces the link entry, and the target is untouched.
     EXPECT_TRUE(m.Move(kRoot + R"(\current.tmp)", kRoot + R"(\current.cfg)", true));
     EXPECT_EQ(m.Attributes(kRoot + R"(\current.cfg)"), Attribute::Archive);
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"WineReplacesAReadOnlyTargetButWillNotDeleteIt", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\skin.tga)", "skin", Attribute::ReadOnly);
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     // A read-only file still refuses Delete under Wine.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\skin.tga)"); });
     // Yet a replace onto the read-only file succeeds, unlike the NTFS profile, which refuses it.
     EXPECT_TRUE(m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "new");
 }},
{"WineShowsALinkAsItsTarget", ModelProfile::Wine, "docs/WINE.md, measured (FileAttributeTagInfo too)", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine", Attribute::Hidden);
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     // The link shows the target's attributes with no ReparsePoint bit, whether queried, opened as
     // the link or listed.
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), Attribute::Hidden | Attribute::Archive);
     auto file = m.Create(kRoot + R"(\current.cfg)", Access::Read, Share::All, Disposition::OpenExisting, true);
     ASSERT_TRUE(file);
     EXPECT_EQ(file->Attributes(), Attribute::Hidden | Attribute::Archive);
     EXPECT_EQ(m.Find(kRoot + R"(\current.cfg)")->front().attributes, Attribute::Hidden | Attribute::Archive);
 }},
{"WineSharesAsWindows", ModelProfile::Wine,
 "docs/WINE.md, measured (a replace onto a file held sharing everything refused too)", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "held");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     {
         const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::Read | Share::Write);
         // As on NTFS, a replace onto a held file is AccessDenied, while a delete or rename of it
         // is a sharing violation.
         ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
         ExpectRefused(m, Error::SharingViolation, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
         ExpectRefused(m, Error::SharingViolation,
                       [&] { return m.Move(kRoot + R"(\dm.cfg)", kRoot + R"(\x.cfg)", false); });
     }
     const auto hold = m.Hold(kRoot + R"(\dm.cfg)", Share::All);
     // Even a holder that shares everything refuses the replace.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", kRoot + R"(\dm.cfg)", true); });
 }},
{"WineKeepsADeletedHeldFileAsItWasUntilItsLastHandle", ModelProfile::Wine,
 "Wine 8, measured: the delete succeeds, the name stays listed and opens; CREATE_NEW on it ERROR_FILE_EXISTS, "
 "a replace onto it ERROR_ACCESS_DENIED; moved away meanwhile it stays", false,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\dm.cfg)";
     m.WriteFile(cfg, "text");
     m.WriteFile(kRoot + R"(\dm.tmp)", "new");
     {
         const auto hold = m.Hold(cfg, Share::All);
         // The delete succeeds while held, but the file stays readable and listed under its name.
         EXPECT_TRUE(m.Delete(cfg));
         EXPECT_EQ(ReadVia(m, cfg), "text");
         EXPECT_EQ(Names(m, kRoot + R"(\dm.cfg)"), std::vector<std::string>{"dm.cfg"});
         // CreateNew on the deleted name reports FileExists here, where the NTFS profile reports
         // AccessDenied.
         ExpectRefused(m, Error::FileExists, [&] { return WriteVia(m, cfg, "x", Disposition::CreateNew); });
         ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kRoot + R"(\dm.tmp)", cfg, true); });
     }
     // Once the hold ends the file is gone.
     EXPECT_FALSE(m.Exists(cfg));
     m.WriteFile(cfg, "text");
     {
         const auto hold = m.Hold(cfg, Share::All);
         EXPECT_TRUE(m.Delete(cfg));
         // A deleted but held file can still be moved, and after the hold ends it survives at its
         // new name with its content.
         EXPECT_TRUE(m.Move(cfg, kRoot + R"(\moved.cfg)", false));
     }
     EXPECT_EQ(m.ReadFile(kRoot + R"(\moved.cfg)"), "text");
 }},
{"WineRefusesAReplaceOntoALinkToAFolder", ModelProfile::Wine,
 "Wine 8, measured: MoveFileExW with MOVEFILE_REPLACE_EXISTING gives ERROR_ACCESS_DENIED; the link shows as "
 "FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT to GetFileAttributesW and FindFirstFileW", false,
 [](WindowsModel& m) {
     m.MakeFolder(R"(C:\Users\player\Documents\skins)");
     m.MakeLink(kRoot + R"(\current.cfg)", R"(C:\Users\player\Documents\skins)");
     m.WriteFile(kRoot + R"(\current.tmp)", "new");
     // A link to a folder shows as a directory that is also a reparse point.
     const std::uint32_t folderLink = Attribute::Directory | Attribute::ReparsePoint;
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\current.cfg)"), folderLink);
     EXPECT_EQ(m.Find(kRoot + R"(\current.cfg)")->front().attributes, folderLink);
     // A replace onto a link to a folder is refused.
     ExpectRefused(m, Error::AccessDenied,
                   [&] { return m.Move(kRoot + R"(\current.tmp)", kRoot + R"(\current.cfg)", true); });
 }},
{"WineRefusesAReplaceOntoALinkWhoseFileIsHeld", ModelProfile::Wine,
 "Wine 8, measured: MoveFileExW with MOVEFILE_REPLACE_EXISTING onto a Unix link whose file another handle holds "
 "(sharing everything) gives ERROR_ACCESS_DENIED; the link stays", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\current.cfg)", kOutside);
     m.WriteFile(kRoot + R"(\current.tmp)", "new");
     {
         // Holding the target, not the link, is enough to refuse a replace onto the link.
         const auto hold = m.Hold(kOutside, Share::All);
         ExpectRefused(m, Error::AccessDenied,
                       [&] { return m.Move(kRoot + R"(\current.tmp)", kRoot + R"(\current.cfg)", true); });
     }
     // Without the hold the replace succeeds on the link, and the target's content is unchanged.
     EXPECT_TRUE(m.Move(kRoot + R"(\current.tmp)", kRoot + R"(\current.cfg)", true));
     EXPECT_EQ(m.ReadFile(kOutside), "mine");
 }},
{"WineMoveOfALinkMovesItsTarget", ModelProfile::Wine, "docs/WINE.md, measured", false,
 [](WindowsModel& m) {
     m.WriteFile(kOutside, "mine");
     m.MakeLink(kRoot + R"(\a.cfg)", kOutside);
     // Moving a link moves its target: moved.cfg becomes a plain file with the target's data, and
     // kOutside disappears.
     EXPECT_TRUE(m.Move(kRoot + R"(\a.cfg)", kRoot + R"(\moved.cfg)", false));
     EXPECT_EQ(m.Attributes(kRoot + R"(\moved.cfg)"), Attribute::Archive);
     EXPECT_EQ(m.ReadFile(kRoot + R"(\moved.cfg)"), "mine");
     EXPECT_FALSE(m.Exists(kOutside));
     // The old link name remains as a link, now pointing at nothing.
     EXPECT_EQ(m.Attributes(kRoot + R"(\a.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
 }},
{"WineFinalPathFollowsUnixLinks", ModelProfile::Wine,
 "Wine 8, measured: GetFinalPathNameByHandleW through a Unix link to a file and through one to a folder", false,
 [](WindowsModel& m) {
     m.WriteFile(R"(C:\Real\Target.cfg)", "x");
     m.MakeLink(kRoot + R"(\link.cfg)", R"(C:\Real\Target.cfg)");
     m.MakeLink(kRoot + R"(\folder)", R"(C:\Real)");
     // Final paths resolve both a file link and a folder link to the real location in its stored
     // case.
     EXPECT_EQ(m.FinalPath(kRoot + R"(\link.cfg)"), R"(\\?\C:\Real\Target.cfg)");
     EXPECT_EQ(m.FinalPath(kRoot + R"(\folder\target.cfg)"), R"(\\?\C:\Real\Target.cfg)");
     EXPECT_EQ(m.FinalPath(kRoot + R"(\folder)"), R"(\\?\C:\Real)");
 }},
{"WinePatternsMatchShortNamesToo", ModelProfile::Wine,
 "Wine 8, measured: *.cfg finds dm.cfgold, abc.cfg2 and x.cfg~ (Wine's short names are hashed, DM~~~K24.CFG: "
 "the model keeps NTFS's form)", false,
 [](WindowsModel& m) {
     // plain.cfg matches by its long name; the other three match only through their short names.
     for (const char* name : {"dm.cfgold", "abc.cfg2", "x.cfg~", "plain.cfg"}) m.WriteFile(kRoot + "\\" + name, name);
     EXPECT_EQ(Names(m, kRoot + R"(\*.cfg)"),
               (std::vector<std::string>{"abc.cfg2", "dm.cfgold", "plain.cfg", "x.cfg~"}));
 }},
{"WineShowsDevicesAsFilesThatOpenAsDevices", ModelProfile::Wine,
 "Wine 8, measured: a Unix link to /dev/zero and a FIFO are listed as files (0x20), GetFileAttributesW fails "
 "(ERROR_INVALID_PARAMETER), they open as FILE_TYPE_CHAR and FILE_TYPE_PIPE, /dev/zero reads zeros; "
 "a FIFO's read blocks (the model fails it and counts it)", false,
 [](WindowsModel& m) {
     // Z: stands for the Unix root under Wine, so the device lives at Z:\dev\zero.
     m.MakeDevice(R"(Z:\dev\zero)", win::FileType::Character);
     m.MakeLink(kRoot + R"(\data\zero.cfg)", R"(Z:\dev\zero)");
     m.MakeDevice(kRoot + R"(\data\fifo.cfg)", win::FileType::Pipe);
     EXPECT_EQ(Names(m, kRoot + R"(\data\*.cfg)"), (std::vector<std::string>{"fifo.cfg", "zero.cfg"}));
     // The listing shows the device link as an ordinary archive file.
     EXPECT_EQ(m.Find(kRoot + R"(\data\zero.cfg)")->front().attributes, Attribute::Archive);
     // GetAttributes fails on both device entries, and the model reports the failure as
     // Error::Other.
     ExpectRefused(m, Error::Other, [&] { return m.GetAttributes(kRoot + R"(\data\zero.cfg)").has_value(); });
     ExpectRefused(m, Error::Other, [&] { return m.GetAttributes(kRoot + R"(\data\fifo.cfg)").has_value(); });
     // The buffer starts filled with ones, so reading zeros shows the read really wrote them.
     char bytes[4] = {1, 1, 1, 1};
     const auto zero = m.Create(kRoot + R"(\data\zero.cfg)", Access::Read, Share::All, Disposition::OpenExisting, false);
     EXPECT_EQ(zero->Type(), win::FileType::Character);
     EXPECT_EQ(zero->Read(bytes, sizeof bytes), 4u);
     EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
     const auto fifo = m.Create(kRoot + R"(\data\fifo.cfg)", Access::Read, Share::All, Disposition::OpenExisting, false);
     EXPECT_EQ(fifo->Type(), win::FileType::Pipe);
     // A read from the pipe fails instead of blocking, and the model counts each such read.
     EXPECT_EQ(fifo->Read(bytes, sizeof bytes), std::nullopt);
     EXPECT_EQ(m.BlockedReads(), 1u);
 }},
// ---- Program Files, virtualized ----
{"InstallFilesAreCopiedOnWrite", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (writes redirected, virtual "
 "locations read first); the copy of the old content on open, never flushed: assumed", false,
 [](WindowsModel& m) {
     const std::string cfg = kProtected + R"(\data\dm.cfg)";
     const std::string copy = R"(C:\Users\player\AppData\Local\VirtualStore\Program Files (x86)\Velt\data\dm.cfg)";
     m.WriteFile(cfg, "old text");
     // Files under the protected folder map to a copy under the user's VirtualStore with the same
     // relative path.
     EXPECT_EQ(m.VirtualStorePath(cfg), copy);
     // Opening to write makes the copy with the old content at open time, so the write lands in
     // the copy.
     auto file = m.Create(cfg, Access::Write, Share::Read, Disposition::OpenExisting, false);
     ASSERT_TRUE(file);
     // "new" overwrites the first three bytes of "old text", giving "new text".
     EXPECT_TRUE(file->Write("new", 3));
     file.reset();
     // The copy's bytes were never flushed, so after a power cut the game reads an empty file.
     EXPECT_EQ(m.GameReadAfterPowerCut(cfg), "");
     // The install's own file keeps its content, while reads through the model see the copy first.
     EXPECT_EQ(m.ReadFile(cfg), "old text");
     EXPECT_EQ(m.ReadFile(copy), "new text");
     EXPECT_EQ(ReadVia(m, cfg), "new text");
     EXPECT_EQ(m.GameRead(cfg), "new text");
     // Later writes go to the copy too, and the install's file stays "old text".
     EXPECT_TRUE(WriteVia(m, cfg, "newer"));
     EXPECT_EQ(m.GameRead(cfg), "newer");
     EXPECT_EQ(m.ReadFile(cfg), "old text");
 }},
{"NewFilesGoToTheVirtualStore", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games", false,
 [](WindowsModel& m) {
     m.MakeFolder(kProtected + R"(\data)");
     // CreateNew in a protected folder creates the file only in the virtual store.
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\current.cfg)", "chosen", Disposition::CreateNew));
     EXPECT_FALSE(m.Exists(kProtected + R"(\data\current.cfg)"));
     EXPECT_EQ(m.ReadFile(*m.VirtualStorePath(kProtected + R"(\data\current.cfg)")), "chosen");
     EXPECT_EQ(m.GameRead(kProtected + R"(\data\current.cfg)"), "chosen");
     // A missing parent folder in the install is still PathNotFound; the store does not make one
     // up.
     ExpectRefused(m, Error::PathNotFound, [&] {
         return m.Create(kProtected + R"(\nothing\x.cfg)", Access::Write, 0, Disposition::CreateNew, false) != nullptr;
     });
 }},
{"DeleteOfAnInstallOnlyFileRefused", ModelProfile::ProgramFiles,
 "Using the VirtualizeDeleteFile Fix (Windows 7 application compatibility): the virtual copy can be deleted, "
 "a file not virtualized cannot", false,
 [](WindowsModel& m) {
     const std::string skin = kProtected + R"(\skins\generic.tga)";
     m.WriteFile(skin, "install");
     // A file that exists only in the install cannot be deleted.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(skin); });
     // A write creates the copy, and deleting then removes the copy so the install's file shows
     // again.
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
     // dm.tmp exists only in the virtual store.
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\dm.tmp)", "new", Disposition::CreateNew));
     // A replace onto an install-only name is refused, and a move of it away or a change to its
     // attributes is refused too.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kProtected + R"(\data\dm.tmp)", cfg, true); });
     // Without replace the install's name counts as taken.
     ExpectRefused(m, Error::AlreadyExists, [&] { return m.Move(kProtected + R"(\data\dm.tmp)", cfg, false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(cfg, kProtected + R"(\data\old.cfg)", false); });
     ExpectRefused(m, Error::AccessDenied, [&] { return m.SetAttributes(cfg, Attribute::Normal); });
     const auto own = Own(m, kProtected + R"(\data\own.tmp)");
     ExpectRefused(m, Error::AccessDenied, [&] { return own->RenameTo(Verbatim(cfg), true); });
     // Writing creates a copy, after which the replace lands on the copy.
     EXPECT_TRUE(WriteVia(m, cfg, "copy"));
     EXPECT_TRUE(m.Move(kProtected + R"(\data\dm.tmp)", cfg, true));  // onto the copy
     EXPECT_EQ(m.GameRead(cfg), "new");
     EXPECT_EQ(m.ReadFile(cfg), "install");
 }},
{"FinalPathIsTheVirtualStoreCopyWhereThereIsOne", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (virtual locations first); "
 "a folder stays the install's: assumed", false,
 [](WindowsModel& m) {
     const std::string cfg = kProtected + R"(\data\dm.cfg)", fresh = kProtected + R"(\data\current.cfg)";
     m.WriteFile(cfg, "install");
     // With no copy, the final path is the install's file.
     EXPECT_EQ(m.FinalPath(cfg), Verbatim(cfg));
     EXPECT_TRUE(WriteVia(m, cfg, "copy"));
     // Once a copy exists, the final path points to it, and so does the final path of a file made
     // only in the store.
     EXPECT_EQ(m.FinalPath(cfg), Verbatim(*m.VirtualStorePath(cfg)));
     EXPECT_TRUE(WriteVia(m, fresh, "fresh", Disposition::CreateNew));
     EXPECT_EQ(m.FinalPath(fresh), Verbatim(*m.VirtualStorePath(fresh)));
     // A folder's final path stays in the install.
     EXPECT_EQ(m.FinalPath(kProtected + R"(\data)"), Verbatim(kProtected + R"(\data)"));
 }},
{"TheVirtualStoresCopiesMeetTheSameRules", ModelProfile::ProgramFiles,
 "FILE_RENAME_INFORMATION (ntifs.h), Remarks; DeleteFileW, Remarks; Using the VirtualizeDeleteFile Fix", false,
 [](WindowsModel& m) {
     const std::string cfg = kProtected + R"(\data\dm.cfg)";
     m.WriteFile(cfg, "install");
     EXPECT_TRUE(WriteVia(m, cfg, "copy"));
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\dm.tmp)", "new", Disposition::CreateNew));
     {
         // The hold is on the store's copy, and it shares everything.
         const auto hold = m.Hold(*m.VirtualStorePath(cfg), Share::All);
         // A replace onto a held copy is refused, as for any held file.
         ExpectRefused(m, Error::AccessDenied, [&] { return m.Move(kProtected + R"(\data\dm.tmp)", cfg, true); });
         // The delete marks the copy, and while it is pending the game sees no file at all, not
         // the install's.
         EXPECT_TRUE(m.Delete(cfg));
         EXPECT_EQ(m.GameRead(cfg), std::nullopt);
     }
     // When the hold ends the copy is gone and the install's file shows again.
     EXPECT_EQ(m.GameRead(cfg), "install");
 }},
{"ListingsMergeBothLayers", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (virtual locations first)", false,
 [](WindowsModel& m) {
     m.WriteFile(kProtected + R"(\data\a.cfg)", "a");
     m.WriteFile(kProtected + R"(\data\b.cfg)", "b");
     // B.cfg names the existing b.cfg without regard to case, so this write makes its copy.
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\B.cfg)", "b2"));
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\c.cfg)", "c", Disposition::CreateNew));
     // The listing merges install and store: b.cfg appears once and c.cfg, made only in the store,
     // appears too.
     EXPECT_EQ(Names(m, kProtected + R"(\data\*.cfg)"), (std::vector<std::string>{"a.cfg", "b.cfg", "c.cfg"}));
 }},
{"ProgramsAreNotVirtualized", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (executable files)", false,
 [](WindowsModel& m) {
     m.WriteFile(kProtected + R"(\zorthdm.exe)", "MZ");
     // Executables are not redirected, so writing one in the protected folder is refused.
     ExpectRefused(m, Error::AccessDenied, [&] { return WriteVia(m, kProtected + R"(\zorthdm.exe)", "x"); });
     // The same holds for creating a new .bat file.
     ExpectRefused(m, Error::AccessDenied,
                   [&] { return WriteVia(m, kProtected + R"(\start.bat)", "x", Disposition::CreateNew); });
 }},
{"OutsideProtectedFoldersNothingIsVirtualized", ModelProfile::ProgramFiles,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (system-sensitive locations only)",
 false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "old", Attribute::ReadOnly);
     // Outside the protected folders the usual read-only rules apply, and there is no store path.
     ExpectRefused(m, Error::AccessDenied, [&] { return m.Delete(kRoot + R"(\dm.cfg)"); });
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\dm.cfg)", Attribute::Normal));
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\dm.cfg)", "new"));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\dm.cfg)"), "new");
     EXPECT_EQ(m.VirtualStorePath(kRoot + R"(\dm.cfg)"), std::nullopt);
 }},
// ---- A standard user, the game outside the protected folders ----
{"AStandardUsersGameFolderIsNotVirtualized", ModelProfile::StandardUser,
 "User Account Control for Game Developers, UAC Compatibility with Older Games (redirected only where the user "
 "may not write)", false,
 [](WindowsModel& m) {
     m.MakeFolder(kRoot + R"(\data)");
     m.MakeFolder(kProtected + R"(\data)");
     // The StandardUser profile writes into kRoot directly, with no copy and no store path.
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\data\current.cfg)", "here", Disposition::CreateNew));
     EXPECT_EQ(m.ReadFile(kRoot + R"(\data\current.cfg)"), "here");
     EXPECT_EQ(m.FinalPath(kRoot + R"(\data\current.cfg)"), Verbatim(kRoot + R"(\data\current.cfg)"));
     EXPECT_EQ(m.VirtualStorePath(kRoot + R"(\data\current.cfg)"), std::nullopt);
     // The protected folder is still redirected in this profile.
     EXPECT_TRUE(WriteVia(m, kProtected + R"(\data\current.cfg)", "there", Disposition::CreateNew));
     EXPECT_FALSE(m.Exists(kProtected + R"(\data\current.cfg)"));
     EXPECT_EQ(m.ReadFile(*m.VirtualStorePath(kProtected + R"(\data\current.cfg)")), "there");
 }},
// ---- Failures, the disk and power cuts on request (the model's own, for fault injection) ----
{"FailuresComeWhereAsked", ModelProfile::Ntfs, "the model's own: a failed write leaves half, a failed close closes",
 false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "text");
     // The second Write call fails. The first Close fails with DiskFull, and the first Read and
     // first Flush fail with the default error.
     m.FailAt(ModelCall::Write, 2);
     m.FailAt(ModelCall::Close, 1, Error::DiskFull);
     m.FailAt(ModelCall::Read, 1);
     m.FailAt(ModelCall::Flush, 1);
     const auto file = m.Create(kRoot + R"(\new.cfg)", Access::Write, Share::Read, Disposition::CreateNew, false);
     // The first Write succeeds in full.
     EXPECT_TRUE(file->Write("1234", 4));
     EXPECT_FALSE(file->Write("5678", 4));
     EXPECT_EQ(m.LastError(), Error::Other);
     // The failed second Write keeps half of its 4 bytes, so the file holds "1234" plus "56".
     EXPECT_EQ(m.ReadFile(kRoot + R"(\new.cfg)"), "123456");
     EXPECT_FALSE(file->Flush());
     // Only the first Flush fails; the next succeeds.
     EXPECT_TRUE(file->Flush());
     EXPECT_FALSE(file->Close());
     EXPECT_EQ(m.LastError(), Error::DiskFull);
     // The delete succeeds even though the handle shared only reading, which shows the failed
     // Close still closed it.
     EXPECT_TRUE(m.Delete(kRoot + R"(\new.cfg)"));
     EXPECT_FALSE(m.Exists(kRoot + R"(\new.cfg)"));
     // The first Read fails and ReadVia returns "", while the second ReadVia reads the content.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "");
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "text");
     EXPECT_EQ(m.Calls(ModelCall::Write), 2u);
     // The first ReadVia made one failing Read; the second read "text" and then hit end of file: 3
     // in all.
     EXPECT_EQ(m.Calls(ModelCall::Read), 3u);
 }},
{"AFullDiskTakesWhatFits", ModelProfile::Ntfs, "WriteFile, ERROR_DISK_FULL; what fits is written: assumed", true,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "0123456789");
     // Only 5 bytes remain free.
     m.SetFreeBytes(5);
     const auto file = m.Create(kRoot + R"(\new.cfg)", Access::Write, 0, Disposition::CreateNew, false);
     // Of 8 bytes, the 5 that fit are written and the call reports DiskFull.
     EXPECT_FALSE(file->Write("12345678", 8));
     EXPECT_EQ(m.LastError(), Error::DiskFull);
     EXPECT_EQ(m.ReadFile(kRoot + R"(\new.cfg)"), "12345");
     // Truncating dm.cfg frees its 10 bytes first, so the 10 new bytes fit.
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\dm.cfg)", "abcdefghij"));  // in the room the emptied file left
     // No room remains, so even one byte fails.
     EXPECT_FALSE(WriteVia(m, kRoot + R"(\x.cfg)", "k", Disposition::CreateNew));
     EXPECT_TRUE(file->Close());
     // Deleting new.cfg frees its 5 bytes, which makes room for 4 more.
     EXPECT_TRUE(m.Delete(kRoot + R"(\new.cfg)"));
     EXPECT_TRUE(WriteVia(m, kRoot + R"(\other.cfg)", "1234", Disposition::CreateNew));
 }},
{"OnlyFlushedBytesSurviveAPowerCut", ModelProfile::Ntfs,
 "FlushFileBuffers (written to the disk); names, lengths and attributes journaled by NTFS at once: assumed", true,
 [](WindowsModel& m) {
     const std::string cfg = kRoot + R"(\dm.cfg)", tmp = kRoot + R"(\dm.tmp)";
     m.WriteFile(cfg, "old");
     const auto file = m.Create(tmp, Access::Write, Share::Read, Disposition::CreateNew, false);
     EXPECT_TRUE(file->Write("new", 3));
     // Closing without a flush leaves the bytes at risk.
     EXPECT_TRUE(file->Close());
     // The game sees an empty file after a power cut.
     EXPECT_EQ(m.GameReadAfterPowerCut(tmp), "");
     EXPECT_TRUE(m.Move(tmp, cfg, true));
     EXPECT_EQ(m.GameRead(cfg), "new");
     // The rename itself survives a power cut, but it carries the unflushed data, so cfg's old
     // content is lost too.
     EXPECT_EQ(m.GameReadAfterPowerCut(cfg), "");
     // WriteVia flushes, so the content survives.
     EXPECT_TRUE(WriteVia(m, cfg, "flushed"));
     EXPECT_EQ(m.GameReadAfterPowerCut(cfg), "flushed");
     // Names survive a power cut as they are, even when data does not.
     EXPECT_EQ(m.PowerCutEntries(), m.Entries());
     // A truncation reaches the disk at once, so after a cut the file is empty.
     EXPECT_TRUE(m.Create(cfg, Access::Write, Share::Read, Disposition::TruncateExisting, false));
     EXPECT_EQ(m.GameReadAfterPowerCut(cfg), "");
 }},
{"BeforeEachCallRunsAtEveryCallAndKeepsTheError", ModelProfile::Ntfs, "the model's own", false,
 [](WindowsModel& m) {
     m.WriteFile(kRoot + R"(\dm.cfg)", "text");
     int calls = 0;
     // The hook runs before each model call, and its own GetAttributes call does not run the hook
     // again.
     m.BeforeEachCall([&] {
         ++calls;
         m.GetAttributes(kRoot + R"(\missing.cfg)");
     });
     EXPECT_FALSE(m.Create(kRoot + R"(\nothing\x.cfg)", Access::Read, Share::All, Disposition::OpenExisting, false));
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "text");
     // The hook's failing call does not replace the error of the call it preceded, and later calls
     // that succeed leave the error from the failed open.
     EXPECT_EQ(m.LastError(), Error::PathNotFound);
     EXPECT_EQ(calls, 4);  // the two opens and the two reads
 }},
// ---- Special files ----
{"FilesBehindOtherReparsePointsReadAsThemselves", ModelProfile::Ntfs,
 "Reparse Points (FILE_ATTRIBUTE_REPARSE_POINT on compressed, placeholder and deduplicated files); "
 "that their filters open the data also with FILE_FLAG_OPEN_REPARSE_POINT: assumed", true,
 [](WindowsModel& m) {
     // A reparse file that is not a link: its data belongs to the file itself.
     m.MakeReparseFile(kRoot + R"(\dm.cfg)", "text");
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\dm.cfg)"), Attribute::ReparsePoint | Attribute::Archive);
     EXPECT_EQ(m.Find(kRoot + R"(\dm.cfg)")->front().attributes, Attribute::ReparsePoint | Attribute::Archive);
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)"), "text");
     // It reads the same whether or not the reparse point is opened.
     EXPECT_EQ(ReadVia(m, kRoot + R"(\dm.cfg)", true), "text");
     EXPECT_TRUE(m.SetAttributes(kRoot + R"(\dm.cfg)", Attribute::ReadOnly));
     // SetAttributes keeps ReparsePoint on such a file.
     EXPECT_EQ(m.GetAttributes(kRoot + R"(\dm.cfg)"), Attribute::ReparsePoint | Attribute::ReadOnly);
 }},
};
// clang-format on

void PrintTo(const Rule& rule, std::ostream* out) {
    *out << rule.name;
}

// The parameterized test fixture; it adds nothing to the gtest base class.
class WindowsModelRule : public testing::TestWithParam<Rule> {};

TEST_P(WindowsModelRule, Holds) {
    // The row comes from the table through GetParam.
    const Rule& rule = GetParam();
    // The trace adds the row's source to every failure and marks rows the sources leave open.
    SCOPED_TRACE(std::string(rule.source) + (rule.assumed ? " [assumed worst case]" : ""));
    // Each row gets a fresh model, so no row sees another's files, holds or injected failures.
    WindowsModel model(ModelOptions{rule.profile, rule.windows11});
    rule.check(model);
}

// Each test is named after its row, so row names must be unique and use only letters, digits and
// underscores.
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
    // The script is run by its share path, so cmd starts in the share folder.
    const std::string plain = R"(cmd.exe /d /c ""\\fileserver\games\Velt\server.bat" dm")";
    const std::string pushd = R"(cmd.exe /d /c "pushd "\\fileserver\games\Velt" && "server.bat" dm")";
    // One case: the requested folder, the cmd command line, whether command extensions are on, the
    // folder where the script runs (nullopt if nothing runs) and whether cmd warns.
    struct Case {
        const char* what;
        std::string folder;
        std::string command;
        bool extensions;
        std::optional<std::string> runsIn;
        bool warned;
    };
    // The warning appears whenever the starting folder is a share, even when pushd then moves
    // there.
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
    // Each case gets a fresh model, so letters mapped by pushd in one case do not affect the next.
    for (const auto& c : cases) {
        WindowsModel model;
        // Extensions default to off unless the case or a /e: switch sets them; /e:on or /e:off in
        // the command line overrides the flag.
        const CmdStart start = model.CmdWorkingFolder(c.folder, c.command, c.extensions);
        EXPECT_EQ(start.folder, c.runsIn) << c.what;
        EXPECT_EQ(start.warned, c.warned) << c.what;
    }
}

// "pushd" (Windows Commands), Remarks: the highest unused drive letter from
// Z: down; "popd", Remarks: with command extensions it deletes the letter
// pushd made. Without a popd the letter stays in use after cmd.exe ends.
TEST(CmdWorkingFolder, PushdMapsTheHighestFreeLetterUntilAPopdAfterTheScript) {
    const std::string share = R"(\\fileserver\games\Velt)";
    const std::string pushd = R"(cmd.exe /d /c "pushd "\\fileserver\games\Velt" && x.bat a)";
    // Bits 2, 24 and 25 stand for C:, Y: and Z:.
    constexpr std::uint32_t c = 1u << 2, y = 1u << 24, z = 1u << 25;
    WindowsModel model;

    // The closing quote ends the /c string; with no popd, Z: stays mapped after cmd ends.
    CmdStart start = model.CmdWorkingFolder(share, pushd + "\"");
    EXPECT_EQ(start.folder, share);
    EXPECT_EQ(start.drive, 'Z');
    EXPECT_FALSE(start.released);
    EXPECT_EQ(model.DrivesInUse(), c | z);

    // With Z: taken, pushd maps Y:, and popd frees it, so only C: and Z: remain.
    start = model.CmdWorkingFolder(share, pushd + "&popd\"");
    EXPECT_EQ(start.drive, 'Y');
    EXPECT_TRUE(start.released);
    EXPECT_EQ(model.DrivesInUse(), c | z);

    // An argument's escaped `^&popd` is text; so is one inside quotes.
    for (const char* tail : {"^&popd\"", " \"&popd\"\""}) {
        // The escaped or quoted popd is text, so Y: stays mapped.
        start = model.CmdWorkingFolder(share, pushd + tail);
        EXPECT_FALSE(start.released) << tail;
        EXPECT_EQ(model.DrivesInUse(), c | y | z) << tail;
        // This keeps only Z: besides the model's own C:, so each pass again finds Y: free.
        model.SetDrivesInUse(z);
    }

    // Every letter from C: on taken: pushd fails, `&&` runs nothing, `&` the
    // script in the Windows folder, and popd has nothing to release.
    model.SetDrivesInUse(0x03FFFFFC);
    // Bits 2 to 25 set means C: to Z: are taken, so pushd maps nothing and `&&` runs nothing.
    start = model.CmdWorkingFolder(share, pushd + "&popd\"");
    EXPECT_EQ(start.folder, std::nullopt);
    EXPECT_EQ(start.drive, '\0');
    // With no letter mapped, popd has nothing to free.
    EXPECT_EQ(model.DrivesInUse(), 0x03FFFFFCu);
    // With `&` the script still runs, in the Windows folder, because the working folder fell back
    // there.
    EXPECT_EQ(model.CmdWorkingFolder(share, R"(cmd.exe /d /c "pushd "\\fileserver\games\Velt" & x.bat")").folder,
              R"(C:\Windows)");
}

}  // namespace
}  // namespace zorth::test
