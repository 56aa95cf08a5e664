// Riding out the moment another program holds a file the launcher has just
// written: on Windows a virus scanner or an indexer often opens a fresh file,
// and for that moment a rename or a delete of it is refused. Platform-neutral,
// so the schedule is tested natively.
#pragma once

#include <array>

namespace zorth {

// The waits between tries, in milliseconds: growing, and under a second in all.
inline constexpr std::array<unsigned, 6> TransientRetryWaits = {10, 20, 40, 80, 160, 320};

// Runs `attempt` until it succeeds. After a failure it tries again only while
// `transient()` says the failure may pass, waiting `wait(ms)` first, and gives
// up once the waits are used. Returns whether an attempt succeeded.
template <class Attempt, class Transient, class Wait>
bool RetryWhileTransient(Attempt attempt, Transient transient, Wait wait) {
    for (const unsigned ms : TransientRetryWaits) {
        if (attempt()) return true;
        if (!transient()) return false;
        wait(ms);
    }
    return attempt();
}

}  // namespace zorth
