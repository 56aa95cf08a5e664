// The Windows platform's file logic over the model of Windows' rules, with
// process starts, the end and message boxes recorded instead of happening.
// A start records the folder the started program works in, as cmd.exe
// would leave it for a script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/windows_file_platform.h"
#include "tests/support/windows_model.h"

namespace zorth::test {

class ModelPlatform : public WindowsFilePlatform {
public:
    struct Start {
        bool script;
        std::string path;
        std::string arguments;
        std::optional<std::string> folder;  // none when cmd.exe would not run the script
    };
    struct Message {
        std::string text;
        MessageIcon icon;
        std::string title;
        bool operator==(const Message&) const = default;
    };

    explicit ModelPlatform(WindowsModel& model) : WindowsFilePlatform(model) {}

    std::vector<Start> starts;
    int failedStarts = 0;
    int ends = 0;
    std::vector<Message> messages;

    bool CanStartProgram(const std::string& program, const std::string& arguments) override {
        return StartLine(program, false, arguments).has_value();
    }
    bool CanStartScript(const std::string& script, const std::string& arguments) override {
        return StartLine(script, true, arguments).has_value();
    }
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        const auto line = StartLine(program, false, arguments);
        if (!line || !OpenForReading(program)) return Failed();
        starts.push_back({false, program, arguments, CurrentDirectory()});
        return true;
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        const auto line = StartLine(script, true, arguments);
        if (!line || !OpenForReading(script)) return Failed();
        starts.push_back({true, script, arguments, CmdWorkingFolder(CurrentDirectory(), *line).folder});
        return true;
    }
    void End() override { ++ends; }
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override {
        messages.push_back({text, icon, title});
    }
    bool ShowPage(const std::string&) override { return false; }

private:
    bool Failed() {
        ++failedStarts;
        return false;
    }
};

}  // namespace zorth::test
