/*
 * Turns error values into their English or Russian text and back through one shared table, so both
 * directions agree, and renders a Value for test messages. DebugText picks its form by kind and
 * takes error texts from ErrorText in English.
 */
#include "platform/formula/Value.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <charconv>

namespace calc {

namespace {

struct ErrorName {
    ErrorValue Error;
    std::string_view English;
    std::string_view Russian;
};

constexpr std::array<ErrorName, 7> ErrorNames{{
    {ErrorValue::Null, "#NULL!", "#ПУСТО!"},
    {ErrorValue::Div0, "#DIV/0!", "#ДЕЛ/0!"},
    {ErrorValue::Value, "#VALUE!", "#ЗНАЧ!"},
    {ErrorValue::Ref, "#REF!", "#ССЫЛКА!"},
    {ErrorValue::Name, "#NAME?", "#ИМЯ?"},
    {ErrorValue::Num, "#NUM!", "#ЧИСЛО!"},
    {ErrorValue::NA, "#N/A", "#Н/Д"},
}};

} // namespace

std::string_view ErrorText(ErrorValue Error, bool Russian) {
    for (const ErrorName& e : ErrorNames)
        if (e.Error == Error)
            return Russian ? e.Russian : e.English;
    // Reached only by a number outside the table, such as one cast to ErrorValue.
    return Russian ? "#ЗНАЧ!" : "#VALUE!";
}

std::optional<ErrorValue> ErrorFromText(std::string_view Text) {
    for (const ErrorName& e : ErrorNames)
        if (SameText(Text, e.English) || SameText(Text, e.Russian))
            return e.Error;
    return std::nullopt;
}

const std::string& Value::Text() const {
    static const std::string empty;
    // Other kinds get a reference to a shared static string, so the returned reference never
    // dangles on a temporary.
    return IsText() ? std::get<2>(FData) : empty;
}

std::string DebugText(const Value& V) {
    switch (V.GetKind()) {
    case Value::Kind::Empty:
        return "<empty>";
    case Value::Kind::Number: {
        char buf[32];
        // to_chars writes the shortest digits that read back exactly, at most 24 characters, with
        // no terminating zero; r.ptr marks the end.
        auto r = std::to_chars(buf, buf + sizeof buf, V.Number());
        return std::string(buf, r.ptr);
    }
    case Value::Kind::Text:
        return "\"" + V.Text() + "\"";
    case Value::Kind::Boolean:
        return V.Boolean() ? "TRUE" : "FALSE";
    case Value::Kind::Error:
        return std::string(ErrorText(V.Error()));
    }
    return {};
}

} // namespace calc
