#pragma once
// A cell value: empty, a number, a text, a Boolean or an error of one of the
// spreadsheet's seven kinds. A plain value type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace calc {

// Numbered as the .xlsx/.xls formats number them.
enum class ErrorValue : uint8_t {
    Null = 0x00,  // #NULL!   ranges that do not intersect
    Div0 = 0x07,  // #DIV/0!
    Value = 0x0F, // #VALUE!  an operand of the wrong type
    Ref = 0x17,   // #REF!    a reference to cells that are gone
    Name = 0x1D,  // #NAME?   an unknown name or function, a formula that does not parse
    Num = 0x24,   // #NUM!    a number out of range; also a circular reference here
    NA = 0x2A,    // #N/A     no value available (lookups)
};

// "#DIV/0!" .. or, Russian, "#ДЕЛ/0!" ...
std::string_view ErrorText(ErrorValue Error, bool Russian = false);
// Either language, letters of any case.
std::optional<ErrorValue> ErrorFromText(std::string_view Text);

class Value {
public:
    enum class Kind : uint8_t { Empty, Number, Text, Boolean, Error };

    Value() = default;
    static Value FromNumber(double Number) { return Value(Number); }
    static Value FromText(std::string Text) { return Value(std::move(Text)); }
    static Value FromBoolean(bool Boolean) { return Value(Boolean); }
    static Value FromError(ErrorValue Error) { return Value(Error); }

    Kind GetKind() const { return Kind(FData.index()); }
    bool IsEmpty() const { return FData.index() == 0; }
    bool IsNumber() const { return FData.index() == 1; }
    bool IsText() const { return FData.index() == 2; }
    bool IsBoolean() const { return FData.index() == 3; }
    bool IsError() const { return FData.index() == 4; }

    // Each reads its own kind only (0, empty, false, #VALUE! otherwise).
    double Number() const { return IsNumber() ? std::get<1>(FData) : 0.0; }
    const std::string& Text() const;
    bool Boolean() const { return IsBoolean() && std::get<3>(FData); }
    ErrorValue Error() const { return IsError() ? std::get<4>(FData) : ErrorValue::Value; }

    // Same kind and content; numbers compared exactly, texts byte for byte.
    friend bool operator==(const Value&, const Value&) = default;

private:
    explicit Value(double n) : FData(std::in_place_index<1>, n) {}
    explicit Value(std::string t) : FData(std::in_place_index<2>, std::move(t)) {}
    explicit Value(bool b) : FData(std::in_place_index<3>, b) {}
    explicit Value(ErrorValue e) : FData(std::in_place_index<4>, e) {}

    std::variant<std::monostate, double, std::string, bool, ErrorValue> FData;
};

// For test messages: 1.5, "text", TRUE, #N/A, <empty>.
std::string DebugText(const Value& V);

} // namespace calc
