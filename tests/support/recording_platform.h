// A platform for tests: files go to a real platform, while process starts,
// the end, message boxes and pages are recorded instead of happening.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "tests/support/forwarding_platform.h"

namespace zorth::test {

class RecordingPlatform : public ForwardingPlatform {
public:
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string title;
        bool operator==(const Message&) const = default;
    };
    enum class StartKind { Program, Script };
    struct Start {
        StartKind kind;
        std::string path;
        std::string arguments;
        bool operator==(const Start&) const = default;
    };

    explicit RecordingPlatform(Platform& files, std::string currentDirectory = {})
        : ForwardingPlatform(files), currentDirectory_(std::move(currentDirectory)) {}

    std::vector<Message> messages;
    // Called while each message is up, before it is dismissed.
    std::function<void()> whileMessageShown;
    std::vector<Start> starts;  // only the starts that succeeded
    int failedStarts = 0;
    int ends = 0;
    std::vector<std::string> pages;
    bool pagesOpen = true;  // whether ShowPage succeeds

    std::string CurrentDirectory() override { return currentDirectory_; }

    // A start succeeds when the program file exists and can be read.
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        return Record(StartKind::Program, program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        return Record(StartKind::Script, script, arguments);
    }
    // Judged as the Windows launcher judges them, so the core's tests see its
    // refusals: the command lines must build within their limits, and the
    // path and the working folder must fit under MAX_PATH.
    bool CanStartProgram(const std::string& program, const std::string& arguments) override {
        return ProgramCommandLine(program, arguments) && StartPathsFit(program, currentDirectory_);
    }
    bool CanStartScript(const std::string& script, const std::string& arguments) override {
        return ScriptCommandLine(script, arguments) && StartPathsFit(script, currentDirectory_);
    }
    void End() override { ++ends; }
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override {
        messages.push_back({text, icon, title});
        if (whileMessageShown) whileMessageShown();
    }
    bool ShowPage(const std::string& path) override {
        pages.push_back(path);
        return pagesOpen;
    }

private:
    bool Record(StartKind kind, const std::string& path, const std::string& arguments) {
        if (!Inner().OpenForReading(path)) {
            ++failedStarts;
            return false;
        }
        starts.push_back({kind, path, arguments});
        return true;
    }

    std::string currentDirectory_;
};

}  // namespace zorth::test
