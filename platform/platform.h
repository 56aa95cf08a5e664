// The operating-system services the launcher uses. The core and the window
// talk to the OS only through this interface. Every text is UTF-8; every path
// is the install root followed by a relative text with backslashes, of any
// length. Files are read and written only when they are files on a disk: a
// name that stands for a device, a pipe or a folder fails like a missing file.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorth {

// MessageBox's icon flags, which the Win32 platform passes on as they are.
enum class MessageIcon { Error = 16, Warning = 48, Information = 64 };

// A file opened for reading; closed when the object goes.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to `size` bytes. Returns the count read (0 at the end of the
    // file), or nothing when the read failed.
    virtual std::optional<std::size_t> Read(char* buffer, std::size_t size) = 0;
};

// A file created (or emptied) for writing; closed when the object goes.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Writes all `size` bytes or reports failure.
    virtual bool Write(const char* data, std::size_t size) = 0;
    // Pushes everything written so far to the disk itself, and closes the
    // file; false when any of that failed. Nothing may be written afterwards.
    virtual bool Commit() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual std::string CurrentDirectory() = 0;

    // Bare names of the normal files matching a path that ends in a wildcard
    // pattern, in the order the file system yields them. Hidden and system
    // files and folders are left out. A failed first request gives an empty
    // list; a failed later request ends the list with what was gathered.
    virtual std::vector<std::string> ListFiles(const std::string& pattern) = 0;

    virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path) = 0;
    // Creates a new, empty file at `path`; fails when the name is taken (by
    // a file, a folder or a link, even one that points nowhere): nothing
    // there is removed or written through.
    virtual std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) = 0;

    // Removes the name, never what a link there points to; fails when the
    // file is missing, or when the name cannot go without acting through
    // what is there (no room for a file of the launcher's own, a hold past
    // every try): then it is left as it is. Deletes, renames and replaces ride out the moment
    // another program (a virus scanner, an indexer) holds a fresh file: they
    // try again briefly, well under a second in all, before failing; not a
    // refusal that lasts (a read-only target, a folder).
    virtual bool Delete(const std::string& path) = 0;
    // Replaces the destination with a copy of the source: written at a fresh
    // name beside it, ordinary (none of the source's read-only, hidden or
    // system marks), and put in place like Replace, so a link at the
    // destination is replaced itself, never written through.
    virtual bool Copy(const std::string& from, const std::string& to) = 0;
    // Whether the two paths name one file, told by the file's identity, not
    // by the names: in a folder where case counts, CURRENT.CFG and
    // current.cfg are two files. Nothing when either cannot be told (missing,
    // unreachable). Needs no read access: a file held by a program that
    // shares nothing is still told.
    virtual std::optional<bool> SameFile(const std::string& a, const std::string& b) = 0;
    // Fails when `from` is missing or `to` already exists.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Puts `from` in place of `to` in one step that survives a crash: at
    // every moment `to` is either the old or the new file, never absent.
    // Where writes are redirected (a virtualized Program Files), the same
    // step is made in the user's VirtualStore, whose copy every program of
    // the user reads first.
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
    // Clears read-only, hidden and system on a file, so it can be replaced
    // and deleted like any other. Never changes what a link points to, nor
    // the marks of a file with other names (hard links share them): a link
    // is left as it is, or (where the system cannot tell it from a file)
    // given an ordinary copy of what it holds. False when the file is
    // missing or could not be changed.
    virtual bool MakeOrdinary(const std::string& path) = 0;

    // Starts a program with its path given explicitly; `arguments` is the
    // command-line text after the program path exactly as the program is to
    // see it (normally beginning with a blank). Shown normally with the focus.
    // Returns at once; false when the program could not be started.
    virtual bool StartProgram(const std::string& program, const std::string& arguments) = 0;
    // Starts a batch script the same way; `arguments` reaches the script as
    // its argument text, character for character.
    virtual bool StartScript(const std::string& script, const std::string& arguments) = 0;

    // Whether StartProgram or StartScript with these texts can work, as far as
    // can be told without starting anything: the command line can be built
    // and is within the receiver's limits, and the path and the working
    // folder are usable at their length. Whether the file is there is not
    // asked: that is the start's own failure. Changes nothing.
    virtual bool CanStartProgram(const std::string& program, const std::string& arguments) = 0;
    virtual bool CanStartScript(const std::string& script, const std::string& arguments) = 0;

    // Ends the launcher at once, without the window's unload step. The real
    // platforms never return; recording ones used in tests do.
    virtual void End() = 0;

    // Modal box with an OK button; returns when dismissed.
    virtual void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) = 0;

    // Shows a local page in a visible, maximized browser window.
    // False when no browser could be made to show it.
    virtual bool ShowPage(const std::string& path) = 0;
};

}  // namespace zorth
