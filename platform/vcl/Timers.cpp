#include "platform/vcl/Timers.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <vector>

// The clock's time and its running timers (plain references; a timer leaves
// when it stops or is freed).
struct TTimerClockState {
    int64_t Now = 0;
    uint64_t NextSequence = 0;
    bool Advancing = false;
    std::vector<TTimer*> Running;

    void Start(TTimer* Timer) {
        Timer->FDue = Now + Timer->FInterval;
        Timer->FSequence = NextSequence++;
        if (std::find(Running.begin(), Running.end(), Timer) == Running.end())
            Running.push_back(Timer);
    }

    void Stop(TTimer* Timer) {
        Running.erase(std::remove(Running.begin(), Running.end(), Timer), Running.end());
    }

    // The running timer due first at or before Limit; null when none.
    TTimer* FirstDue(int64_t Limit) const {
        TTimer* first = nullptr;
        for (TTimer* t : Running) {
            if (t->FDue > Limit)
                continue;
            if (first == nullptr || t->FDue < first->FDue ||
                (t->FDue == first->FDue && t->FSequence < first->FSequence))
                first = t;
        }
        return first;
    }

    int64_t EarliestDue() const {
        int64_t due = INT64_MAX;
        for (const TTimer* t : Running)
            due = std::min(due, t->FDue);
        return due;
    }

    void Advance(int64_t Ms) {
        int64_t target = Now + Ms;
        while (TTimer* timer = FirstDue(target)) {
            Now = timer->FDue;
            timer->FDue += timer->FInterval;
            // The handler may stop, restart or free the timer: all of it goes
            // through Start / Stop, so nothing of the timer is read afterwards.
            timer->Timer();
        }
        Now = target;
    }
};

namespace {

TTimerClockState& State() {
    static TTimerClockState state;
    return state;
}

// Clears the advancing mark however the advance ends.
class TAdvanceGuard {
public:
    explicit TAdvanceGuard(TTimerClockState& S) : FState(S) { FState.Advancing = true; }
    ~TAdvanceGuard() { FState.Advancing = false; }
    TAdvanceGuard(const TAdvanceGuard&) = delete;
    TAdvanceGuard& operator=(const TAdvanceGuard&) = delete;

private:
    TTimerClockState& FState;
};

} // namespace

namespace TimerClock {

int64_t Now() {
    return State().Now;
}

void Advance(int64_t Ms) {
    TTimerClockState& state = State();
    if (state.Advancing)
        throw EInvalidOperation("The timer clock is already advancing");
    if (Ms <= 0)
        return;
    TAdvanceGuard guard(state);
    state.Advance(Ms);
}

int64_t NextDue() {
    const TTimerClockState& state = State();
    if (state.Running.empty())
        return -1;
    return std::max<int64_t>(0, state.EarliestDue() - state.Now);
}

int RunningCount() {
    return static_cast<int>(State().Running.size());
}

} // namespace TimerClock

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    UpdateTimer();
}

TTimer::~TTimer() {
    State().Stop(this);
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer)
        OnTimer(this);
}

void TTimer::UpdateTimer() {
    TTimerClockState& state = State();
    state.Stop(this);
    FRunning = FEnabled && FInterval > 0;
    if (FRunning)
        state.Start(this);
}
