/*
 * Turns a failed COM result into an exception with the code in hexadecimal.
 */
#include "platform/com/ComTypes.h"

#include <cstdio>

void OleCheck(HRESULT Result) {
    if (Succeeded(Result))
        return;
    char Text[48];
    std::snprintf(Text, sizeof Text, "COM call failed with 0x%08X", unsigned(Result));
    throw EOleSysError(Text, Result);
}
