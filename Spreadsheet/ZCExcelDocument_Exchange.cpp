// The calculation-book document's data exchange with its opener: the rows
// read from the calc sheet, single-cell ranges, range values, row identity
// texts and the column lookup by range name.

#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/vcl/Dialogs.h"

using namespace ZCExcelDocument_Form;

namespace {

constexpr std::string_view ReadError =
    "Ошибка при чтении расчетного листа: \"%s\".\rВозможна некорректная работа.";

} // namespace

// FAllOk is false while XMLToForm runs and stays false if it throws, so a half-loaded book is not
// offered for calculation.
bool TfrmZCExcelDocument::CanCalc() const { return FAllOk && HasCalcSheet(); }

// Keeps the opener's rows and their PARAM_ID before the reference columns are filled. Null rows
// are accepted and clear the ID; GetValue then answers Null.
void TfrmZCExcelDocument::SetRowsInCalcSheet(const XmlElement& Rows) {
    FRowsLastXml = Rows;
    FParamID = Rows.IsNull() ? std::string() : Rows.GetAttribute("PARAM_ID");
    FillRefColumns();
}

XmlElement TfrmZCExcelDocument::GetCalcSheetRows() {
    const Excel::Worksheet Sheet = GetCalcSheet();
    UnprotectCalcBook(true);
    // Set up right after the unprotect, so the protection also comes back when reading a cell
    // throws.
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    return ExcelUtils::WithBookError(ReadError, [&] {
        const XmlElement Rows = XmlDocument::Create().CreateElement("ROWS");
        Rows.OwnerDocument().AppendChild(Rows);
        Rows.SetAttribute("PARAM_ID", FParamID);
        const Excel::Range Lines = Sheet.Range(ExcelUtils::RowsRangeName);
        const int32_t Count = Lines.Rows().Count();
        for (int32_t I = 1; I <= Count; ++I) {
            // The whole sheet row is taken because GetRangeColumn returns sheet column numbers.
            // Counted within a range that starts at column C, cell 5 would be column G instead of
            // E.
            const Excel::Range Row = Lines.Rows().Item(I).EntireRow();
            const std::string RowsID =
                ExcelUtils::GetRangeIDValue(Row.Cells(1, 1), std::string(ExcelUtils::RowsIDKey));
            // A row without an ID text cannot be matched to a document row and is left out of the
            // result.
            if (RowsID.empty())
                continue;
            const XmlElement Element = CreateRowFromRowsID(RowsID);
            // The row element was built in a document of its own, so a copy is imported. The
            // amounts must go to that copy, fetched back as the last child, and not to Element.
            Rows.AppendChild(Rows.OwnerDocument().ImportNode(Element, true));
            ReadRowAmounts(Row, Rows.LastChild().AsElement());
        }
        return Rows;
    });
}

// Each AmtColumnsList entry is a pair, range name before the equals sign and attribute name after
// it: A=B puts the cell in range A's column into attribute B. A cell with an Excel error gets no
// attribute, so it is not mistaken for an amount.
void TfrmZCExcelDocument::ReadRowAmounts(const Excel::Range& Row, const XmlElement& RowElement) {
    for (int I = 0; I < AmtColumnsList.Count(); ++I) {
        const Variant Value = Row.Cells(1, GetRangeColumn(AmtColumnsList.Names(I))).Value2();
        if (!IsErrorValue(Value))
            RowElement.SetAttribute(AmtColumnsList.ValueFromIndex(I), CellText(Value));
    }
}

// Reads the first cell of each named range into ROW elements whose INDEX is the zero-based
// position in Ranges. Unlike ReadRowAmounts, an error value here stops the whole read.
XmlElement TfrmZCExcelDocument::GetCalcSheetRanges(const TStrings& Ranges) {
    const Excel::Worksheet Sheet = GetCalcSheet();
    UnprotectCalcBook(true);
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    return ExcelUtils::WithBookError(ReadError, [&] {
        const XmlElement Root = XmlDocument::Create().CreateElement("ROOT");
        Root.OwnerDocument().AppendChild(Root);
        for (int I = 0; I < Ranges.Count(); ++I) {
            const std::string Name = Ranges.Strings(I);
            ExcelUtils::CheckCalcSheetRange(Sheet, Name, ExcelUtils::rkCell);
            const Variant Value = Sheet.Range(Name).Cells(1, 1).Value();
            if (IsErrorValue(Value))
                throw Exception("Невозможно прочитать значения диапазона \"" + Name + "\"");
            const XmlElement Row = Root.OwnerDocument().CreateElement("ROW");
            Row.SetAttribute("INDEX", std::to_string(I));
            Row.SetAttribute("NAME", Name);
            Row.SetAttribute("VALUE", CellText(Value));
            Root.AppendChild(Row);
        }
        return Root;
    });
}

