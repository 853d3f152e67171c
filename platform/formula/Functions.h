#pragma once
// The built-in worksheet functions: their English and Russian names and how
// many arguments each takes. Functions unknown here are kept by name in a
// formula and evaluate to #NAME? unless the workbook has a custom function of
// that name (Workbook::RegisterFunction).

#include <cstdint>
#include <span>
#include <string_view>

namespace calc {

enum class FunctionId : uint16_t {
    Abs,
    And,
    Average,
    Choose,
    Column,
    Columns,
    Concatenate,
    Count,
    CountA,
    CountBlank,
    CountIf,
    False,
    If,
    IfError,
    Index,
    Int,
    IsBlank,
    IsError,
    IsNA,
    IsNumber,
    IsText,
    Left,
    Len,
    Lower,
    Match,
    Max,
    Mid,
    Min,
    Mod,
    NA,
    Not,
    Or,
    Power,
    Product,
    Right,
    Round,
    RoundDown,
    RoundUp,
    Row,
    Rows,
    Sign,
    Sqrt,
    Sum,
    SumIf,
    SumProduct,
    Text,
    Trim,
    True,
    Trunc,
    Upper,
    Value,
    VLookup,
    Count_ // the number of built-in functions
};

// Stands for a function the table does not know; its name is kept in the formula.
inline constexpr uint32_t CustomFunctionId = 0xFFFF;

struct FunctionInfo {
    FunctionId Id;
    std::string_view English; // upper case, as printed
    std::string_view Russian;
    uint8_t MinArgs;
    uint8_t MaxArgs;
};

// By either name, letters of any case; Russian names also with "е" for "ё"
// (СЧЕТ). Null when not built in.
const FunctionInfo* FindFunction(std::string_view Name);
const FunctionInfo& GetFunctionInfo(FunctionId Id);
std::span<const FunctionInfo> AllFunctions();

} // namespace calc
