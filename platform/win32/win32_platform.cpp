#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>

#include "platform/command_line.h"
#include "platform/retry.h"
#include "platform/win32/late_bound.h"
#include "platform/win32/scoped_win.h"
#include "platform/win32/utf.h"

namespace zorth {
namespace {

// For the calls that report the text's length when it fits the buffer, and
// otherwise the buffer size (with the terminator) they need.
template <class Getter>
std::wstring GrowingText(Getter get) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = get(static_cast<DWORD>(text.size()), text.data());
        if (length == 0) return {};
        const bool fitted = length < text.size();
        text.resize(length);
        if (fitted) return text;
    }
}

// The full form of a path, with the \\?\ prefix that lifts the 260-character
// limit from every file call. A name the system maps to a device (\\.\NUL for
// "nul.cfg", \\.\COM1 for "com1.cfg" on many systems) gives no path at all:
// a device is never a file, and merely opening a port can block.
std::wstring FullPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.empty()) return {};
    std::wstring full =
        GrowingText([&](DWORD size, wchar_t* buffer) { return GetFullPathNameW(wide.c_str(), size, buffer, nullptr); });
    if (full.rfind(LR"(\\.\)", 0) == 0) return {};
    if (full.rfind(LR"(\\?\)", 0) == 0) return full;
    if (full.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return LR"(\\?\)" + full;
    return full;
}

bool IsTransient(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

template <class Attempt>
bool RidingOut(Attempt attempt) {
    return RetryWhileTransient(
        attempt, [] { return IsTransient(GetLastError()); }, [](unsigned ms) { Sleep(ms); });
}

bool DeleteRidingOut(const std::wstring& path) {
    return RidingOut([&] { return DeleteFileW(path.c_str()) != FALSE; });
}

// Only a file on a disk: a device (NUL, COM1, a pipe) reads as empty or
// blocks, and a link's target is not the launcher's to write.
bool IsDiskFile(HANDLE file, bool linkAllowed) {
    if (GetFileType(file) != FILE_TYPE_DISK) return false;
    // Only the attributes: GetFileInformationByHandle also asks for the
    // volume's serial number, which under Wine is a round trip to its mount
    // manager (about 0.5 ms a file, several milliseconds of a launch).
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info)) return false;
    const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | (linkAllowed ? 0 : FILE_ATTRIBUTE_REPARSE_POINT);
    return (info.FileAttributes & refused) == 0;
}

ScopedHandle Checked(HANDLE opened, bool linkAllowed) {
    ScopedHandle file(opened);
    if (file && !IsDiskFile(file.Get(), linkAllowed)) return {};
    return file;
}

ScopedHandle OpenDiskFile(const std::wstring& path) {
    // Sharing everything: the game may hold the file open, even for writing,
    // and reading it must never stop the game from writing, renaming or
    // deleting it.
    return Checked(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
                   true);
}

// A new file at `path`: the name is freed first, and the file is created only
// if nothing took the name since; a link planted there is opened as itself
// (and so refused), never followed.
ScopedHandle CreateFresh(const std::wstring& path) {
    if (!DeleteRidingOut(path) && GetLastError() != ERROR_FILE_NOT_FOUND) return {};
    // Readers are welcome, a second writer is not.
    return Checked(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                   false);
}

class Win32InputFile final : public InputFile {
public:
    explicit Win32InputFile(ScopedHandle file) : file_(std::move(file)) {}

    bool IsOpen() const { return static_cast<bool>(file_); }

    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        DWORD count = 0;
        if (!ReadFile(file_.Get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD)), &count, nullptr))
            return std::nullopt;
        return count;
    }

private:
    ScopedHandle file_;
};

class Win32OutputFile final : public OutputFile {
public:
    explicit Win32OutputFile(ScopedHandle file) : file_(std::move(file)) {}

