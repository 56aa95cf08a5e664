/*
 * Runs the launcher core on planted hostile trees and turns what it did into violations. RunNative
 * plants a tree through the profile's Planter and wraps a fresh platform from the profile in a
 * recorder that snapshots the namespace whenever a program or script is started. It then lists the
 * configs, applies the player's pick, clears skins and launches, and hands both snapshots and the
 * observations to Check. RunFixedCases and RunMany drive RunNative over the fixed cases and over
 * seeded trees, and RunMany shrinks the first few failures for their reports. PosixProfile and
 * ModelProfiles build the profiles; in each model profile, the platform factory reads the same
 * model that profile's planter writes to.
 */
#include "tests/hostile/native_run.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "core/config_files.h"
#include "core/launch.h"
#include "core/skins.h"
#include "platform/posix/posix_platform.h"
#include "tests/hostile/disk_planter.h"
#include "tests/hostile/fixed_cases.h"
#include "tests/hostile/model_planter.h"
#include "tests/hostile/shrink.h"
#include "tests/hostile/tree_text.h"
#include "tests/support/model_platform.h"
#include "tests/support/recording_platform.h"
#include "window/presenter.h"

namespace zorth::hostile {
namespace {

// Gives the word stored with each observed message; every icon other than Error and Warning reads
// as "information".
std::string IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error:
            return "error";
        case MessageIcon::Warning:
            return "warning";
        default:
            return "information";
    }
}

// Takes a snapshot the moment the game or the script is started: what the
// game finds then is what counts, and nothing may change afterwards.
class SnapshotAtStart : public test::RecordingPlatform {
public:
    // planter_ is held by reference, so the planter must outlive this recorder, as the profile's
    // planter does within RunNative.
    SnapshotAtStart(Platform& files, std::string root, Planter& planter)
        : RecordingPlatform(files, std::move(root)), planter_(planter) {}
    // Empty until something is started; each later start overwrites it, so it holds the namespace
    // as of the last start.
    std::optional<Snapshot> atStart;

    // The snapshot is taken before the start is passed on to the recording platform.
    bool StartProgram(const std::string& program, const std::string& arguments) override {
        atStart = planter_.Take();
        return RecordingPlatform::StartProgram(program, arguments);
    }
    bool StartScript(const std::string& script, const std::string& arguments) override {
        atStart = planter_.Take();
        return RecordingPlatform::StartScript(script, arguments);
    }

private:
    Planter& planter_;
};

}  // namespace

// Plant clears the planter first, so each run begins from an empty namespace whatever the previous
// tree left.
std::vector<Violation> RunNative(const Tree& tree, Profile& profile) {
    Plant(tree, *profile.planter);
    Observed seen;
    // The key is "\install" followed by the tree's folders, e.g. folders {"a", "b"} give
    // "\install\a\b", turned into the path this platform uses.
    seen.root = profile.planter->PlatformPath(InstallRootKey(tree));
    // The launcher runs in its install folder, as a double-click starts it.
    const auto platform = profile.platform();
    // A new platform comes from the profile's factory for each run; `platform` is declared first,
    // so it outlives the recorder that wraps it.
    SnapshotAtStart recorder(*platform, seen.root, *profile.planter);
    // Taken after planting and before any launcher call, so Check compares against what the
    // namespace actually held, not against the tree text.
    const Snapshot before = profile.planter->Take();
    // What the window does when it starts: lists the configs and removes
    // the generic skins an earlier launch left.
    seen.listed = ListConfigFiles(recorder, seen.root);
    // The pick is made against the listed names, as the player only sees the list.
    seen.chosen = PlayerPick(tree.choices, seen.listed);

    LaunchSettings settings;
    settings.installRoot = seen.root;
    settings.character = tree.choices.row;
    settings.configName = seen.chosen;
    settings.dedicated = tree.choices.dedicated;
    settings.publicChecked = tree.choices.publicChecked;
    settings.demoMod = tree.choices.demoMod;
    settings.port = tree.choices.port;
    settings.commandLine = tree.choices.commandLine;

    // An exception from clearing skins or launching becomes a crash text instead of ending the
    // run, so the after snapshot and the checks still happen.
    try {
        ClearCharacterSkins(recorder, seen.root);
        // Each launch outcome maps to the observed outcome of the same name; the switch has no
        // default, so an unlisted outcome leaves seen.outcome as it was.
        switch (LaunchAndTell(recorder, settings)) {
            case LaunchOutcome::Ended:
                seen.outcome = Observed::Outcome::Ended;
                break;
            case LaunchOutcome::NoConfigSelected:
                seen.outcome = Observed::Outcome::NoConfigSelected;
                break;
            case LaunchOutcome::StartFailed:
                seen.outcome = Observed::Outcome::StartFailed;
                break;
        }
    } catch (const std::exception& e) {
        seen.crash = std::string("exception: ") + e.what();
    } catch (...) {
        seen.crash = "an exception of unknown type";
    }
    const Snapshot after = profile.planter->Take();
    // An Ended launch must end the launcher exactly once, e.g. ends == 2 gives "the launcher was
    // ended 2 times"; any other outcome must not end it at all.
    if (seen.outcome == Observed::Outcome::Ended && recorder.ends != 1)
        seen.crash = "the launcher was ended " + std::to_string(recorder.ends) + " times";
    if (seen.outcome != Observed::Outcome::Ended && recorder.ends != 0) seen.crash = "ended without starting";
    // Either crash text overrides the launch outcome, so Check sees Crashed.
    if (!seen.crash.empty()) seen.outcome = Observed::Outcome::Crashed;
    for (const auto& s : recorder.starts)
        seen.starts.push_back({s.kind == test::RecordingPlatform::StartKind::Script, s.path, s.arguments});
    for (const auto& m : recorder.messages) seen.messages.push_back({m.text, IconName(m.icon), m.title});
    auto violations = Check(tree, profile.traits, before, after, seen);
    // Only when something was started: the namespace at the last start must equal the one after
    // the launch returned; with no start, atStart is empty and this check is skipped.
    if (recorder.atStart && *recorder.atStart != after)
        violations.push_back({"after the start", "files changed after the game or the script was started"});
    return violations;
}

