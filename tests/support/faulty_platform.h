// A platform that fails its k-th operation (counting every file, folder and
// process call, and every read, write and commit of the files it hands out)
// and passes everything else on to another platform. The operation reports
// failure, or throws std::bad_alloc as one that runs out of memory would, or
// (for a delete, rename or replace) finds its file held for a moment by
// another program, which the platform is to ride out.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/brief_hold.h"
#include "tests/support/forwarding_platform.h"

namespace zorth::test {

// The operations the walk counts and fails.
enum class Operation {
    None,  // no operation was failed
    ListFiles,
    OpenForReading,
    Read,
    CreateForWriting,
    Write,
    Commit,
    Delete,
    Copy,
    Rename,
    Replace,
    MakeOrdinary,
    SameFile,
    StartProgram,
    StartScript,
    ShowPage,
};

constexpr std::string_view NameOf(Operation operation) {
    switch (operation) {
        case Operation::None:
            return "none";
        case Operation::ListFiles:
            return "ListFiles";
        case Operation::OpenForReading:
            return "OpenForReading";
        case Operation::Read:
            return "Read";
        case Operation::CreateForWriting:
            return "CreateForWriting";
        case Operation::Write:
            return "Write";
        case Operation::Commit:
            return "Commit";
        case Operation::Delete:
            return "Delete";
        case Operation::Copy:
            return "Copy";
        case Operation::Rename:
            return "Rename";
        case Operation::Replace:
            return "Replace";
        case Operation::MakeOrdinary:
            return "MakeOrdinary";
        case Operation::SameFile:
            return "SameFile";
        case Operation::StartProgram:
            return "StartProgram";
        case Operation::StartScript:
            return "StartScript";
        case Operation::ShowPage:
            return "ShowPage";
    }
    return "?";
}

enum class Fault { Reported, OutOfMemory, Held };

// How long a held file stays held: a few of the platform's tries, well
// within the time it keeps trying.
inline constexpr unsigned HoldMilliseconds = 100;

class FaultyPlatform : public ForwardingPlatform {
public:
    // `failAt` counts from 1; 0 never fails.
    FaultyPlatform(Platform& inner, int failAt, Fault fault = Fault::Reported)
        : ForwardingPlatform(inner), failAt_(failAt), fault_(fault) {}

    // Makes the k-th operation from now the one to fail.
    void FailAfter(int k) { failAt_ = count_ + k; }
    // Fails the k-th operation (counting from 1) as well: two faults in one launch.
    void AlsoFailAt(int k) { alsoFailAt_ = k; }
    // Every operation so far, in order, with its path.
    const std::vector<std::pair<Operation, std::string>>& Calls() const { return calls_; }
    int Operations() const { return count_; }
    // The operation that was failed, or None.
    Operation FailedOperation() const { return failed_; }
    const std::string& FailedPath() const { return failedPath_; }
    // The names whose removal was failed, below `root`: the only names a
    // run may leave besides its outputs.
    std::vector<std::string> UnremovedBelow(const std::string& root) const {
        std::vector<std::string> names;
        for (const auto& path : failedDeletes_) names.push_back(path.substr(root.size()));
        return names;
    }

    // True when this operation is the one to fail. A held file is held
    // here, and the operation goes on.
    bool Fails(Operation operation, const std::string& path = {}) {
        calls_.emplace_back(operation, path);
        if (++count_ != failAt_ && count_ != alsoFailAt_) return false;
        if (fault_ == Fault::Held) {
            const bool holdable = operation == Operation::Delete || operation == Operation::Rename ||
                                  operation == Operation::Replace;
            if (holdable) hold_ = std::make_unique<BriefHold>(path, HoldMilliseconds);
            if (hold_ && hold_->Holding()) {
                failed_ = operation;
                failedPath_ = path;
            }
            return false;
        }
        failed_ = operation;
        failedPath_ = path;
        if (operation == Operation::Delete) failedDeletes_.push_back(path);
        if (fault_ == Fault::OutOfMemory) throw std::bad_alloc();
        return true;
    }

    std::vector<std::string> ListFiles(const std::string& pattern) override {
        if (Fails(Operation::ListFiles, pattern)) return {};
        return Inner().ListFiles(pattern);
    }
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override { return !Fails(Operation::Delete, path) && Inner().Delete(path); }
    bool Copy(const std::string& from, const std::string& to) override {
        return !Fails(Operation::Copy, to) && Inner().Copy(from, to);
    }
    // A scanner holds the file just written or renamed: the source.
    bool Rename(const std::string& from, const std::string& to) override {
        return !Fails(Operation::Rename, fault_ == Fault::Held ? from : to) && Inner().Rename(from, to);
    }
    bool Replace(const std::string& from, const std::string& to) override {
        return !Fails(Operation::Replace, fault_ == Fault::Held ? from : to) && Inner().Replace(from, to);
    }
    bool MakeOrdinary(const std::string& path) override {
        return !Fails(Operation::MakeOrdinary, path) && Inner().MakeOrdinary(path);
    }
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override {
        if (Fails(Operation::SameFile, a)) return std::nullopt;
        return Inner().SameFile(a, b);
    }
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        return !Fails(Operation::StartProgram, program) && Inner().StartProgram(program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        return !Fails(Operation::StartScript, script) && Inner().StartScript(script, arguments);
    }
    bool ShowPage(const std::string& path) override {
        return !Fails(Operation::ShowPage, path) && Inner().ShowPage(path);
    }

private:
    int failAt_;
    int alsoFailAt_ = 0;
    Fault fault_;
    int count_ = 0;
    Operation failed_ = Operation::None;
    std::string failedPath_;
    std::vector<std::string> failedDeletes_;
    std::unique_ptr<BriefHold> hold_;
    std::vector<std::pair<Operation, std::string>> calls_;
};

namespace detail {

class FaultyInput final : public ForwardingInputFile {
public:
    FaultyInput(FaultyPlatform& owner, std::unique_ptr<InputFile> inner, std::string path)
        : ForwardingInputFile(std::move(inner)), owner_(owner), path_(std::move(path)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        if (owner_.Fails(Operation::Read, path_)) return std::nullopt;
        return Inner().Read(buffer, size);
    }

private:
    FaultyPlatform& owner_;
    std::string path_;
};

class FaultyOutput final : public ForwardingOutputFile {
public:
    FaultyOutput(FaultyPlatform& owner, std::unique_ptr<OutputFile> inner, std::string path)
        : ForwardingOutputFile(std::move(inner)), owner_(owner), path_(std::move(path)) {}
    bool Write(const char* data, std::size_t size) override {
        if (owner_.Fails(Operation::Write, path_)) {
            // A write that fails part-way has still written something.
            Inner().Write(data, size / 2);
            return false;
        }
        return Inner().Write(data, size);
    }
    bool Commit() override { return !owner_.Fails(Operation::Commit, path_) && Inner().Commit(); }

private:
    FaultyPlatform& owner_;
    std::string path_;
};

}  // namespace detail

inline std::unique_ptr<InputFile> FaultyPlatform::OpenForReading(const std::string& path) {
    if (Fails(Operation::OpenForReading, path)) return nullptr;
    auto file = Inner().OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<detail::FaultyInput>(*this, std::move(file), path);
}

inline std::unique_ptr<OutputFile> FaultyPlatform::CreateForWriting(const std::string& path) {
    if (Fails(Operation::CreateForWriting, path)) return nullptr;
    auto file = Inner().CreateForWriting(path);
    if (!file) return nullptr;
    return std::make_unique<detail::FaultyOutput>(*this, std::move(file), path);
}

}  // namespace zorth::test
