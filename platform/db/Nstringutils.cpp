/*
 * Formats date-time values as text and parses such text back one character at a time. The small
 * readers share a cursor P, move it past what they accept and return false at the first mismatch.
 * TryNStringToDateTime picks the date layout, lets ReadTime take the rest and passes the numbers
 * to TryEncodeDateTime; NStringToDateTime wraps it and turns false into an exception.
 */
#include "platform/db/Nstringutils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <cstdio>

namespace Nstringutils {

namespace {

// Reads exactly Count digits at P.
bool ReadDigits(std::string_view S, std::size_t& P, int Count, int& Value) {
    // P moves only on success, so a caller may try another reading from the same place; Value may
    // already hold part of a number after a failure.
    if (P + Count > S.size())
        return false;
    Value = 0;
    for (int I = 0; I < Count; ++I) {
        const char C = S[P + I];
        if (C < '0' || C > '9')
            return false;
        Value = Value * 10 + (C - '0');
    }
    P += Count;
    return true;
}

// Reads one or two digits at P (the Russian form writes "5.1.2024" too).
bool ReadShortNumber(std::string_view S, std::size_t& P, int& Value) {
    if (!ReadDigits(S, P, 1, Value))
        return false;
    int Next = 0;
    std::size_t Q = P;
    if (ReadDigits(S, Q, 1, Next)) {
        Value = Value * 10 + Next;
        P = Q;
    }
    return true;
}

bool ReadTime(std::string_view S, std::size_t& P, int& H, int& N, int& Sec, int& MS) {
    if (!ReadShortNumber(S, P, H) || P >= S.size() || S[P] != ':')
        return false;
    ++P;
    if (!ReadDigits(S, P, 2, N))
        return false;
    Sec = 0;
    MS = 0;
    // Seconds are optional, and a fraction is looked for only after them: "10:20" passes, while in
    // "10:20.5" the ".5" is left unread for the caller to refuse.
    if (P < S.size() && S[P] == ':') {
        ++P;
        if (!ReadDigits(S, P, 2, Sec))
            return false;
        if (P < S.size() && S[P] == '.') {
            ++P;
            // One to three digits of the fraction; more are cut.
            int Digits = 0;
            while (P < S.size() && S[P] >= '0' && S[P] <= '9') {
                if (Digits < 3) {
                    MS = MS * 10 + (S[P] - '0');
                    ++Digits;
                }
                ++P;
            }
            if (Digits == 0)
                return false;
            // Scales a short fraction to milliseconds: ".5" gives 5, then 50, then 500; ".1239"
            // has already been cut to 123.
            for (; Digits < 3; ++Digits)
                MS *= 10;
        }
    }
    return true;
}

} // namespace

std::string DateTimeToNString(TDateTime Value) {
    int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
    DecodeDateTime(Value, Y, M, D, H, N, S, MS);
    char Buffer[40];
    int Length = 0;
    // Midnight is written as a bare date; reading that back leaves the time fields at 0, so the
    // value survives the round trip.
    if (H == 0 && N == 0 && S == 0 && MS == 0)
        Length = std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d", Y, M, D);
    else if (MS == 0)
        Length =
            std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d", Y, M, D, H, N, S);
    else
        Length = std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", Y, M, D,
                               H, N, S, MS);
    return std::string(Buffer, static_cast<std::size_t>(Length));
}

bool TryNStringToDateTime(std::string_view Text, TDateTime& Value) {
    const std::string Trimmed = Trim(Text);
    const std::string_view S = Trimmed;
    if (S.empty()) {
        Value = 0;
        return true;
    }
    int Y = 0, M = 0, D = 0, H = 0, N = 0, Sec = 0, MS = 0;
    std::size_t P = 0;
    // A dash as the fifth character selects the year-first layout; "5.1.2024" has '2' there and
    // goes to the dotted one.
    if (S.size() >= 5 && S[4] == '-') {
        if (!ReadDigits(S, P, 4, Y) || S[P++] != '-' || !ReadDigits(S, P, 2, M) || P >= S.size() ||
            S[P++] != '-' || !ReadDigits(S, P, 2, D))
            return false;
    } else {
        if (!ReadShortNumber(S, P, D) || P >= S.size() || S[P++] != '.' ||
            !ReadShortNumber(S, P, M) || P >= S.size() || S[P++] != '.' || !ReadDigits(S, P, 4, Y))
            return false;
    }
    if (P < S.size()) {
        if (S[P] != 'T' && S[P] != ' ')
            return false;
        ++P;
        while (P < S.size() && S[P] == ' ')
            ++P;
        // Text left over after the time makes the whole value invalid.
        if (!ReadTime(S, P, H, N, Sec, MS) || P != S.size())
            return false;
    }
    // Only digits and separators have been checked so far: "2024-13-40" arrives here with M = 13
    // and D = 40.
    return TryEncodeDateTime(Y, M, D, H, N, Sec, MS, Value);
}

TDateTime NStringToDateTime(std::string_view S) {
    TDateTime Value;
    if (!TryNStringToDateTime(S, Value))
        throw EConvertError("'" + std::string(S) + "' is not a valid date and time");
    return Value;
}

} // namespace Nstringutils
