/*
 * Builds a small calculation workbook for tests and reads its caption row back. The constructor
 * fills one sheet with captions in row 3, three data rows 5 to 7 and a totals row 8, then adds the
 * names that mark these parts. Offset moves the whole block to the right.
 */
#include "CalcBookFixture.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/rtl/FormatSettings.h"

TCalcBook::TCalcBook(int32_t Offset) : Container(nullptr), FOffset(Offset) {
    ResetFormatSettings();
    Container.CreateObject("Excel.Sheet");
    const Excel::Worksheet S = Book().Worksheets().Item(1);
    S.SetName("Расчет");
    // The second argument places the new sheet after S, so the calculation sheet stays first.
    Book().Worksheets().Add(nullptr, &S).SetName("Пояснения");

    // With Offset 0 the columns are A, B and C; with Offset 2 they are C, D and E.
    const std::string Budget = ColumnLetters(1 + Offset);
    const std::string Code = ColumnLetters(2 + Offset);
    const std::string Amount = ColumnLetters(3 + Offset);
    S.Range(Budget + "3").SetValue("Бюджет");
    S.Range(Code + "3").SetValue("Код");
    S.Range(Amount + "3").SetValue("Сумма");
    const char* Budgets[] = {"Березовский", "Верхнеозерский", "Горнозаводский"};
    for (int32_t I = 0; I < 3; ++I) {
        const std::string Row = std::to_string(5 + I);
        S.Range(Budget + Row).SetValue(Budgets[I]);
        // The leading apostrophe makes Excel keep the code as text; otherwise 0101 would lose its
        // zero.
        S.Range(Code + Row).SetValue("'010" + std::to_string(I + 1));
        S.Range(Amount + Row).SetValue(100 * (I + 1));
    }
    S.Range(Budget + "8").SetValue("Итого");
    // The formula follows the offset. With Offset 0 it is =SUM(C5:C7), which is 100+200+300=600.
    S.Range(Amount + "8").SetValue("=SUM(" + Amount + "5:" + Amount + "7)");

    S.Names().Add("РасчетныйЛист", "='Расчет'!$A$1");
    S.Range("$3:$3").SetName("Заголовок");
    S.Range("$5:$7").SetName("Строки");
    S.Range("$8:$8").SetName("Итого");
    S.Range("$" + Amount + ":$" + Amount).SetName("Сумма");
}

TCalcBook::~TCalcBook() {
    // Faults are cleared first, since one still armed could strike the calls below, and an
    // exception leaving a destructor ends the program.
    ExcelFaults::Clear();
    const Excel::Application App = Book().Application();
    App.SetVersion("14.0");
    App.SetScreenUpdating(true);
    App.SetInteractive(true);
}

std::vector<std::string> TCalcBook::Captions() const {
    std::vector<std::string> Out;
    const Excel::Range Used = Sheet().UsedRange();
    // The used area may start right of column A, so its first column is added: start 3 and width 3
    // give 5. The loop still begins at 1, which keeps index C-1 equal to column C.
    const int32_t Last = Used.Column() + Used.Columns().Count() - 1;
    for (int32_t C = 1; C <= Last; ++C)
        Out.push_back(VarToStr(Sheet().Cells(3, C).Value()));
    return Out;
}

std::vector<std::string> TCalcBook::RefsIDs() const {
    std::vector<std::string> Out;
    const Excel::Range Used = Sheet().UsedRange();
    const int32_t Last = Used.Column() + Used.Columns().Count() - 1;
    for (int32_t C = 1; C <= Last; ++C)
        Out.push_back(ExcelUtils::GetRangeIDValue(Sheet().Cells(3, C), "REFSID"));
    return Out;
}

std::string ColumnLetters(int32_t Column) {
    std::string Letters;
    // Letters have no zero digit, hence the minus one in both steps. For 28, 27%26=1 gives B and
    // 27/26=1 gives A, so the result is AB; 26 gives Z. Zero or less gives an empty text.
    for (; Column > 0; Column = (Column - 1) / 26)
        Letters.insert(Letters.begin(), char('A' + (Column - 1) % 26));
    return Letters;
}