    bool Write(const char* data, std::size_t size) override {
        if (!file_ || failed_) return false;
        while (size > 0) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
            if (!WriteFile(file_.Get(), data, chunk, &written, nullptr) || written == 0) {
                // A file with a gap must never be committed as good text.
                failed_ = true;
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    bool Commit() override {
        if (!file_) return false;
        const bool flushed = FlushFileBuffers(file_.Get()) != FALSE;
        return Close() && flushed;
    }

    // Closes without waiting for the disk; false when the file was never
    // open, is closed already, or lost a write.
    bool Close() { return file_.Close() && !failed_; }

private:
    ScopedHandle file_;
    bool failed_ = false;
};

bool StartProcess(const std::wstring& application, std::wstring commandLine) {
    if (application.empty() || commandLine.empty()) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    // Suspended until it is allowed to take the focus, so it cannot ask first.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &process))
        return false;
    const ScopedHandle thread(process.hThread), started(process.hProcess);
    AllowSetForegroundWindow(process.dwProcessId);
    const bool running = ResumeThread(thread.Get()) != static_cast<DWORD>(-1);
    if (!running) TerminateProcess(started.Get(), 1);
    return running;
}

// The help page's DLLs, loaded when the page is first asked for: most
// starts never show it, and importing them would load ole32, oleaut32 and
// shell32 (and what they pull in) before the window could appear. Once loaded
// they stay for the rest of the process: the browser object's RPC and an
// asynchronous shell activation may still run code in them after the call.
class PageModules {
public:
    static const PageModules& Get() {
        static const PageModules modules;
        return modules;
    }
    PageModules(const PageModules&) = delete;
    PageModules& operator=(const PageModules&) = delete;

    bool HasApartment() const { return coInitializeEx && coUninitialize; }
    bool HasBrowserObject() const {
        return clsidFromProgId && coCreateInstance && variantInit && variantClear && variantChangeType &&
               sysAllocStringLen;
    }

    decltype(&::CoInitializeEx) coInitializeEx = nullptr;
    decltype(&::CoUninitialize) coUninitialize = nullptr;
    decltype(&::CLSIDFromProgID) clsidFromProgId = nullptr;
    decltype(&::CoCreateInstance) coCreateInstance = nullptr;
    decltype(&::VariantInit) variantInit = nullptr;
    decltype(&::VariantClear) variantClear = nullptr;
    decltype(&::VariantChangeType) variantChangeType = nullptr;
    decltype(&::SysAllocStringLen) sysAllocStringLen = nullptr;
    decltype(&::ShellExecuteW) shellExecute = nullptr;

private:
    PageModules() {
        // Known DLLs: Windows loads them from its system folder only, never
        // from the game folder.
        const HMODULE ole32 = LoadLibraryW(L"ole32.dll");
        const HMODULE oleaut32 = LoadLibraryW(L"oleaut32.dll");
        const HMODULE shell32 = LoadLibraryW(L"shell32.dll");
        coInitializeEx = ZORTH_LATE_BOUND(ole32, CoInitializeEx);
        coUninitialize = ZORTH_LATE_BOUND(ole32, CoUninitialize);
        clsidFromProgId = ZORTH_LATE_BOUND(ole32, CLSIDFromProgID);
        coCreateInstance = ZORTH_LATE_BOUND(ole32, CoCreateInstance);
        variantInit = ZORTH_LATE_BOUND(oleaut32, VariantInit);
        variantClear = ZORTH_LATE_BOUND(oleaut32, VariantClear);
        variantChangeType = ZORTH_LATE_BOUND(oleaut32, VariantChangeType);
        sysAllocStringLen = ZORTH_LATE_BOUND(oleaut32, SysAllocStringLen);
        shellExecute = ZORTH_LATE_BOUND(shell32, ShellExecuteW);
    }
};

// COM for the length of one call, whatever the thread had before.
class ComApartment {
public:
    explicit ComApartment(const PageModules& com)
        : com_(com), result_(com.coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) com_.coUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // A thread already in the multithreaded apartment can make the calls too.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    const PageModules& com_;
    HRESULT result_;
};

struct ComReleaser {
    void operator()(IUnknown* object) const { object->Release(); }
};

struct Variant : VARIANT {
    explicit Variant(const PageModules& com) : com_(com) { com_.variantInit(this); }
    ~Variant() { com_.variantClear(this); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

private:
    const PageModules& com_;
};

// Late-bound, by member name, so no browser type library or header is needed.
HRESULT CallByName(IDispatch& object, const wchar_t* name, WORD kind, VARIANT* arguments, UINT count, VARIANT* result) {
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(found)) return found;
    DISPID propertyPut = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments, nullptr, count, 0};
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &propertyPut;
        parameters.cNamedArgs = 1;
    }
    return object.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr);
}

