#include "platform/command_line.h"

namespace zorth {
namespace {

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// cmd.exe expands %NAME% before anything else, inside quotes too, and a caret
// cannot stop it. "%cd:~,%" is a substring of %cd% that is always empty, so a
// percent sign followed by it can never start a variable reference.
void AppendPercentSafe(std::string& out, char c) {
    if (c == '%')
        out += "%%cd:~,%";
    else
        out += c;
}

}  // namespace

std::optional<std::string> ProgramCommandLine(const std::string& program, const std::string& arguments) {
    if (HasLineBreak(program) || HasLineBreak(arguments) || program.find('"') != std::string::npos)
        return std::nullopt;
    if (program.find_first_of(" \t") == std::string::npos)
        return program + arguments;
    return '"' + program + '"' + arguments;
}

std::optional<std::string> ScriptCommandLine(const std::string& script, const std::string& arguments) {
    if (HasLineBreak(script) || HasLineBreak(arguments) || script.find('"') != std::string::npos)
        return std::nullopt;
    // /d: no AutoRun commands; /v:off: '!' is plain text; /s: cmd strips
    // exactly the first and the last quote of what follows /c.
    std::string line = "cmd.exe /d /v:off /s /c \"\"";
    for (char c : script)
        AppendPercentSafe(line, c);
    line += '"';
    // Outside quotes, a caret makes the next character plain text. Escaping
    // the quote too keeps cmd from ever entering a quoted stretch here.
    for (char c : arguments) {
        switch (c) {
        case '&': case '|': case '<': case '>': case '^':
        case '(': case ')': case '"': case '!':
            line += '^';
            line += c;
            break;
        default:
            AppendPercentSafe(line, c);
        }
    }
    line += '"';
    return line;
}

}  // namespace zorth
