// Command-line texts for starting a program or a batch script on Windows,
// built so that no file name, folder name or typed text can change what runs.
// Pure functions, shared by the Win32 platform and the native tests.
#pragma once

#include <optional>
#include <string>

namespace zorth {

// The command line for CreateProcess: the program path, quoted when it holds a
// blank or tab, then `arguments` unchanged. Nothing when the texts cannot be
// passed safely (a line break anywhere, a double quote in the path).
std::optional<std::string> ProgramCommandLine(const std::string& program, const std::string& arguments);

// The command line for cmd.exe that runs `script` with exactly `arguments` as
// its argument text: cmd.exe /d /v:off /s /c ""script" arguments", where every
// character the command interpreter would act on is escaped. Nothing when the
// texts cannot be passed safely (a line break anywhere, a double quote in the
// script path).
std::optional<std::string> ScriptCommandLine(const std::string& script, const std::string& arguments);

}  // namespace zorth