bool ShowMaximized(const PageModules& com, IDispatch& browser, const std::wstring& page) {
    Variant visible(com);
    visible.vt = VT_BOOL;
    visible.boolVal = VARIANT_TRUE;
    if (FAILED(CallByName(browser, L"Visible", DISPATCH_PROPERTYPUT, &visible, 1, nullptr))) return false;

    Variant handle(com);
    Variant handleNumber(com);
    if (FAILED(CallByName(browser, L"HWND", DISPATCH_PROPERTYGET, nullptr, 0, &handle)) ||
        FAILED(com.variantChangeType(&handleNumber, &handle, 0, VT_I8)))
        return false;
    const auto window = reinterpret_cast<HWND>(static_cast<INT_PTR>(handleNumber.llVal));
    if (!IsWindow(window)) return false;
    ShowWindow(window, SW_SHOWMAXIMIZED);

    Variant url(com);
    url.vt = VT_BSTR;
    url.bstrVal = com.sysAllocStringLen(page.data(), static_cast<UINT>(page.size()));
    return url.bstrVal && SUCCEEDED(CallByName(browser, L"Navigate", DISPATCH_METHOD, &url, 1, nullptr));
}

bool ShowInBrowserObject(const PageModules& com, const std::wstring& page) {
    CLSID browserClass;
    if (FAILED(com.clsidFromProgId(L"InternetExplorer.Application", &browserClass))) return false;
    IDispatch* created = nullptr;
    if (FAILED(com.coCreateInstance(browserClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                    reinterpret_cast<void**>(&created))))
        return false;
    std::unique_ptr<IDispatch, ComReleaser> browser(created);
    if (ShowMaximized(com, *browser, page)) return true;
    // An automation browser that was never shown would run on unseen, and an
    // empty one beside the fallback would only confuse.
    CallByName(*browser, L"Quit", DISPATCH_METHOD, nullptr, 0, nullptr);
    return false;
}

}  // namespace

std::string Win32Platform::CurrentDirectory() {
    return Narrow(GrowingText([](DWORD size, wchar_t* buffer) { return GetCurrentDirectoryW(size, buffer); }));
}

std::vector<std::string> Win32Platform::ListFiles(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const ScopedFileSearch search(FindFirstFileExW(FullPath(pattern).c_str(), FindExInfoBasic, &found,
                                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) return names;
    constexpr DWORD leftOut = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if ((found.dwFileAttributes & leftOut) != 0) continue;
        // A name that does not come back from UTF-8 as itself (a lone
        // surrogate would become U+FFFD) could stand for another file.
        if (auto name = NarrowExactly(found.cFileName)) names.push_back(std::move(*name));
    } while (FindNextFileW(search.Get(), &found));
    return names;
}

std::unique_ptr<InputFile> Win32Platform::OpenForReading(const std::string& path) {
    ScopedHandle file = OpenDiskFile(FullPath(path));
    if (!file) return nullptr;
    return std::make_unique<Win32InputFile>(std::move(file));
}

std::unique_ptr<OutputFile> Win32Platform::CreateForWriting(const std::string& path) {
    ScopedHandle file = CreateFresh(FullPath(path));
    if (!file) return nullptr;
    return std::make_unique<Win32OutputFile>(std::move(file));
}

bool Win32Platform::Delete(const std::string& path) {
    return DeleteRidingOut(FullPath(path));
}

bool Win32Platform::Copy(const std::string& from, const std::string& to) {
    Win32InputFile in(OpenDiskFile(FullPath(from)));
    if (!in.IsOpen()) return false;
    const std::wstring target = FullPath(to);
    Win32OutputFile out(CreateFresh(target));
    std::string buffer(256 * 1024, '\0');
    for (;;) {
        const auto got = in.Read(buffer.data(), buffer.size());
        if (got && *got == 0 && out.Close()) return true;
        if (!got || *got == 0 || !out.Write(buffer.data(), *got)) break;
    }
    // A cut copy must not pass for the whole file (nor a failed one for
    // something that was there before: CreateFresh has removed that already).
    out.Close();
    DeleteRidingOut(target);
    return false;
}