namespace {

// One violation per line, each indented four spaces.
std::string ShowAll(const std::vector<Violation>& violations) {
    std::string text;
    for (const auto& v : violations) text += "    " + Show(v) + "\n";
    return text;
}

}  // namespace

std::vector<std::string> RunFixedCases(std::vector<Profile>& profiles) {
    std::vector<std::string> failures;
    for (const auto& fixed : FixedCases) {
        // A fixed case that does not parse is reported once and run on no profile.
        const auto tree = Parse(std::string(fixed.tree));
        if (!tree) {
            failures.push_back("fixed case \"" + std::string(fixed.fault) + "\" does not parse");
            continue;
        }
        for (auto& profile : profiles) {
            // A name holding a backslash exists only where names may hold one.
            const bool backslash = std::any_of(tree->entries.begin(), tree->entries.end(),
                                               [](const Entry& e) { return e.name.find('\\') != std::string::npos; });
            // Such a tree is skipped on every profile ModelProfiles builds, since they all set
            // windowsNames.
            if (backslash && profile.generate.windowsNames) continue;
            const auto violations = RunNative(*tree, profile);
            if (!violations.empty())
                failures.push_back("fixed case \"" + std::string(fixed.fault) + "\" on " + profile.traits.name + ":\n" +
                                   ShowAll(violations));
        }
    }
    return failures;
}

// The returned count covers failed fixed cases (one per case and profile) as well as failed drawn
// trees.
std::size_t RunMany(std::vector<Profile>& profiles, const NativeRunOptions& options) {
    std::size_t failed = 0, shrunk = 0;
    for (const auto& failure : RunFixedCases(profiles)) {
        ++failed;
        options.print(failure);
    }
    for (std::size_t i = 0; i < options.trees; ++i) {
        // Trees go round robin: with five profiles, tree 7 runs on profiles[2].
        Profile& profile = profiles[i % profiles.size()];
        // The per-tree seed goes into the report, so the same tree can be drawn again with the
        // same profile's options.
        const std::uint64_t seed = TreeSeed(options.seed, i);
        const Tree tree = Generate(seed, profile.generate);
        const auto violations = RunNative(tree, profile);
        if (violations.empty()) continue;
        ++failed;
        std::string report = "FAILED tree " + std::to_string(i) + " (tree seed " + std::to_string(seed) + ") on " +
                             profile.traits.name + ":\n" + ShowAll(violations);
        // Only the first shrinkLimit failures are shrunk; later ones are printed with their header
        // and violations only.
        if (shrunk < options.shrinkLimit) {
            ++shrunk;
            // A candidate is kept only while it still breaks the rule of the first violation, so
            // shrinking does not drift into a different failure.
            const std::string rule = violations.front().rule;
            const Tree small = Shrink(tree, [&](const Tree& candidate) {
                for (const auto& v : RunNative(candidate, profile))
                    if (v.rule == rule) return true;
                return false;
            });
            // The shrunk tree is run once more for its report, so the listed violations are the
            // small tree's own and may include rules beyond the kept one.
            report += "  the tree:\n" + Describe(tree) + "  shrunk to:\n" + Describe(small) + "  which fails with:\n" +
                      ShowAll(RunNative(small, profile));
        }
        options.print(report);
    }
    return failed;
}

Profile PosixProfile() {
    Profile profile;
    profile.traits.name = "POSIX";
    profile.traits.dotNamesHidden = true;
    profile.planter = std::make_unique<DiskPlanter>();
    // Each call gives a new PosixPlatform over the disk the DiskPlanter plants in.
    profile.platform = [] { return std::make_unique<PosixPlatform>(); };
    return profile;
}

std::vector<Profile> ModelProfiles() {
    std::vector<Profile> profiles;
    using test::ModelProfile;
    // Four profiles, one per model profile, in this order.
    for (const auto model :
         {ModelProfile::Ntfs, ModelProfile::ProgramFiles, ModelProfile::StandardUser, ModelProfile::Wine}) {
        Profile profile;
        profile.traits.name = model == ModelProfile::Ntfs           ? "model NTFS"
                              : model == ModelProfile::ProgramFiles ? "model Program Files"
                              : model == ModelProfile::StandardUser ? "model standard user"
                                                                    : "model Wine";
        profile.traits.namesIgnoreCase = true;
        // Every path the launcher gives the file calls is in its \\?\ form,
        // where nul.cfg and com1.cfg are plain names.
        profile.traits.devicesByName = false;
        // Wine replaces a read-only file; Windows refuses.
        profile.traits.readOnlyKeepsTarget = model != ModelProfile::Wine;
        // Only the Program Files profile marks the install as protected.
        profile.traits.protectedInstall = model == ModelProfile::ProgramFiles;
        auto planter = std::make_unique<ModelPlanter>(model);
        // The raw pointer lets the factory reach the model after the unique_ptr moves into
        // profile.planter; each platform made shares that one model, and is usable only while the
        // profile's planter lives.
        ModelPlanter* files = planter.get();
        profile.planter = std::move(planter);
        profile.platform = [files] { return std::make_unique<test::ModelPlatform>(files->Model()); };
        profile.generate.windowsNames = true;
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

}  // namespace zorth::hostile
