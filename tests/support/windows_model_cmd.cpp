// cmd.exe's rules for the folder a script runs in: a UNC working folder is
// refused, pushd maps a drive letter to a share, popd releases it.
#include <vector>

#include "tests/support/windows_model.h"
#include "tests/support/windows_model_namespace.h"
#include "tests/support/windows_model_text.h"

namespace zorth::test {

using model::Fold;
using model::StartsWithFolded;

namespace {

bool IsShare(const std::string& folder) {
    return folder.starts_with("\\\\") && !folder.starts_with("\\\\?\\") && !folder.starts_with("\\\\.\\");
}

// One command of a line and whether `&&` (rather than `&`) joins it to the
// one before.
struct Command {
    std::string text;
    bool onSuccess = false;
};

// The commands of a line, split at each `&` or `&&` outside quotes and not
// escaped with a caret.
std::vector<Command> Commands(const std::string& line) {
    std::vector<Command> commands(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '^' && i + 1 < line.size()) {
            commands.back().text += line.substr(i, 2);
            ++i;
        } else if (!quoted && c == '&') {
            const bool both = i + 1 < line.size() && line[i + 1] == '&';
            commands.push_back({"", both});
            if (both) ++i;
        } else {
            commands.back().text += c;
        }
    }
    for (auto& command : commands) {
        const auto first = command.text.find_first_not_of(' ');
        const auto last = command.text.find_last_not_of(' ');
        command.text = first == std::string::npos ? "" : command.text.substr(first, last - first + 1);
    }
    return commands;
}

// pushd's folder: quoted or up to the first blank; `%%cd:~,%` stands for a
// literal `%` on a command line.
std::string PushdFolder(const std::string& command) {
    std::string rest = command.substr(6);
    rest.erase(0, rest.find_first_not_of(' '));
    std::string folder;
    if (!rest.empty() && rest.front() == '"') {
        const auto end = rest.find('"', 1);
        folder = rest.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    } else {
        folder = rest.substr(0, rest.find(' '));
    }
    for (std::size_t at; (at = folder.find("%%cd:~,%")) != std::string::npos;) folder.replace(at, 8, "%");
    return folder;
}

}  // namespace

CmdStart WindowsModel::CmdWorkingFolder(const std::string& workingFolder, const std::string& commandLine,
                                        bool extensions) {
    CmdStart start;
    start.warned = IsShare(workingFolder);
    std::string folder = start.warned ? "C:\\Windows" : workingFolder;

    // The command after /c (or /k), its outer quotes taken off as cmd does;
    // /e:on or /e:off before it overrides the registry's choice.
    std::string line;
    for (const char* flag : {"/c ", "/C ", "/k ", "/K "}) {
        const auto at = commandLine.find(flag);
        if (at != std::string::npos) {
            line = commandLine.substr(at + 3);
            const std::string switches = Fold(commandLine.substr(0, at));
            if (switches.find("/E:ON") != std::string::npos) extensions = true;
            if (switches.find("/E:OFF") != std::string::npos) extensions = false;
            break;
        }
    }
    line.erase(0, line.find_first_not_of(' '));
    if (line.size() >= 2 && line.front() == '"') {
        const auto last = line.rfind('"');
        line = line.substr(1, last - 1) + line.substr(last + 1);
    }

    // The first command may be pushd, the second the script, the rest run
    // after it ends (popd among them).
    const auto commands = Commands(line);
    bool ran = true;
    std::size_t script = 0;
    if (StartsWithFolded(commands[0].text, "pushd ")) {
        const std::string target = PushdFolder(commands[0].text);
        ran = !IsShare(target);
        if (!ran && extensions) {
            // The highest letter not in use, from Z: down to C: (assumed: not
            // the floppy letters A: and B:).
            const std::uint32_t used = model::DrivesOf(*state_);
            for (char letter = 'Z'; letter >= 'C' && !ran; --letter) {
                if ((used & (1u << (letter - 'A'))) != 0) continue;
                start.drive = letter;
                state_->mappedDrives |= 1u << (letter - 'A');
                ran = true;
            }
        }
        if (ran) folder = target;
        script = 1;
    }
    if (script < commands.size() && (ran || !commands[script].onSuccess)) start.folder = folder;
    // `&&` after the script: whether it succeeds is unknown, so nothing more
    // runs (the worst case for a popd there).
    for (std::size_t i = script + 1; i < commands.size() && !commands[i].onSuccess; ++i) {
        if (Fold(commands[i].text) == "POPD" && start.drive != '\0') {
            state_->mappedDrives &= ~(1u << (start.drive - 'A'));
            start.released = true;
        }
    }
    return start;
}

}  // namespace zorth::test
