// A platform that fails its k-th operation (counting every file, folder and
// process call, and every read, write and commit of the files it hands out)
// and passes everything else on to another platform.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zorth::test {

class FaultyPlatform : public Platform {
public:
    // `failAt` counts from 1; 0 never fails.
    FaultyPlatform(Platform& inner, int failAt) : inner_(inner), failAt_(failAt) {}

    int Operations() const { return count_; }
    // The operation that was failed, or empty when none was.
    const std::string& FailedOperation() const { return failed_; }
    const std::string& FailedPath() const { return failedPath_; }

    // True when this operation is the one to fail.
    bool Fails(const char* operation, const std::string& path = {}) {
        if (++count_ != failAt_) return false;
        failed_ = operation;
        failedPath_ = path;
        return true;
    }

    std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
    std::vector<std::string> ListFiles(const std::string& pattern) override {
        if (Fails("ListFiles", pattern)) return {};
        return inner_.ListFiles(pattern);
    }
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override;
    bool Delete(const std::string& path) override { return !Fails("Delete", path) && inner_.Delete(path); }
    bool Copy(const std::string& from, const std::string& to) override {
        return !Fails("Copy", to) && inner_.Copy(from, to);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !Fails("Rename", to) && inner_.Rename(from, to);
    }
    bool Replace(const std::string& from, const std::string& to) override {
        return !Fails("Replace", to) && inner_.Replace(from, to);
    }
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        return !Fails("StartProgram", program) && inner_.StartProgram(program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        return !Fails("StartScript", script) && inner_.StartScript(script, arguments);
    }
    void End() override { inner_.End(); }
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override {
        inner_.ShowMessage(text, icon, title);
    }
    bool ShowPage(const std::string& path) override { return !Fails("ShowPage", path) && inner_.ShowPage(path); }

private:
    Platform& inner_;
    int failAt_;
    int count_ = 0;
    std::string failed_;
    std::string failedPath_;
};

namespace detail {

class FaultyInput final : public InputFile {
public:
    FaultyInput(FaultyPlatform& owner, std::unique_ptr<InputFile> inner, std::string path)
        : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override {
        if (owner_.Fails("Read", path_)) return std::nullopt;
        return inner_->Read(buffer, size);
    }

private:
    FaultyPlatform& owner_;
    std::unique_ptr<InputFile> inner_;
    std::string path_;
};

class FaultyOutput final : public OutputFile {
public:
    FaultyOutput(FaultyPlatform& owner, std::unique_ptr<OutputFile> inner, std::string path)
        : owner_(owner), inner_(std::move(inner)), path_(std::move(path)) {}
    bool Write(const char* data, std::size_t size) override {
        if (owner_.Fails("Write", path_)) {
            // A write that fails part-way has still written something.
            inner_->Write(data, size / 2);
            return false;
        }
        return inner_->Write(data, size);
    }
    bool Commit() override { return !owner_.Fails("Commit", path_) && inner_->Commit(); }

private:
    FaultyPlatform& owner_;
    std::unique_ptr<OutputFile> inner_;
    std::string path_;
};

}  // namespace detail

inline std::unique_ptr<InputFile> FaultyPlatform::OpenForReading(const std::string& path) {
    if (Fails("OpenForReading", path)) return nullptr;
    auto file = inner_.OpenForReading(path);
    if (!file) return nullptr;
    return std::make_unique<detail::FaultyInput>(*this, std::move(file), path);
}

inline std::unique_ptr<OutputFile> FaultyPlatform::CreateForWriting(const std::string& path) {
    if (Fails("CreateForWriting", path)) return nullptr;
    auto file = inner_.CreateForWriting(path);
    if (!file) return nullptr;
    return std::make_unique<detail::FaultyOutput>(*this, std::move(file), path);
}

}  // namespace zorth::test
