#pragma once
// User-interface timers over a clock that only the host or a test moves:
// nothing waits, a timer fires when the clock is advanced past its due time.

#include "platform/vcl/Component.h"

#include <cstdint>
#include <string>

class TTimer;
struct TTimerClockState;

// The process timer clock, in milliseconds from an arbitrary start. Holds
// plain references to the running timers; a timer leaves it when it stops or
// is freed.
namespace TimerClock {
// The clock's time: during a firing, the firing's due time.
int64_t Now();
// Moves the clock Ms forward, firing every due timer in order of due time
// (timers due at the same time in the order they were started). A timer fires
// once per elapsed interval and is due again one interval after its due time.
// Timers started or stopped by a handler take part from that moment. A
// handler must not advance the clock itself (EInvalidOperation).
void Advance(int64_t Ms);
// Milliseconds until the next firing; -1 when no timer runs.
int64_t NextDue();
// How many timers run.
int RunningCount();
} // namespace TimerClock

// A timer: with Enabled and an Interval above 0 it runs, firing OnTimer every
// Interval milliseconds of the clock. Starting it again (Enabled off and on,
// or a new Interval) counts the interval from the clock's current time.
// Owned by its owner component.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Milliseconds; 1000 by default; 0 stops the timer.
    uint32_t Interval() const { return FInterval; }
    void SetInterval(uint32_t Value);
    bool Running() const { return FRunning; }

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    friend struct TTimerClockState;
    void UpdateTimer();

    bool FEnabled = true;
    uint32_t FInterval = 1000;
    bool FRunning = false;
    int64_t FDue = 0;
    uint64_t FSequence = 0;
};
