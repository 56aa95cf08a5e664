// Bases for platforms that wrap another one (the tests' recording and
// fault-injecting platforms, the benchmark's unsynced one): every call goes
// on to the wrapped platform or file, so a decorator overrides only what it
// changes. A method added to Platform is forwarded here once.
#pragma once

#include <memory>
#include <utility>

#include "platform/platform.h"

namespace zorth::test {

// Owns the wrapped file and passes Read on unchanged. A subclass overrides Read and reaches the
// wrapped file through Inner().
class ForwardingInputFile : public InputFile {
public:
    explicit ForwardingInputFile(std::unique_ptr<InputFile> inner) : inner_(std::move(inner)) {}
    std::optional<std::size_t> Read(char* buffer, std::size_t size) override { return inner_->Read(buffer, size); }

protected:
    InputFile& Inner() { return *inner_; }

private:
    std::unique_ptr<InputFile> inner_;
};

// Owns the wrapped file; Write and Commit go straight to it unless a subclass overrides them.
class ForwardingOutputFile : public OutputFile {
public:
    explicit ForwardingOutputFile(std::unique_ptr<OutputFile> inner) : inner_(std::move(inner)) {}
    bool Write(const char* data, std::size_t size) override { return inner_->Write(data, size); }
    bool Commit() override { return inner_->Commit(); }

protected:
    // Dereferences inner_, so neither this nor Write or Commit may run after Drop has reset it.
    OutputFile& Inner() { return *inner_; }
    // Closes the wrapped file without committing it.
    void Drop() { inner_.reset(); }

private:
    std::unique_ptr<OutputFile> inner_;
};

// Holds the wrapped platform by reference, without owning it, so that platform must outlive this
// one. Each method passes its arguments and result through unchanged.
class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
    std::vector<std::string> ListFiles(const std::string& pattern) override { return inner_.ListFiles(pattern); }
    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override { return inner_.OpenForReading(path); }
    std::unique_ptr<OutputFile> CreateForWriting(const std::string& path) override {
        return inner_.CreateForWriting(path);
    }
    bool Delete(const std::string& path) override { return inner_.Delete(path); }
    bool Copy(const std::string& from, const std::string& to) override { return inner_.Copy(from, to); }
    bool Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
    bool Replace(const std::string& from, const std::string& to) override { return inner_.Replace(from, to); }
    bool MakeOrdinary(const std::string& path) override { return inner_.MakeOrdinary(path); }
    std::optional<bool> SameFile(const std::string& a, const std::string& b) override { return inner_.SameFile(a, b); }
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        return inner_.StartProgram(program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        return inner_.StartScript(script, arguments);
    }
    bool CanStartProgram(const std::string& program, const std::string& arguments) override {
        return inner_.CanStartProgram(program, arguments);
    }
    bool CanStartScript(const std::string& script, const std::string& arguments) override {
        return inner_.CanStartScript(script, arguments);
    }
    void End() override { inner_.End(); }
    void ShowMessage(const std::string& text, MessageIcon icon, const std::string& title) override {
        inner_.ShowMessage(text, icon, title);
    }
    bool ShowPage(const std::string& path) override { return inner_.ShowPage(path); }

protected:
    // Lets a subclass call the wrapped platform before or after the part it changes.
    Platform& Inner() { return inner_; }

private:
    Platform& inner_;
};

}  // namespace zorth::test
