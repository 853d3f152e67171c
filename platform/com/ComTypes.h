#pragma once
// Result codes, compile-time identifiers and the error of the COM layer.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>

// The result of every COM call: negative is a failure. Values are those of Windows,
// so a host that logs them can look them up.
using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HRESULT(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = HRESULT(0x80040201u);

constexpr bool Succeeded(HRESULT Result) {
    return Result >= 0;
}
constexpr bool Failed(HRESULT Result) {
    return Result < 0;
}

namespace ComDetail {

constexpr int HexDigit(char C) {
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

constexpr bool ReadHex(std::string_view S, std::size_t Pos, int Count, uint32_t& Value) {
    Value = 0;
    for (int I = 0; I < Count; ++I) {
        const int Digit = HexDigit(S[Pos + I]);
        if (Digit < 0)
            return false;
        Value = (Value << 4) | uint32_t(Digit);
    }
    return true;
}

} // namespace ComDetail

// The braced text form read at compile time, so identifiers of interfaces and
// classes are constants and a mistyped one does not build. At run time it
// behaves as StringToGUID.
constexpr TGUID StaticGUID(std::string_view S) {
    uint32_t D1 = 0, D2 = 0, D3 = 0;
    bool Ok = S.size() == 38 && S[0] == '{' && S[37] == '}' && S[9] == '-' && S[14] == '-' &&
              S[19] == '-' && S[24] == '-' && ComDetail::ReadHex(S, 1, 8, D1) &&
              ComDetail::ReadHex(S, 10, 4, D2) && ComDetail::ReadHex(S, 15, 4, D3);
    TGUID G;
    G.D1 = D1;
    G.D2 = uint16_t(D2);
    G.D3 = uint16_t(D3);
    constexpr std::size_t BytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int I = 0; Ok && I < 8; ++I) {
        uint32_t Byte = 0;
        Ok = ComDetail::ReadHex(S, BytePos[I], 2, Byte);
        G.D4[I] = uint8_t(Byte);
    }
    if (!Ok)
        throw EConvertError("'" + std::string(S) + "' is not a valid GUID value");
    return G;
}

// A failed COM call turned into an exception; ErrorCode is the call's result.
class EOleSysError : public EOleError {
public:
    EOleSysError(std::string Message, HRESULT ErrorCode)
        : EOleError(std::move(Message)), FErrorCode(ErrorCode) {}
    HRESULT ErrorCode() const noexcept { return FErrorCode; }

private:
    HRESULT FErrorCode;
};

// Raises EOleSysError when Result is a failure.
void OleCheck(HRESULT Result);
