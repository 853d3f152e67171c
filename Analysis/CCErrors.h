#pragma once
// The calculation-sheet engine's exception and the complete table of its error
// codes. A catcher tells the failures apart by ErrorCode and builds its own
// message from Data (the offending name, or name=value); Message() is Text.

#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string>

enum TErrorType : int32_t { etError, etWarning };

// A value: copied when thrown and caught, owns its texts.
class TCCException : public Exception {
public:
    TCCException(TErrorType ErrorType, int32_t ErrorCode, std::string Text, std::string Data);

    TErrorType ErrorType() const noexcept { return FErrorType; }
    int32_t ErrorCode() const noexcept { return FErrorCode; }
    const std::string& Text() const noexcept { return FText; }
    const std::string& Data() const noexcept { return FData; }

private:
    TErrorType FErrorType;
    int32_t FErrorCode;
    std::string FText;
    std::string FData;
};

namespace CCErrors {

// The codes; every site raises etError.
inline constexpr int32_t ecNameTaken = 1001;
inline constexpr int32_t ecInputMappingParam = 1011;
inline constexpr int32_t ecRelationsAssign = 1021;
inline constexpr int32_t ecCellPropertiesAssign = 1031;
inline constexpr int32_t ecParamExists = 1091;
inline constexpr int32_t ecParamMissing = 1101;
inline constexpr int32_t ecParamWithoutName = 1201;

// 1001: a user column is to be created under the name of a sheet dimension.
TCCException UserDimensionExists(const std::string& Name);
// 1001: a user function would create a constant (IsConstant) or a column whose
// name is taken by a constant (TakenByConstant) or by a column.
TCCException UserFunctionNameTaken(bool IsConstant, const std::string& Name, bool TakenByConstant);
// 1011: no function parameter matches the dimension DimensionName=Value of an input mapping.
TCCException InputMappingParamNotFound(const std::string& DimensionName, const std::string& Value);
// 1021: relations assigned between sheets of different cell counts.
TCCException RelationsAssignMismatch();
// 1031: format bindings assigned between sheets of different cell counts.
TCCException CellPropertiesAssignMismatch();
// 1091: a parameter (extra-section cell) of this name exists.
TCCException ExtraSectionCellExists(const std::string& Name);
// 1101: no parameter of this name exists.
TCCException ExtraSectionCellMissing(const std::string& Name);
// 1201: a parameter without a name.
TCCException ExtraSectionCellWithoutName();

} // namespace CCErrors
