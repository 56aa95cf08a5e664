/*
 * Checks RetryWhileTransient through three callbacks: an attempt that counts calls and succeeds at
 * a chosen attempt, a test of whether the failure is still transient, and a wait that records its
 * milliseconds instead of sleeping. Each case fixes when success or a lasting failure comes and
 * expects the attempt count and the exact waits. The second test bounds the sum of
 * TransientRetryWaits.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/retry.h"

namespace zorth {
namespace {

TEST(RetryWhileTransient, WaitsBrieflyForATransientFailureAndNeverForAnyOther) {
    struct Case {
        const char* what;
        int succeedsAt;          // the attempt that succeeds; 0 for none
        int lastingFromAttempt;  // from this attempt on the failure is lasting; 0 for never
        bool succeeds;
        int attempts;
        std::vector<unsigned> waits;  // milliseconds, in order
    };
    const Case cases[] = {
        {"succeeds at once", 1, 0, true, 1, {}},
        {"a lasting failure fails at once", 0, 1, false, 1, {}},
        {"a scanner lets go after two tries", 3, 0, true, 3, {10, 20}},
        {"a transient failure that turns lasting", 0, 3, false, 3, {10, 20}},
        {"held for good: every try is used", 0, 0, false, 7, {10, 20, 40, 80, 160, 320}},
    };
    for (const auto& c : cases) {
        int attempts = 0;
        std::vector<unsigned> waits;
        const bool succeeded =
            RetryWhileTransient([&] { return ++attempts == c.succeedsAt; },
                                [&] { return c.lastingFromAttempt == 0 || attempts < c.lastingFromAttempt; },
                                [&](unsigned ms) { waits.push_back(ms); });
        EXPECT_EQ(succeeded, c.succeeds) << c.what;
        EXPECT_EQ(attempts, c.attempts) << c.what;
        // One wait falls between each pair of attempts and none after the last.
        EXPECT_EQ(waits.size(), static_cast<std::size_t>(attempts - 1)) << c.what;
        EXPECT_TRUE(std::is_sorted(waits.begin(), waits.end())) << c.what;
        EXPECT_EQ(waits, c.waits) << c.what;
    }
}

TEST(RetryWhileTransient, AllWaitsTogetherStayUnderASecond) {
    const unsigned total = std::accumulate(TransientRetryWaits.begin(), TransientRetryWaits.end(), 0u);
    EXPECT_GT(total, 0u);
    EXPECT_LT(total, 1000u);
}

}  // namespace
}  // namespace zorth
