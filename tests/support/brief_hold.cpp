/*
 * On Windows, opens the file sharing nothing and hands the handle to a new thread that sleeps for
 * the given time and then closes it. The destructor waits for that thread, so the hold has ended
 * before the object goes. Elsewhere nothing is opened and Holding stays false.
 */
#include "tests/support/brief_hold.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/utf.h"
#endif

namespace zorth::test {

#ifdef _WIN32

namespace {

struct Held {
    HANDLE file;
    DWORD milliseconds;
};

DWORD WINAPI LetGo(void* parameter) {
    auto* held = static_cast<Held*>(parameter);
    Sleep(held->milliseconds);
    CloseHandle(held->file);
    delete held;
    return 0;
}

}  // namespace

BriefHold::BriefHold(const std::string& path, unsigned milliseconds) {
    // A share mode of 0 makes other opens, renames and deletes of the file fail while the handle
    // is open.
    const HANDLE file = CreateFileW(Widen(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened leaves releaser_ null, so Holding reports false.
    if (file == INVALID_HANDLE_VALUE) return;
    // Allocated on the heap so the thread owns it and deletes it after closing the file.
    auto* held = new Held{file, milliseconds};
    releaser_ = CreateThread(nullptr, 0, LetGo, held, 0, nullptr);
    // If no thread started, the file is let go at once.
    if (!releaser_) {
        CloseHandle(file);
        delete held;
    }
}

BriefHold::~BriefHold() {
    if (!releaser_) return;
    WaitForSingleObject(static_cast<HANDLE>(releaser_), INFINITE);
    CloseHandle(static_cast<HANDLE>(releaser_));
}

#else

BriefHold::BriefHold(const std::string&, unsigned) {}
BriefHold::~BriefHold() = default;

#endif

}  // namespace zorth::test
