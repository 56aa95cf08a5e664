// Command-line texts for starting a program or a batch script on Windows,
// built so that no file name, folder name or typed text can change what runs,
// and the limits Windows sets on them. Pure functions, shared by the core, the
// Win32 platform and the native tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorth {

// CreateProcess takes at most 32,767 characters of command line, its
// terminating null included.
inline constexpr std::size_t ProgramCommandLineLimit = 32766;
// cmd.exe refuses a command longer than 8,191 characters.
inline constexpr std::size_t ScriptCommandLineLimit = 8191;
// MAX_PATH, its terminating null included.
inline constexpr std::size_t MaxPath = 260;

// The length of UTF-8 text in UTF-16 code units, the unit of every Windows
// limit above.
std::size_t Utf16Length(std::string_view utf8);

// True when cmd.exe, reading `text` as part of a command line (a restart
// script passing its %* on, say), would split it or act on something in it:
// a blank, a tab, or any of & | < > ^ ( ) % ! , ; =.
bool CommandInterpreterSplitsOrActsOn(std::string_view text);

// The command line for CreateProcess: the program path, quoted when it holds a
// blank or tab, then `arguments` unchanged (line breaks included: no command
// interpreter reads it). Nothing when it cannot be passed safely or at all (a
// line break or double quote in the path; longer than CreateProcess takes).
std::optional<std::string> ProgramCommandLine(const std::string& program, const std::string& arguments);

// The command line for cmd.exe that runs `script` with exactly `arguments` as
// its argument text: cmd.exe /d /e:on /v:off /s /c "script arguments", the
// script path quoted only when cmd would split it or act on it, and every
// character of the arguments that cmd would act on escaped. Nothing when it
// cannot be passed safely or at all (a line break anywhere, a double quote in
// the script path; longer than cmd.exe accepts). cmd.exe refuses a working
// folder on a network share (\\server\share\...) and runs in the Windows
// folder instead; from such a `workingFolder` the command first changes to it
// with pushd (which maps a drive letter to the share), runs the script only
// when that worked, and releases the letter with popd once the script ends.
std::optional<std::string> ScriptCommandLine(const std::string& script, const std::string& arguments,
                                             std::string_view workingFolder = {});

// Whether `folder` is on a network share (\\server\share\...), where cmd.exe
// runs nothing unless it first maps a drive letter to it.
bool IsNetworkFolder(std::string_view folder);

// Whether CreateProcess can start a process from `path` (the program, or the
// script cmd.exe is to find) with `workingFolder` as its current directory:
// neither may reach MAX_PATH, and the folder needs room for the backslash
// Windows keeps at its end.
bool StartPathsFit(std::string_view path, std::string_view workingFolder);

}  // namespace zorth
