#pragma once
// The application server's error. Msg is the server's error text as it came:
// a four-digit code, then a text or an XML fragment; Code is that number, or
// -1 when the text does not start with one. A plain value: copy it freely.

#include "platform/rtl/Exceptions.h"

#include <string>
#include <utility>

namespace Nerror {

class ENError : public Exception {
public:
    ENError(int Code, std::string Msg) : Exception(std::move(Msg)), FCode(Code) {}
    // The code is read from the text's first four characters when they are digits.
    explicit ENError(std::string Msg);

    const std::string& Msg() const noexcept { return Message(); }
    int Code() const noexcept { return FCode; }

    // The number the first four characters spell, or -1 when they are not four digits.
    static int CodeOf(const std::string& Msg);

private:
    int FCode;
};

// A request or its reply lost between the library and the server (the
// connection broke, no answer came): unlike a refusal, whether the server
// carried the request out is not known. Msg and Code as for ENError.
class ETransportError : public ENError {
public:
    using ENError::ENError;
};

} // namespace Nerror

using Nerror::ENError;
using Nerror::ETransportError;
