/*
 * Reads an error's code from its text: "0500 ..." gives 500, "05a0" gives -1.
 */
#include "platform/server/Nerror.h"

namespace Nerror {

// Reads Message(), since Msg has already been moved into the base.
ENError::ENError(std::string Msg) : Exception(std::move(Msg)), FCode(CodeOf(Message())) {}

int ENError::CodeOf(const std::string& Msg) {
    if (Msg.size() < 4)
        return -1;
    int code = 0;
    for (size_t i = 0; i < 4; ++i) {
        const char c = Msg[i];
        if (c < '0' || c > '9')
            return -1;
        code = code * 10 + (c - '0');
    }
    return code;
}

} // namespace Nerror
