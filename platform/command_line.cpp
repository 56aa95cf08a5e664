#include "platform/command_line.h"

namespace zorth {
namespace {

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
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

std::optional<std::string> WithinLimit(std::string line, std::size_t limit) {
    if (Utf16Length(line) > limit) return std::nullopt;
    return line;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units;  // each character starts once
        if (c >= 0xF0) ++units;           // beyond the BMP: a surrogate pair
    }
    return units;
}

bool CommandInterpreterSplitsOrActsOn(std::string_view text) {
    return text.find_first_of(" \t&|<>^()%!,;=") != std::string_view::npos;
}

std::optional<std::string> ProgramCommandLine(const std::string& program, const std::string& arguments) {
    if (HasLineBreak(program) || program.find('"') != std::string::npos) return std::nullopt;
    if (program.find_first_of(" \t") == std::string::npos)
        return WithinLimit(program + arguments, ProgramCommandLineLimit);
    return WithinLimit('"' + program + '"' + arguments, ProgramCommandLineLimit);
}

std::optional<std::string> ScriptCommandLine(const std::string& script, const std::string& arguments,
                                             std::string_view workingFolder) {
    if (HasLineBreak(script) || HasLineBreak(arguments) || script.find('"') != std::string::npos) return std::nullopt;
    const bool onShare = IsNetworkFolder(workingFolder);
    if (onShare && (HasLineBreak(workingFolder) || workingFolder.find('"') != std::string_view::npos))
        return std::nullopt;
    // /d: no AutoRun commands; /e:on: the "%cd:~,%" protection needs command
    // extensions, which the registry can turn off; /v:off: '!' is plain text;
    // /s: cmd strips exactly the first and the last quote of what follows /c.
    std::string line = "cmd.exe /d /e:on /v:off /s /c \"";
    if (onShare) {
        line += "pushd \"";
        for (char c : workingFolder) AppendPercentSafe(line, c);
        line += "\" && ";
    }
    // A plain path goes unquoted, so the script's %0 is the path as it is.
    const bool quoted = CommandInterpreterSplitsOrActsOn(script);
    if (quoted) line += '"';
    for (char c : script) AppendPercentSafe(line, c);
    if (quoted) line += '"';
    // Outside quotes, a caret makes the next character plain text. Escaping
    // the quote too keeps cmd from ever entering a quoted stretch here.
    for (char c : arguments) {
        switch (c) {
            case '&':
            case '|':
            case '<':
            case '>':
            case '^':
            case '(':
            case ')':
            case '"':
            case '!':
                line += '^';
                line += c;
                break;
            default:
                AppendPercentSafe(line, c);
        }
    }
    // pushd's drive letter stays mapped after cmd.exe ends unless popd
    // releases it, once the script has ended. No blank before the `&`: the
    // script's argument text ends where it ends.
    if (onShare) line += "&popd";
    line += '"';
    return WithinLimit(std::move(line), ScriptCommandLineLimit);
}

bool IsNetworkFolder(std::string_view folder) {
    return folder.substr(0, 2) == "\\\\" && folder.substr(0, 4) != R"(\\?\)" && folder.substr(0, 4) != R"(\\.\)";
}

bool StartPathsFit(std::string_view path, std::string_view workingFolder) {
    const bool endsInBackslash = !workingFolder.empty() && workingFolder.back() == '\\';
    const std::size_t folder = Utf16Length(workingFolder) + (endsInBackslash ? 0 : 1);
    return Utf16Length(path) < MaxPath && folder < MaxPath;
}

}  // namespace zorth
