#include "core/config_files.h"

#include <cstdlib>
#include <memory>

#include "core/install_layout.h"

namespace zorth {
namespace {

// Every search text starts with this; the digit and a closing quote follow.
constexpr std::string_view CharacterLinePrefix = "set character \"";
constexpr std::size_t SearchTextLength = CharacterLinePrefix.size() + 2;
constexpr std::size_t BlockSize = 256 * 1024;

// The roster number whose search text the line holds, taking the lowest one
// when it holds several: S0 wins over S1, S1 over S2. -1 when none.
int FirstMatchingNumber(std::string_view line) {
    int best = -1;
    for (auto at = line.find(CharacterLinePrefix); at != std::string_view::npos;
         at = line.find(CharacterLinePrefix, at + 1)) {
        if (at + SearchTextLength > line.size()) break;
        char digit = line[at + CharacterLinePrefix.size()];
        if (digit >= '0' && digit <= '2' && line[at + SearchTextLength - 1] == '"') {
            int number = digit - '0';
            if (best < 0 || number < best) best = number;
            if (best == 0) break;
        }
    }
    return best;
}

}  // namespace

ConfigRewriter::ConfigRewriter(std::int16_t characterNumber)
    : replacement_(std::string(CharacterLinePrefix) + std::to_string(std::abs(int{characterNumber})) + '"') {}

void ConfigRewriter::EmitLine(std::string_view line, std::string& out) const {
    int number = FirstMatchingNumber(line);
    if (number < 0) {
        out += line;
    } else {
        std::string search(CharacterLinePrefix);
        search += static_cast<char>('0' + number);
        search += '"';
        std::size_t from = 0;
        for (auto at = line.find(search); at != std::string_view::npos; at = line.find(search, from)) {
            out += line.substr(from, at - from);
            out += replacement_;
            from = at + search.size();
        }
        out += line.substr(from);
    }
    out += "\r\n";
}

void ConfigRewriter::Feed(std::string_view block, std::string& out) {
    std::size_t pos = 0;
    if (afterCarriageReturn_ && !block.empty()) {
        afterCarriageReturn_ = false;
        if (block[0] == '\n') pos = 1;
    }
    while (pos < block.size()) {
        auto end = block.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            partialLine_.append(block.substr(pos));
            return;
        }
        if (partialLine_.empty()) {
            EmitLine(block.substr(pos, end - pos), out);
        } else {
            partialLine_.append(block.substr(pos, end - pos));
            EmitLine(partialLine_, out);
            partialLine_.clear();
        }
        pos = end + 1;
        if (block[end] == '\r') {
            if (pos == block.size())
                afterCarriageReturn_ = true;
            else if (block[pos] == '\n')
                ++pos;
        }
    }
}

void ConfigRewriter::Finish(std::string& out) {
    if (!partialLine_.empty()) {
        EmitLine(partialLine_, out);
        partialLine_.clear();
    }
    afterCarriageReturn_ = false;
}

std::string RewriteConfigText(std::string_view text, std::int16_t characterNumber) {
    ConfigRewriter rewriter(characterNumber);
    std::string out;
    rewriter.Feed(text, out);
    rewriter.Finish(out);
    return out;
}

std::vector<std::string> ListConfigFiles(Platform& platform, std::string_view installRoot) {
    return platform.ListFiles(PathOf(installRoot, InstallPaths::ConfigListing));
}

namespace {

// An output file that is deleted again unless it was committed.
class PendingFile {
public:
    PendingFile(Platform& platform, std::string path)
        : platform_(platform), path_(std::move(path)), file_(platform.CreateForWriting(path_)) {}
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Ok() const { return static_cast<bool>(file_) || committed_; }
    const std::string& Path() const { return path_; }

    bool Write(const std::string& data) {
        if (file_ && !file_->Write(data.data(), data.size())) Discard();
        return Ok();
    }
    bool Commit() {
        if (!file_) return committed_;
        bool flushed = file_->Commit();
        file_.reset();
        if (!flushed) {
            platform_.Delete(path_);
            return false;
        }
        committed_ = true;
        return true;
    }
    // Puts the committed file in place of `target`; on failure it is removed.
    bool ReplaceInto(const std::string& target) {
        if (!committed_) return false;
        committed_ = false;
        if (platform_.Replace(path_, target)) return true;
        platform_.Delete(path_);
        return false;
    }
    void Discard() {
        if (file_) {
            file_.reset();
            platform_.Delete(path_);
        } else if (committed_) {
            committed_ = false;
            platform_.Delete(path_);
        }
    }

private:
    Platform& platform_;
    std::string path_;
    std::unique_ptr<OutputFile> file_;
    bool committed_ = false;
};

}  // namespace

void EditConfig(Platform& platform, std::string_view installRoot, std::string_view configName,
                std::int16_t characterNumber) {
    const std::string config = ConfigPath(installRoot, configName);
    const std::string published = ConfigPath(installRoot, InstallPaths::PublishedConfigName);
    const bool configIsPublished = config == published;

    // Nothing to rewrite and nothing to publish when the config cannot be read.
    auto source = platform.OpenForReading(config);
    if (!source) return;

    // The rewritten text goes to the ".new" file and, in the same pass, to a
    // temporary copy for current.cfg. Each replaces its target only once it
    // is complete and on disk, so neither file is ever missing or partial.
    PendingFile output(platform, config + std::string(InstallPaths::RewriteSuffix));
    if (!output.Ok()) return;
    std::unique_ptr<PendingFile> publish;
    if (!configIsPublished) publish = std::make_unique<PendingFile>(platform, published + ".tmp");

    ConfigRewriter rewriter(characterNumber);
    std::string block(BlockSize, '\0');
    std::string out;
    out.reserve(BlockSize * 2);
    auto put = [&] {
        bool written = output.Write(out);
        if (publish) publish->Write(out);  // a failed publish leaves current.cfg as it was
        out.clear();
        return written;
    };
    for (;;) {
        auto got = source->Read(block.data(), block.size());
        if (!got) return;  // not read to its end: the config stays as it is
        if (*got == 0) break;
        rewriter.Feed(std::string_view(block.data(), *got), out);
        if (out.size() >= BlockSize && !put()) return;
    }
    source.reset();
    rewriter.Finish(out);
    if (!put() || !output.Commit()) return;
    if (publish) publish->Commit();

    if (!output.ReplaceInto(config)) return;
    if (publish) publish->ReplaceInto(published);
}

}  // namespace zorth
