#pragma once
// The message of the error a call raises, for tables of cases that expect
// a message or none.

#include "platform/rtl/Exceptions.h"

#include <functional>
#include <string>

// Empty when the call raises nothing.
inline std::string ErrorText(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}
