#pragma once
// Integer division rounded half to even: the rounding of money, BCD and the
// runtime's conversions of Currency to integers. Internal to the runtime.

namespace RtlDetail {

// Num / Den (Den not zero) to the nearest integer, ties to the even one.
constexpr __int128 DivRoundHalfEven(__int128 Num, __int128 Den) {
    __int128 Q = Num / Den;
    const __int128 R = Num % Den;
    const __int128 TwiceR = R < 0 ? -2 * R : 2 * R;
    const __int128 AbsDen = Den < 0 ? -Den : Den;
    if (TwiceR > AbsDen || (TwiceR == AbsDen && (Q & 1) != 0))
        Q += (Num < 0) != (Den < 0) ? -1 : 1;
    return Q;
}

} // namespace RtlDetail
