#pragma once
// A worksheet function that the workbook's owner adds to the built-in ones
// (Workbook::RegisterFunction), such as a function of the host's spreadsheet
// package. It gets its arguments evaluated and returns a value.

#include "platform/formula/Grid.h"
#include "platform/formula/Value.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace calc {

// The arguments of one call; valid during the call only.
class FunctionCall {
public:
    virtual ~FunctionCall() = default;

    virtual size_t ArgumentCount() const = 0;
    // An argument left out: F(1,,3).
    virtual bool IsMissing(size_t I) const = 0;
    virtual bool IsReference(size_t I) const = 0;
    // The argument as one value: a reference reads its cell (the cell in the
    // caller's row or column for a range), an empty cell reads as empty.
    virtual Value Argument(size_t I) const = 0;
    // The ranges of a reference argument; none for other arguments.
    virtual std::vector<Area> Areas(size_t I) const = 0;
    virtual Value CellValue(SheetId Sheet, CellAddress Cell) const = 0;
    // Where the calling formula stands.
    virtual SheetId CallerSheet() const = 0;
    virtual CellAddress CallerCell() const = 0;
};

using CustomFunction = std::function<Value(const FunctionCall&)>;

} // namespace calc
