// Owners for Win32 handles, one small class each: what a scope opens, it
// closes, on every way out. None can be copied; the owning ones can be moved.
#pragma once

#include <windows.h>

#include <utility>

namespace zorth {

// Holds a handle of the kind its traits describe: which values mean "none"
// and how one is closed.
template <class Traits>
class ScopedOwner {
public:
    using Handle = typename Traits::Handle;

    ScopedOwner() = default;
    explicit ScopedOwner(Handle handle) : handle_(handle) {}
    ~ScopedOwner() { Reset(); }
    ScopedOwner(ScopedOwner&& other) noexcept : handle_(other.Release()) {}
    ScopedOwner& operator=(ScopedOwner&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ScopedOwner(const ScopedOwner&) = delete;
    ScopedOwner& operator=(const ScopedOwner&) = delete;

    explicit operator bool() const { return !Traits::IsNone(handle_); }
    Handle Get() const { return handle_; }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(handle_, Traits::None()); }
    void Reset(Handle handle = Traits::None()) {
        if (!Traits::IsNone(handle_)) Traits::Close(handle_);
        handle_ = handle;
    }
    // Closes now, for a caller that must know whether closing worked; false
    // as well when nothing was held.
    bool Close() {
        const Handle handle = Release();
        return !Traits::IsNone(handle) && Traits::Close(handle);
    }

private:
    Handle handle_ = Traits::None();
};

namespace scoped_traits {

// Most handles say "none" with NULL.
template <class Object>
struct NullIsNone {
    using Handle = Object;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle handle) { return !handle; }
};

// Functions disagree on how they say "no handle": CreateFileW and
// FindFirstFileW give INVALID_HANDLE_VALUE, OpenProcess gives NULL. Either is
// none here.
struct EitherIsNone {
    using Handle = HANDLE;
    static Handle None() { return nullptr; }
    static bool IsNone(Handle handle) { return !handle || handle == INVALID_HANDLE_VALUE; }
};

// Kernel objects: files, processes, threads, snapshots.
struct KernelObject : EitherIsNone {
    static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};

// A directory search of FindFirstFileW or FindFirstFileExW.
struct FileSearch : EitherIsNone {
    static bool Close(Handle handle) { return FindClose(handle) != FALSE; }
};

// A font, bitmap, brush or pen this program created.
template <class Object>
struct GdiObject : NullIsNone<Object> {
    static bool Close(Object handle) { return DeleteObject(handle) != FALSE; }
};

// A DC this program created (CreateCompatibleDC); one obtained from a window
// is a ScopedWindowDc.
struct CreatedDc : NullIsNone<HDC> {
    static bool Close(Handle handle) { return DeleteDC(handle) != FALSE; }
};

// A menu not yet given to a window (a window destroys its own menu).
struct Menu : NullIsNone<HMENU> {
    static bool Close(Handle handle) { return DestroyMenu(handle) != FALSE; }
};

}  // namespace scoped_traits

using ScopedHandle = ScopedOwner<scoped_traits::KernelObject>;
using ScopedFileSearch = ScopedOwner<scoped_traits::FileSearch>;
template <class Object>
using ScopedGdiObject = ScopedOwner<scoped_traits::GdiObject<Object>>;
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedCreatedDc = ScopedOwner<scoped_traits::CreatedDc>;
using ScopedMenu = ScopedOwner<scoped_traits::Menu>;

// A window's DC (the screen's for nullptr), released at the end of the scope.
class ScopedWindowDc {
public:
    explicit ScopedWindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ScopedWindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a DC for the scope; what was selected before is
// selected again at its end, so the object can then be deleted.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelection() {
        if (*this) SelectObject(dc_, previous_);
    }
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;

    explicit operator bool() const { return previous_ && previous_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace zorth
