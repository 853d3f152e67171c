#pragma once
// TExcelHelper binds the data of a module to one Excel calculation book: it
// fetches the parameter's stored book (ZC_PARAMVALCALC "list"), opens the
// calculation-book document ("ZC_EXCELDOC") as a child of the module's host
// object, hands it the head and the rows, and when the document closes takes
// the book back and writes the calculated amounts into the rows. It can also
// put named-range values into edit controls of the module's form.
//
// How an owner drives it:
//   TExcelHelper Helper(GetObj(), Head, Lines, Settings);  // keys, ranges, child name
//   Helper.LoadCalcBook();
//   Helper.XLEdit(true, false);
//   // in the owner's NotifyEvent, for the child named like the helper:
//   //   Helper.XLEditClosed(Sender, true);
//
// Amounts come back from the book as decimal texts with a point and no
// grouping (the document's one form); a comma is taken as well, and a text
// that is no number at all is refused naming the field, rather than being
// written as 0.
//
// Obj, the data sets and the controls of the ranges are not owned and must
// outlive the helper. User-interface thread only; server requests are
// synchronous and their failures pass to the owner.

#include "Spreadsheet/ExcelUtils.h"

#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/xml/XmlDom.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// RangeName = FieldName lines.
using TExcelRangeFields = std::vector<std::pair<std::string, std::string>>;

// Everything a helper is made with.
struct TExcelHelperSettings {
    // FIELD1..FIELD4: the keys the book is stored under (Null: empty).
    std::array<Variant, 4> Fields;
    std::string CalcParamID;
    // The system-parameter key of the default template workbook.
    std::string TemplateName;
    // Named ranges showing head fields / heading the columns / the amounts.
    TExcelRangeFields Headers;
    TExcelRangeFields ColumnHeaders;
    TExcelRangeFields AmtColumns;
    // Comma text of the rows' key field names, in order.
    std::string KeyFields;
    int Subsystem = 0;
    // The document's child name under the owner.
    std::string ObjName;
    // Name=Value lines of further document parameters.
    std::string Params;
    // Ask the module for its data (GetDataXML) after the rows.
    bool ForceCallback = false;
    // Comma text of ranges the document leaves alone.
    std::string IgnoreRanges;
    // Range names whose values go into the attached controls after closing.
    std::vector<std::pair<std::string, TObject*>> Ranges;
};

class TExcelHelper {
public:
    TExcelHelper(IClientObject* AObj, TDataSet* AHeadDataSet, TDataSet* ARowsDataSet,
                 const TExcelHelperSettings& Settings);
    virtual ~TExcelHelper();
    TExcelHelper(const TExcelHelper&) = delete;
    TExcelHelper& operator=(const TExcelHelper&) = delete;

    // A book with workbook text is held.
    virtual bool HasCalcBook();
    // Opens the document (once; later calls find it), shows it when aShow.
    virtual ComPtr<IDocument> XLEdit(bool aShow, bool ReadOnly);
    // Takes the book back from the closed document aDoc and updates the rows.
    virtual void XLEditClosed(IClientObject* aDoc, bool CheckIsModified);

    void LoadCalcBook();
    void XMLToCalcBook(const XmlElement& xml);
    void CalcBookToXML(const XmlElement& xml) const;
    // A named range of the open document; Null when none is open.
    Variant GetValue(const std::string& RangeName);
    std::string GetCalcBookParams() const;

    const std::string& GetFieldX(int X) const;
    void SetFieldX(int X, const std::string& Value);
    const std::string& CalcParamID() const { return FCalcParamID; }
    void SetCalcParamID(const std::string& Value) { FCalcParamID = Value; }
    const std::string& ObjName() const { return FObjName; }
    // The document parameters (comma text).
    std::string XLParams() const;
    // The helper's book; null when none was ever made.
    const XmlElement& CalcBook() const { return FCalcBook; }

private:
    ComPtr<IDocument> OpenCalcBookDocument();
    void PassRowsToCalcBook(IDocument& Document);
    XmlElement BuildRowsXML();
    void UpdateRowsFromCalcBook(IPlanInCalcBook& Book);
    void WriteAmounts(const XmlElement& Row);
    void ApplyRangesToControls(IPlanInCalcBook& Book);
    ComPtr<IExcelCalculable> Calculable() const;

    XmlElement FCalcBook;
    std::array<std::string, 4> FFieldX;
    std::string FCalcParamID;
    TStringList FHeaders;
    TStringList FColumnHeaders;
    std::string FIgnoreRanges;
    TStringList FAmtColumns;
    TStringList FKeyFields;
    std::unique_ptr<TStringList> FRanges;
    int FSubsystem = 0;
    std::string FTemplateName;
    IClientObject* Obj;
    TDataSet* FHeadDataSet;
    TDataSet* FRowsDataSet;
    bool FReadOnly = false;
    std::string FObjName;
    std::string FParams;
    bool FForceCallback = false;
};

using TExcelHelperArray = std::vector<std::unique_ptr<TExcelHelper>>;

namespace ExcelHelper {

inline constexpr const char* DocumentClass = "ZC_EXCELDOC";
inline constexpr const char* NotUpdatedMessage =
    "Суммы строк не были обновлены из-за ошибок в расчетном листе.";

// The record's non-Null fields as attributes of XML; numbers with a point
// and no grouping.
void RecordToXML(TDataSet& DataSet, const XmlElement& XML);
// One ROW child of XML per record, first to last; the position and the
// controls are back afterwards.
void RowsToXML(TDataSet& DataSet, const XmlElement& XML);
// The index keys of the current record and of a book row over the key
// fields: equal exactly when the row's key values equal the record's (numbers
// by value, texts exactly; a missing attribute is an empty text).
std::string RecordKey(const std::vector<TField*>& Keys);
std::string RowKey(const std::vector<TField*>& Keys, const XmlElement& Row);
// The amount text of the book read as a number: a point or a comma as the
// decimal separator; false for anything else.
bool ReadAmount(const std::string& Text, TBcd& Value);

} // namespace ExcelHelper
