#pragma once
// TCCCalcTableConverter: fills the calculation sheet an owner supplies for
// a legacy Excel calculation book with the book's values and formulas. The
// book's columns fall in three groups by their header caption: the old
// template's own columns and the user columns are copied cell by cell into
// the sheet's matching cells; reference-data columns become sheet functions
// and user columns user columns, each through a function object of the host
// (ICustomCalcAddFunc) that the converter creates as a child of its host
// object. Formulas are translated from the book's A1 notation into the
// sheet's cell identifiers (CCCalcTableConverter_Formula.cpp).
//
// The converter only fills cells the sheet already has; it never creates
// rows. Owns its sheet and its column list; the equalizer, the reader and
// the host object are the caller's and must outlive it. One conversion per
// converter, on the user-interface thread.

#include "Analysis/CCCellData_Object.h"
#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "Spreadsheet/CCWorksheetExpounder_Object.h"
#include "platform/com/ComPtr.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class TCCCalcTableConverter : public TObject {
public:
    // CellData: the owner's sheet as XML text; an empty sheet when it is
    // empty or no XML.
    TCCCalcTableConverter(IClientObject* AObj, const std::string& CellData,
                          TCCObsoleteDataEqualizer& ObsoleteDataEqualizer,
                          TCCWorksheetExpounder& WorksheetExpounder);
    ~TCCCalcTableConverter() override;
    std::string ClassName() const override { return "TCCCalcTableConverter"; }

    // Converts and returns the sheet's XML text.
    std::string getConvertedCellData();
    const TCCCellData& CellData() const { return *FCellData; }

    // ---- Formula translation, one step after the other ----
    // The cell text Formula ("=..." in A1 notation) of sheet row Row in the
    // sheet's notation: expandReferences, replaceReferences, then
    // translateFunctionNames. FuncCount: the book's function columns.
    std::string translateFormula(const std::string& Formula, int32_t Row, int32_t FuncCount);
    // "$" dropped, ranges expanded into ";"-separated cells, references to
    // the total row made the total of their column.
    std::string expandReferences(const std::string& Formula, int32_t Row);
    // Without the leading "=", each reference to a book cell replaced by the
    // identifier of the matching sheet cell; others stay.
    std::string replaceReferences(const std::string& Formula, int32_t FuncCount);
    // Without the leading "=", the Russian function names in English.
    static std::string translateFunctionNames(const std::string& Formula);

    // The column dimension lines of an old column (also what its references resolve to).
    std::string getColumnDimensions(const std::string& Letters, const std::string& Caption,
                                    const std::string& Captions, int32_t FuncCount);

private:
    void classifyColumns(const std::string& Captions, TStringList& TemplateColumns,
                         TStringList& FunctionColumns, TStringList& UserColumns) const;
    int32_t addFunctions(const TStringList& FunctionColumns, const TStringList& UserColumns);
    bool addCustomColumn(const std::string& Letters, const std::string& Caption);
    bool addFunctionColumn(const std::string& Letters, const std::string& Caption);
    // The task text is added as a user function (FuncID) when it is not
    // empty (ReRead: the sheet then reads its new XML again); true, and the
    // column's new dimension recorded, when the sheet gained that column.
    bool addUserColumn(const std::string& Letters, const std::string& Data, const std::string& FuncID,
                       bool ReRead);
    ComPtr<IReference> createFunctionObject(const std::string& FuncID);
    void convertColumns(const TStringList& Columns, const std::string& Captions, int32_t FuncCount);
    bool isReadOnlyColumnCell(const TCCCell& Cell) const;
    // The first standard cell with the dimensions of both line texts; null
    // unless both give lines.
    TCCCell* FindCell(const std::string& RowLines, const std::string& ColumnLines) const;

    IClientObject* FObj;
    TCCObsoleteDataEqualizer& FObsoleteDataEqualizer;
    TCCWorksheetExpounder& FWorksheetExpounder;
    std::unique_ptr<TCCCellData> FCellData;
    TIndexStringList FNewColumnsDimensions;
    // Answers of getColumnDimensions while the sheet's columns stay as they are.
    std::unordered_map<std::string, std::string> FColumnDimensions;
    std::unique_ptr<TCCCells> FUniqueColumnCells;
};

namespace CCCalcTableConverter_Object {

// The error codes a function dialog raises.
inline constexpr int32_t ecMandatoryParams = 1071;
inline constexpr int32_t ecWrongParams = 1081;

// The child name of a function object: "FunctionID_" + FuncID, made unique
// among Owner's children with "_2", "_3", ...
std::string FunctionChildName(IClientObject* Owner, const std::string& FuncID);
// The messages of a function dialog's refusal (codes 1071 and 1081).
std::string MandatoryParamsMessage(const std::string& Caption, const std::string& Data);
std::string WrongParamsMessage(const std::string& Caption, const std::string& Data,
                               const std::string& Text);

} // namespace CCCalcTableConverter_Object
