#include "core/config_files.h"

#include <memory>
#include <tuple>

#include "core/config_rewrite.h"
#include "core/install_layout.h"
#include "core/leftovers.h"
#include "platform/copy_blocks.h"
#include "platform/temporary_name.h"

namespace zorth {
std::vector<std::string> ListConfigFiles(Platform& platform, std::string_view installRoot) {
    return platform.ListFiles(PathOf(installRoot, InstallPaths::ConfigListing));
}

namespace {

// An output file at a fresh name beside the file it is to replace (`stem` and
// a random tail), deleted again unless it was put in place.
class PendingFile {
public:
    PendingFile(Platform& platform, std::string_view stem) : platform_(platform) {
        std::tie(file_, path_) =
            CreateAtFreshName(stem, [&](const std::string& path) { return platform.CreateForWriting(path); });
    }
    ~PendingFile() {
        // Runs while an exception unwinds as well (memory ran out), when the
        // removal may itself run out of memory: the file then stays.
        try {
            Discard();
        } catch (...) {
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    bool Ok() const { return static_cast<bool>(file_) || committed_; }

    bool Write(std::string_view data) {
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
        if (platform_.Replace(path_, target)) {
            committed_ = false;
            return true;
        }
        Discard();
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

// current.cfg is the launcher's own output: marks another program or a copied
// disc left on it (read-only, say) must not keep it from being replaced.
bool PutPublished(Platform& platform, PendingFile& copy, const std::string& published) {
    platform.MakeOrdinary(published);  // fails when there is none yet: nothing to clear
    return copy.ReplaceInto(published);
}

// Copies the config to current.cfg's temporary name and puts that in place,
// so current.cfg is whole at every moment. True when it now holds the config's text.
bool PublishCopy(Platform& platform, const std::string& config, const std::string& published) {
    auto source = platform.OpenForReading(config);
    if (!source) return false;
    PendingFile copy(platform, published + std::string(InstallPaths::PublishSuffix));
    if (!copy.Ok()) return false;
    if (!CopyBlocks([&](char* buffer, std::size_t size) { return source->Read(buffer, size); },
                    [&](const char* data, std::size_t size) { return copy.Write(std::string_view(data, size)); }))
        return false;
    source.reset();
    return copy.Commit() && PutPublished(platform, copy, published);
}

// Whether both files can be read through and hold the same bytes.
bool SameText(Platform& platform, const std::string& a, const std::string& b) {
    auto first = platform.OpenForReading(a), second = platform.OpenForReading(b);
    if (!first || !second) return false;
    std::string one(CopyBlockSize, '\0'), other(CopyBlockSize, '\0');
    for (;;) {
        const auto got = first->Read(one.data(), one.size());
        if (!got) return false;
        std::size_t have = 0;
        while (have < *got) {  // a read may give less than asked before the end
            const auto more = second->Read(other.data() + have, *got - have);
            if (!more || *more == 0) return false;
            have += *more;
        }
        if (one.compare(0, *got, other, 0, *got) != 0) return false;
        if (*got == 0) {
            const auto rest = second->Read(other.data(), 1);
            return rest && *rest == 0;
        }
    }
}

// current.cfg that cannot hold the chosen config's text goes: the game is not
// to start with another config than the one chosen. Where it cannot go (a
// virtualized program deletes only its own VirtualStore copy, never the
// install's file), an empty one shows in its place, the nearest to none.
void Withdraw(Platform& platform, const std::string& published) {
    platform.MakeOrdinary(published);  // the launcher's own output, read-only or not
    if (platform.Delete(published)) return;
    // Told by its identity: a file held by a program that shares nothing is
    // there all the same.
    if (!platform.SameFile(published, published).has_value()) return;
    PendingFile empty(platform, published + std::string(InstallPaths::PublishSuffix));
    if (empty.Commit()) PutPublished(platform, empty, published);
}

// Streams the config through the rewrite into its ".new" file and, in the
// same pass, into `publish` (current.cfg's temporary copy, when there is
// one). Each replaces its target only once it is complete and on disk, so
// neither file is ever missing or partial. True when current.cfg, or the
// config itself if it is current.cfg, now holds the rewritten text.
bool RewriteAndPublish(Platform& platform, std::unique_ptr<InputFile> source, const std::string& config,
                       PendingFile* publish, const std::string& published, std::int16_t characterNumber) {
    PendingFile output(platform, config + std::string(InstallPaths::RewriteSuffix));
    if (!output.Ok()) return false;

    ConfigRewriter rewriter(characterNumber);
    std::string block(CopyBlockSize, '\0');
    std::string out;
    out.reserve(CopyBlockSize * 2);
    auto put = [&] {
        bool written = output.Write(out);
        if (publish) publish->Write(out);  // a failed copy is made good from the config afterwards
        out.clear();
        return written;
    };
    for (;;) {
        auto got = source->Read(block.data(), block.size());
        if (!got) return false;  // not read to its end: the config stays as it is
        if (*got == 0) break;
        // A line too long to hold: the config stays as it is.
        if (!rewriter.Feed(std::string_view(block.data(), *got), out)) return false;
        if (out.size() >= CopyBlockSize && !put()) return false;
    }
    source.reset();  // Windows replaces no file that is still open
    rewriter.Finish(out);
    if (!put() || !output.Commit()) return false;
    if (!publish) return output.ReplaceInto(config);
    const bool copyReady = publish->Commit();
    // A config that cannot be replaced (read-only, on a disc) keeps its old
    // text, but the game is still to start with the character chosen: the
    // rewritten text, complete in the copy, is published all the same.
    output.ReplaceInto(config);
    return copyReady && PutPublished(platform, *publish, published);
}

}  // namespace

void EditConfig(Platform& platform, std::string_view installRoot, std::string_view configName,
                std::int16_t characterNumber) {
    const std::string config = ConfigPath(installRoot, configName);
    const std::string published = ConfigPath(installRoot, InstallPaths::PublishedConfigName);
    // A config an old disc calls CURRENT.CFG is the published one, never to
    // be deleted as its copy; but in a folder where case counts, the same
    // name in other letters is another file, and current.cfg is still to be
    // published. Told by identity: where only the chosen one is there, they
    // are two names; where not even it can be told, it is taken as the same.
    const bool configIsPublished =
        SameFileName(configName, InstallPaths::PublishedConfigName) &&
        platform.SameFile(config, published).value_or(!platform.SameFile(config, config).has_value());
    RemoveLeftoverTemporaries(platform, PathOf(installRoot, InstallPaths::DataFolder));

    // A config that cannot be read leaves nothing to rewrite or publish, and
    // the current.cfg of an earlier launch goes: the game is not to start
    // with another config than the one chosen. No empty config takes its place
    // (but where the install's own cannot go: Withdraw).
    auto source = platform.OpenForReading(config);
    if (!source) {
        if (!configIsPublished) Withdraw(platform, published);
        return;
    }

    // The copy's scope closes before PublishCopy runs: a copy that was not put
    // in place is closed and removed first.
    bool done;
    {
        std::unique_ptr<PendingFile> publish;
        if (!configIsPublished)
            publish = std::make_unique<PendingFile>(platform, published + std::string(InstallPaths::PublishSuffix));
        done = RewriteAndPublish(platform, std::move(source), config, publish.get(), published, characterNumber);
    }
    // current.cfg holds what the config holds, even when the rewrite could
    // not be completed (a line too long to hold, a failed write) and the
    // config keeps its old text; or it goes (a config that opens but cannot
    // be read through, a current.cfg held past every retry), unless it holds
    // that text already (a disk too full for any copy).
    if (!done && !configIsPublished && !PublishCopy(platform, config, published) &&
        !SameText(platform, config, published))
        Withdraw(platform, published);
}

}  // namespace zorth