// Returns Null instead of throwing when no rows were set or there is no calc sheet, which is why
// the sheet is fetched through ExcelUtils and not through the throwing member.
Variant TfrmZCExcelDocument::GetValue(const std::string& RangeName) {
    const Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(*XLContainer);
    if (FRowsLastXml.IsNull() || Sheet.IsNull())
        return Null();
    UnprotectCalcBook(true);
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    const Excel::Range Range = Sheet.Range(RangeName);
    const int32_t Rows = Range.Rows().Count();
    const int32_t Columns = Range.Columns().Count();
    if (Rows == 1 && Columns == 1)
        return Range.Cells(1, 1).Value();
    // Excel counts cells from 1 and the array from 0: a range of 3 rows and 2 columns gives bounds
    // 0..2 and 0..1.
    Variant Result = VarArrayCreate({0, Rows - 1, 0, Columns - 1});
    for (int32_t I = 1; I <= Rows; ++I)
        for (int32_t J = 1; J <= Columns; ++J)
            Result.SetElement(I - 1, J - 1, Range.Cells(I, J).Value());
    return Result;
}

// Joins the key fields into one comma text in KeyFieldsList order; CreateRowFromRowsID splits it
// back into attributes. With no key fields listed the text is line_id=1, so the row still has a
// non-empty ID and GetCalcSheetRows does not skip it.
std::string TfrmZCExcelDocument::GetRowsIDFromKeys(const XmlElement& Element) {
    TStringList Items;
    for (int I = 0; I < KeyFieldsList.Count(); ++I) {
        const std::string Name = KeyFieldsList.Strings(I);
        Items.SetValues(Name, Element.GetAttribute(Name));
    }
    return Items.Count() == 0 ? std::string("line_id=1") : Items.CommaText();
}

XmlElement TfrmZCExcelDocument::CreateRowFromRowsID(const std::string& RowsID) {
    const XmlElement Row = XmlDocument::Create().CreateElement("ROW");
    Row.OwnerDocument().AppendChild(Row);
    TStringList Items;
    Items.SetCommaText(RowsID);
    for (int I = 0; I < Items.Count(); ++I)
        Row.SetAttribute(Items.Names(I), Items.ValueFromIndex(I));
    return Row;
}

// Writes header attributes into named ranges, the pairs being range name and attribute name. A
// null Head writes empty values, and a missing range is reported and skipped so that the others
// are still filled.
void TfrmZCExcelDocument::FillHeaderRanges(const Excel::Worksheet& Sheet, const XmlElement& Head) {
    for (int I = 0; I < HeadersList.Count(); ++I) {
        const std::string Name = HeadersList.Names(I);
        const std::string Value = Head.IsNull() ? std::string() : Head.GetAttribute(HeadersList.ValueFromIndex(I));
        Excel::Range Range;
        try {
            Range = Sheet.Range(Name);
        } catch (const std::exception&) {
        }
        if (Range.IsNull()) {
            ShowMessage("Отсутствует регион с именем \"" + Name + "\". Возможна некорректная работа.");
            continue;
        }
        if (!Name.starts_with(ExcelUtils::AmountRangeName)) {
            // The leading apostrophe makes Excel keep the value as text, so 007 does not turn into
            // 7.
            Range.SetValue("'" + Value);
            continue;
        }
        // An amount is read as the spreadsheet reads typed input: a number
        // when it looks like one.
        double Number = 0;
        // Parsed with a decimal point whatever the system's separator is: 12.50 is written as the
        // number 12.5. Text that does not parse is written as it came.
        if (TryStrToFloat(Value, Number, FormatSettingsWithPoint()))
            Range.SetValue(Number);
        else
            Range.SetValue(Value);
    }
}

// Returns the sheet column of a named range and remembers it in FRangeColsIdx. The remembered
// number is right only while the columns stay put, so code that may move them must call
// InvalidateRangeColumns.
int32_t TfrmZCExcelDocument::GetRangeColumn(const std::string& RangeName) {
    int Index = -1;
    if (FRangeColsIdx.Find(RangeName, Index))
        return ExcelUtils::RefColumnNumber(FRangeColsIdx, Index);
    Excel::Range Range;
    try {
        // Only the OLE error of an unknown range name is swallowed. The exception for a missing
        // calc sheet passes through with its own message.
        Range = GetCalcSheet().Range(RangeName);
    } catch (const EOleError&) {
    }
    if (Range.IsNull())
        throw Exception("На расчетном листе не найден диапазон \"" + RangeName + "\".");
    const int32_t Column = Range.Column();
    ExcelUtils::SetRefColumnNumber(FRangeColsIdx, FRangeColsIdx.Add(RangeName), Column);
    return Column;
}
