#pragma once
// Shared by the formula engine's tests: printing values in messages, and a
// workbook with sheets ready to fill.

#include "platform/formula/Value.h"
#include "platform/formula/Workbook.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace calc {

inline void PrintTo(const Value& V, std::ostream* Os) {
    *Os << DebugText(V);
}

inline Value Num(double X) {
    return Value::FromNumber(X);
}
inline Value Str(std::string S) {
    return Value::FromText(std::move(S));
}
inline Value Bool(bool B) {
    return Value::FromBoolean(B);
}
inline Value Err(ErrorValue E) {
    return Value::FromError(E);
}

// "B3" as a cell address.
inline CellAddress At(std::string_view A1) {
    auto r = ParseAddress(A1);
    EXPECT_TRUE(r && r->IsSingleCell()) << A1;
    return r ? r->TopLeft() : CellAddress{};
}

inline RangeAddress Rng(std::string_view A1) {
    auto r = ParseAddress(A1);
    EXPECT_TRUE(r) << A1;
    return r ? *r : RangeAddress{};
}

} // namespace calc
