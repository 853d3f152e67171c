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

// The braced text form read at compile time, so identifiers of interfaces and
// classes are constants and a mistyped one does not build. At run time it
// behaves as StringToGUID.
constexpr TGUID StaticGUID(std::string_view S) {
    TGUID G;
    if (GuidDetail::ParseBraced(S, G))
        return G;
    return StringToGUID(S);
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
