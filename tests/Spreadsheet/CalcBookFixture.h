#pragma once
// The calculation books of the ExcelUtils tests, built through the workbook
// object model: the calc sheet "Расчет" laid out as the templates lay it out,
// its captions in row 3 ("Заголовок", the whole row), three budgets in rows
// 5..7 ("Строки"), the total row 8 ("Итого"), the budget, code and amount
// columns with the amounts in the third ("Сумма"), and a second, plain sheet.
// With an offset the columns begin that many columns right of A, so that the
// used range does not begin in column A.
//
// Each book owns its container. The object model's application is the
// process's: the book puts its version, screen updating and interaction back
// and clears the injected faults when it ends.

#include "platform/excel/Excel.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/excel/Nolectnr.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCalcBook {
    explicit TCalcBook(int32_t Offset = 0);
    ~TCalcBook();
    TCalcBook(const TCalcBook&) = delete;
    TCalcBook& operator=(const TCalcBook&) = delete;

    Excel::Workbook Book() const { return Container.OleObject(); }
    Excel::Worksheet Sheet() const { return Book().Worksheets().Item(1); }
    Excel::Range At(const std::string& Address) const { return Sheet().Range(Address); }
    // The worksheet column of the amounts: 3 plus the offset.
    int32_t AmountColumn() const { return 3 + FOffset; }

    // The captions of the header row from column 1 to the last used column
    // ("" for an empty cell).
    std::vector<std::string> Captions() const;
    // The REFSID texts of the header row's cells, "" where there is none.
    std::vector<std::string> RefsIDs() const;

    TNOleContainer Container;

private:
    int32_t FOffset;
};

// Column letters of a worksheet column number (1: A, 27: AA).
std::string ColumnLetters(int32_t Column);

// The message of the Exception Action raises; empty when it raises nothing.
template <class F> std::string Raised(F&& Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}
