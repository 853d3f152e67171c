/*
 * Drives timers without real waiting: TimerClock::Advance moves a shared clock and runs the
 * OnTimer handlers that fall due before it returns, so results can be checked on the next line.
 * The clock is static and outlives each test, so Now() and RunningCount() are compared with a
 * starting value, and timers are destroyed with their scope.
 */
#include "platform/vcl/Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Timer, FiresAfterItsIntervalAndNotBefore) {
    struct Case {
        const char* name;
        uint32_t interval;
        std::vector<int64_t> steps;
        int expectFires;
    };
    // One step of 1000 at interval 300 fires at 300, 600 and 900.
    const Case cases[] = {
        {"just before", 500, {499}, 0},
        {"exactly at", 500, {500}, 1},
        {"in small steps", 500, {100, 100, 100, 100, 99, 1}, 1},
        {"several intervals at once", 300, {1000}, 3},
        {"zero interval never runs", 0, {10000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimer timer(nullptr);
        timer.SetInterval(c.interval);
        int fires = 0;
        timer.OnTimer = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &timer);
            ++fires;
        };
        for (int64_t step : c.steps)
            TimerClock::Advance(step);
        EXPECT_EQ(fires, c.expectFires);
    }
}

TEST(Timer, ReenablingCountsFromNow) {
    TTimer timer(nullptr);
    timer.SetInterval(500);
    int fires = 0;
    timer.OnTimer = [&](TObject*) { ++fires; };
    TimerClock::Advance(400);
    // The cursor moved again: the wait starts over.
    timer.SetEnabled(false);
    // Restarted at 400, the timer is due at 900; the next step reaches only 800, and 100 more
    // fires it.
    timer.SetEnabled(true);
    TimerClock::Advance(400);
    EXPECT_EQ(fires, 0);
    TimerClock::Advance(100);
    EXPECT_EQ(fires, 1);
    // Setting Enabled to what it is changes nothing.
    TimerClock::Advance(400);
    // The last fire was at 900 and the time is now 1300, so the fire at 1400 proves that this call
    // did not restart the wait.
    timer.SetEnabled(true);
    TimerClock::Advance(100);
    EXPECT_EQ(fires, 2);
}

TEST(Timer, OneShotStopsItselfInTheHandler) {
    TTimer timer(nullptr);
    timer.SetInterval(500);
    int fires = 0;
    int64_t firedAt = -1;
    int64_t start = TimerClock::Now();
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        // Inside the handler the clock reads the due time, 500 after the start, and not the 5000
        // that Advance is heading for.
        firedAt = TimerClock::Now();
        ++fires;
    };
    TimerClock::Advance(5000);
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(firedAt - start, 500);
    EXPECT_EQ(TimerClock::Now() - start, 5000);
    EXPECT_FALSE(timer.Running());
}

TEST(Timer, DueTimersFireInOrder) {
    std::vector<std::string> order;
    TTimer slow(nullptr);
    TTimer fast(nullptr);
    TTimer same(nullptr);
    slow.SetInterval(300);
    fast.SetInterval(200);
    same.SetInterval(300);
    slow.OnTimer = [&](TObject*) { order.push_back("slow"); };
    fast.OnTimer = [&](TObject*) { order.push_back("fast"); };
    same.OnTimer = [&](TObject*) { order.push_back("same"); };
    // fast is due at 200, 400 and 600, the others at 300 and 600. Firing does not change the
    // starting order: at 600 fast still comes between slow and same.
    TimerClock::Advance(600);
    // At 600 all three are due: in the order they were started.
    EXPECT_EQ(order,
              (std::vector<std::string>{"fast", "slow", "same", "fast", "slow", "fast", "same"}));
}

TEST(Timer, FreedTimersLeaveTheClock) {
    int before = TimerClock::RunningCount();
    int fires = 0;
    {
        TComponent owner(nullptr);
        auto* t = NewComponent<TTimer>(&owner);
        auto* victim = NewComponent<TTimer>(&owner);
        t->SetInterval(100);
        victim->SetInterval(100);
        // The first due frees the second, due at the same moment.
        t->OnTimer = [&](TObject*) { victim->Free(); };
        // Must not run: t was started first, so its handler frees this timer before its turn at
        // 100.
        victim->OnTimer = [&](TObject*) { ++fires; };
        EXPECT_EQ(TimerClock::RunningCount(), before + 2);
        EXPECT_EQ(TimerClock::NextDue(), 100);
        TimerClock::Advance(100);
    }
    EXPECT_EQ(fires, 0);
    EXPECT_EQ(TimerClock::RunningCount(), before);
}

TEST(Timer, HandlerMayNotAdvanceTheClock) {
    TTimer timer(nullptr);
    timer.SetInterval(10);
    bool threw = false;
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        try {
            TimerClock::Advance(10);
        } catch (const EInvalidOperation&) {
            threw = true;
        }
    };
    TimerClock::Advance(10);
    EXPECT_TRUE(threw);
    // The clock works again afterwards.
    timer.SetEnabled(true);
    TimerClock::Advance(10);
    // A stopped timer proves the handler ran a second time, since only the handler disables it.
    EXPECT_FALSE(timer.Running());
}

} // namespace