bool Win32Platform::Rename(const std::string& from, const std::string& to) {
    const std::wstring source = FullPath(from), target = FullPath(to);
    return RidingOut([&] { return MoveFileExW(source.c_str(), target.c_str(), 0) != FALSE; });
}

bool Win32Platform::Replace(const std::string& from, const std::string& to) {
    const std::wstring source = FullPath(from), target = FullPath(to);
    return RidingOut([&] {
        return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    });
}

bool Win32Platform::MakeOrdinary(const std::string& path) {
    const std::wstring full = FullPath(path);
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    constexpr DWORD marks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    // A link is removed, never changed: setting attributes could reach its target.
    if ((attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 || (attributes & marks) == 0)
        return true;
    const DWORD ordinary = attributes & ~marks;
    return SetFileAttributesW(full.c_str(), ordinary == 0 ? FILE_ATTRIBUTE_NORMAL : ordinary) != FALSE;
}

namespace {
// The command line built for starting `path`, kept only when the start can
// work from here: CreateProcess fails with a current directory of MAX_PATH or
// more, and neither it nor cmd.exe finds a program or script at such a
// length; the started process inherits the launcher's current directory.
// The checks and the start share it, so they cannot disagree.
std::optional<std::string> StartLineHere(Win32Platform& platform, const std::string& path,
                                         std::optional<std::string> commandLine) {
    if (!commandLine || !StartPathsFit(path, platform.CurrentDirectory())) return std::nullopt;
    return commandLine;
}
}  // namespace

bool Win32Platform::CanStartProgram(const std::string& program, const std::string& arguments) {
    return StartLineHere(*this, program, ProgramCommandLine(program, arguments)).has_value();
}

bool Win32Platform::CanStartScript(const std::string& script, const std::string& arguments) {
    return StartLineHere(*this, script, ScriptCommandLine(script, arguments)).has_value();
}

bool Win32Platform::StartProgram(const std::string& program, const std::string& arguments) {
    const auto commandLine = StartLineHere(*this, program, ProgramCommandLine(program, arguments));
    return commandLine && StartProcess(Widen(program), Widen(*commandLine));
}

bool Win32Platform::StartScript(const std::string& script, const std::string& arguments) {
    const auto commandLine = StartLineHere(*this, script, ScriptCommandLine(script, arguments));
    if (!commandLine) return false;
    // cmd.exe starts fine whether it can run the script or not, so only this
    // check can report a script it would not find.
    const DWORD attributes = GetFileAttributesW(Widen(script).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    const std::wstring system =
        GrowingText([](DWORD size, wchar_t* buffer) { return static_cast<DWORD>(GetSystemDirectoryW(buffer, size)); });
    if (system.empty()) return false;
    return StartProcess(system + L"\\cmd.exe", Widen(*commandLine));
}

void Win32Platform::End() {
    ExitProcess(0);
}

void Win32Platform::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) {
    const UINT modality = messageOwner_ ? MB_APPLMODAL : MB_TASKMODAL;
    MessageBoxW(messageOwner_, Widen(text).c_str(), Widen(title).c_str(), MB_OK | static_cast<UINT>(icon) | modality);
}

bool Win32Platform::ShowPage(const std::string& path) {
    const std::wstring page = Widen(path);
    if (page.empty()) return false;
    const PageModules& modules = PageModules::Get();
    // The apartment stays for the fallback too: the shell may use COM.
    std::optional<ComApartment> apartment;
    if (modules.HasApartment()) apartment.emplace(modules);
    if (apartment && apartment->Usable() && modules.HasBrowserObject() && ShowInBrowserObject(modules, page))
        return true;
    if (!modules.shellExecute) return false;
    const auto result = reinterpret_cast<INT_PTR>(
        modules.shellExecute(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED));
    return result > 32;
}

}  // namespace zorth
