/*
 * Builds the two worlds the platform contract tests run in. RealWorld sets up an InstallTree
 * temporary folder under the build's real platform and answers the scene-setting calls with native
 * Win32 or POSIX calls. ModelWorld keeps every file in one WindowsModel, which both the
 * ModelPlatform and the win::FileCalls view read and write. Tests plant files, marks, links and
 * open holds, run the platform, then look back through Read, Exists and Names. Relative texts
 * start with a backslash and are appended to Root().
 */
#include "tests/support/file_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/install_tree.h"
#include "tests/support/model_platform.h"
#include "tests/support/real_platform.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/scoped_win.h"
#include "platform/win32/win32_file_calls.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zorth::test {
namespace {

using win::Attribute;

// Lists a folder's direct entries by file name as UTF-8, sorted by byte value. If the folder
// cannot be opened, `error` is set instead of throwing, and the list comes back empty.
std::vector<std::string> SortedNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto utf8 = entry.path().filename().u8string();
        names.emplace_back(utf8.begin(), utf8.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Owns the temporary tree and the real platform. platform_ is declared after tree_, so it is built
// after the tree and destroyed before the tree removes its folder.
class RealWorld final : public FileWorld {
public:
    explicit RealWorld(std::string_view leaf) : tree_(leaf) {}

    Platform& Files() override { return *platform_; }
    const std::string& Root() const override { return tree_.Root(); }
    void Plant(std::string_view relative, std::string_view bytes) override { tree_.Write(relative, bytes); }
    void MakeFolder(std::string_view relative) override { tree_.MakeFolder(relative); }
    std::optional<std::string> Read(std::string_view relative) override { return tree_.Read(relative); }
    bool Exists(std::string_view relative) override { return tree_.Exists(relative); }
    // Lists through the native path, so the names come from the disk itself and not through the
    // platform under test.
    std::vector<std::string> Names(std::string_view folder) override { return SortedNames(tree_.Native(folder)); }

#ifdef _WIN32
    // Every call returns the same Win32FileCalls, which lives as long as the world.
    win::FileCalls* Calls() override {
        return &calls_;
    }
    std::optional<std::string> Lacks(Need need) const override {
        // Wine is told apart by ntdll exporting wine_get_version. On Windows that lookup fails, so
        // WineRules is reported lacking, and every other need is met.
        if (need == Need::WineRules && !GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
            return "this is Windows, not Wine";
        return std::nullopt;
    }
    bool Mark(std::string_view relative, std::uint32_t marks) override {
        // Bits outside Attribute::Marks are dropped first. An empty set is passed as
        // FILE_ATTRIBUTE_NORMAL, the Win32 value for a file with no other attributes. Any other
        // set replaces the file's attributes, so marks not given are cleared.
        marks &= Attribute::Marks;
        return SetFileAttributesW(tree_.Native(relative).c_str(), marks == 0 ? FILE_ATTRIBUTE_NORMAL : marks);
    }
    bool IsOrdinary(std::string_view relative) override {
        const DWORD attributes = GetFileAttributesW(tree_.Native(relative).c_str());
        // A missing file reads as INVALID_FILE_ATTRIBUTES and so is never ordinary. Attribute bits
        // outside Marks, such as archive, do not count.
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & Attribute::Marks) == 0;
    }
    std::string HiddenName(std::string_view name) const override {
        return std::string(name);
    }
    bool Link(LinkKind kind, std::string_view link, std::string_view target) override {
        const auto at = tree_.Native(link), to = tree_.Native(target);
        // A hard link returns the call's result directly. A symbolic link is judged by whether the
        // name exists afterwards. Because Exists follows the link, this holds only when the target
        // exists.
        if (kind == LinkKind::Hard) return CreateHardLinkW(at.c_str(), to.c_str(), nullptr);
        CreateSymbolicLinkW(at.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
        if (!tree_.Exists(link)) UnixLink(link, target);
        return tree_.Exists(link);
    }
    std::shared_ptr<void> Hold(std::string_view relative, unsigned share) override {
        // The caller's share bits go straight in as the Win32 share mode. While the handle is
        // open, other opens that clash with that mode are refused.
        HANDLE file =
            CreateFileW(tree_.Native(relative).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return nullptr;
        // CloseHandle runs when the last copy of the token goes. A null token means the file could
        // not be opened.
        return std::shared_ptr<void>(file, CloseHandle);
    }
    // On Windows the name alone stands for the device; what sits on the disk
    // under it is a plain file another program put there.
    void PlantDeviceName(std::string_view relative) override {
        // The verbatim path stops Win32 from mapping a reserved name such as NUL to the device, so
        // CREATE_ALWAYS makes or truncates a real file under that name.
        const ScopedHandle file(
            CreateFileW(NativeVerbatim(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        // A failed ASSERT only returns from this method; the test itself goes on and is marked
        // failed.
        ASSERT_TRUE(file) << relative;
        DWORD written = 0;
        ::WriteFile(file.Get(), "on the disk", 11, &written, nullptr);
    }
    // Gone before the tree is removed, which would look at it as the device.
    void RemoveDeviceName(std::string_view relative) override {
        DeleteFileW(NativeVerbatim(relative).c_str());
    }
    std::optional<std::string> ReadOnDisk(std::string_view relative) override {
        // Opened through the verbatim path for the same reason, so the bytes come from the file on
        // disk, not from the device.
        const ScopedHandle file(CreateFileW(NativeVerbatim(relative).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        if (!file) return std::nullopt;
        char buffer[64];
        DWORD got = 0;
        // Reads once into the fixed buffer, so at most 64 bytes come back. That is enough for the
        // short text PlantDeviceName writes.
        ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
        return std::string(buffer, got);
    }

private:
    std::wstring NativeVerbatim(std::string_view relative) const {
        return L"\\\\?\\" + tree_.Native(relative).wstring();
    }

    Win32FileCalls calls_;

    // Wine's CreateSymbolicLinkW reports success and makes nothing, but Wine
    // starts a Unix program given by its Z: path: the link a Linux player's
    // own tools would make.
    void UnixLink(std::string_view link, std::string_view target) const {
        using UnixName = char*(CDECL*)(const wchar_t*);
        // Looked up at run time in kernel32. On Windows the export is absent and the method does
        // nothing.
        const auto unixName = reinterpret_cast<UnixName>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (!unixName) return;
        // Converts a path to its Unix name, frees that text with HeapFree, and wraps it in double
        // quotes so a root with blanks stays one argument. A failed conversion gives "".
        const auto quoted = [&](std::string_view relative) {
            char* name = unixName(tree_.Native(relative).c_str());
            const std::wstring text = name ? std::filesystem::path(name).wstring() : L"";
            HeapFree(GetProcessHeap(), 0, name);
            return L"\"" + text + L"\"";
        };
        // ln -s takes the target first and the new link second.
        std::wstring line = L"ln -s " + quoted(target) + L" " + quoted(link);
        STARTUPINFOW start{};
        start.cb = sizeof start;
        PROCESS_INFORMATION process{};
        // The thread and process handles are closed at once, without waiting on them.
        if (!CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                            &process))
            return;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The handle of a Unix program is signalled before it has run: wait
        // for the link itself.
        for (int tries = 0; tries < 500 && !tree_.Exists(link); ++tries) Sleep(10);
    }
#else
    // HardLink and SymbolicLink are met here; the other four needs are reported lacking.
    std::optional<std::string> Lacks(Need need) const override {
        if (need == Need::SharingModes)
            return "POSIX has no sharing modes: a file held open can be renamed and deleted";
        if (need == Need::HiddenAndSystem) return "POSIX has no hidden or system marks";
        if (need == Need::WindowsCalls || need == Need::WineRules) return "POSIX has no Win32 calls";
        return std::nullopt;
    }
    bool Mark(std::string_view relative, std::uint32_t marks) override {
        // Only ReadOnly has an effect. 0444 leaves no write bit, 0644 gives the owner write again,
        // and hidden and system are ignored. The result is whether chmod succeeded.
        return chmod(tree_.Native(relative).c_str(), (marks & Attribute::ReadOnly) ? 0444 : 0644) == 0;
    }
    bool IsOrdinary(std::string_view relative) override {
        struct stat info;
        // Ordinary means the owner write bit is set, matching what Mark changes. stat follows
        // links, and a missing path is not ordinary.
        return stat(tree_.Native(relative).c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
    }
    std::string HiddenName(std::string_view name) const override {
        // For example, "dm.cfg" becomes ".dm.cfg".
        return "." + std::string(name);
    }
    bool Link(LinkKind kind, std::string_view link, std::string_view target) override {
        const auto at = tree_.Native(link), to = tree_.Native(target);
        // The parameter `link` shadows the POSIX function, hence ::link. Both calls take the
        // existing target first and the new name second.
        return (kind == LinkKind::Hard ? ::link(to.c_str(), at.c_str()) : symlink(to.c_str(), at.c_str())) == 0;
    }
    // No hold is made, and Lacks reports SharingModes, so cases that need a hold are skipped.
    std::shared_ptr<void> Hold(std::string_view, unsigned) override {
        return nullptr;
    }
    // On POSIX a name stands for a device when it is a link to one.
    void PlantDeviceName(std::string_view relative) override {
        // A link to /dev/null is what stands for the device here.
        ASSERT_EQ(symlink("/dev/null", tree_.Native(relative).c_str()), 0) << relative;
    }
    void RemoveDeviceName(std::string_view relative) override {
        // unlink removes the link itself and leaves /dev/null alone.
        unlink(tree_.Native(relative).c_str());
    }
    std::optional<std::string> ReadOnDisk(std::string_view relative) override {
        // is_regular_file follows the link to /dev/null, which is not a regular file, so a planted
        // device name reads as nothing here.
        return tree_.Read(relative);
    }
#endif

private:
    InstallTree tree_;
    std::unique_ptr<Platform> platform_ = MakeRealPlatform();
};

// One WindowsModel holds all files. platform_ is built from model_, which is declared earlier and
// so is constructed first.
class ModelWorld final : public FileWorld {
public:
    ModelWorld(ModelProfile profile, std::string_view leaf)
        : profile_(profile),
          model_(profile),
          platform_(model_),
          root_("C:\\Users\\player\\AppData\\Local\\Games\\" + std::string(leaf)) {
        // The root is made up front, so planting and platform calls start with an existing install
        // folder.
        model_.MakeFolder(root_);
    }

    Platform& Files() override { return platform_; }
    // Returns the model itself, so the win::FileCalls view and the platform act on the same files.
    win::FileCalls* Calls() override { return &model_; }
    const std::string& Root() const override { return root_; }
    std::optional<std::string> Lacks(Need need) const override {
        // Only the Wine profile meets WineRules; every other need is met.
        if (need == Need::WineRules && profile_ != ModelProfile::Wine) return "this profile follows Windows, not Wine";
        return std::nullopt;
    }
    void Plant(std::string_view relative, std::string_view bytes) override {
        model_.WriteFile(Path(relative), std::string(bytes));
    }
    void MakeFolder(std::string_view relative) override { model_.MakeFolder(Path(relative)); }
    bool Mark(std::string_view relative, std::uint32_t marks) override {
        const auto bytes = model_.ReadFile(Path(relative));
        // A missing file, or one whose attributes include ReparsePoint, gives false and stays
        // unchanged. If attributes are missing, value_or(0) counts that as no reparse point.
        // Otherwise the file is rewritten with its own bytes and the new marks.
        if (!bytes || model_.Attributes(Path(relative)).value_or(0) & Attribute::ReparsePoint) return false;
        model_.WriteFile(Path(relative), *bytes, marks);
        return true;
    }
    bool IsOrdinary(std::string_view relative) override {
        const auto attributes = model_.Attributes(Path(relative));
        // A missing path has no attributes and so is not ordinary.
        return attributes && (*attributes & Attribute::Marks) == 0;
    }
    std::string HiddenName(std::string_view name) const override { return std::string(name); }
    bool Link(LinkKind kind, std::string_view link, std::string_view target) override {
        if (kind == LinkKind::Hard) {
            model_.MakeHardLink(Path(link), Path(target));
        } else {
            model_.MakeLink(Path(link), Path(target));
        }
        // The model calls give no result here, so true is returned for both kinds.
        return true;
    }
    std::shared_ptr<void> Hold(std::string_view relative, unsigned share) override {
        return model_.Hold(Path(relative), share);
    }
    std::optional<std::string> Read(std::string_view relative) override { return model_.ReadFile(Path(relative)); }
    bool Exists(std::string_view relative) override { return model_.Exists(Path(relative)); }
    std::vector<std::string> Names(std::string_view folder) override {
        // Direct children are the entries starting with the folder plus a backslash and holding no
        // backslash after it. For folder "\data", "…\data\dm.cfg" gives "dm.cfg", while
        // "…\data\skins\a.pcx" is skipped. The size check drops an entry equal to the prefix.
        // Matching is case-sensitive.
        const std::string prefix = Path(folder) + "\\";
        std::vector<std::string> names;
        for (const auto& entry : model_.Entries()) {
            if (entry.path.size() <= prefix.size() || !entry.path.starts_with(prefix)) continue;
            const std::string name = entry.path.substr(prefix.size());
            if (name.find('\\') == std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Planting is verbatim: the file on the disk, which the Win32 path rules
    // then take for the device.
    void PlantDeviceName(std::string_view relative) override { Plant(relative, "on the disk"); }
    // Nothing exists outside the model, so there is nothing to remove.
    void RemoveDeviceName(std::string_view) override {}
    // Reads the same store as Read, since the file was planted verbatim.
    std::optional<std::string> ReadOnDisk(std::string_view relative) override { return Read(relative); }

private:
    ModelProfile profile_;
    WindowsModel model_;
    ModelPlatform platform_;
    std::string root_;
};

}  // namespace

std::unique_ptr<FileWorld> MakeRealWorld(std::string_view leaf) {
    return std::make_unique<RealWorld>(leaf);
}

std::unique_ptr<FileWorld> MakeModelWorld(ModelProfile profile, std::string_view leaf) {
    return std::make_unique<ModelWorld>(profile, leaf);
}

}  // namespace zorth::test
