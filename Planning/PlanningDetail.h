#pragma once
// What the planning units share that is no unit of the system's own: a flag
// set for one scope. Internal to Planning.

namespace PlanningDetail {

// Sets a flag for a scope and puts the old value back at its end, also when
// the scope ends by an exception.
class TFlagScope {
public:
    TFlagScope(bool& Flag, bool Value) : FFlag(Flag), FOld(Flag) { FFlag = Value; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace PlanningDetail
