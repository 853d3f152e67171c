#pragma once
// What the grant workstation asks of the helpers that calculate its pieces:
// an Excel calculation-book helper (TExcelHelper) and a calculation-sheet
// helper per piece (the five parts, the additional normative, the fund
// amount, the negative transfer, the budget provision, the two budget
// corrections). The helpers belong to the spreadsheet layer; the workstation
// has them made by the process's helper maker, which the library fills when
// it registers its classes (a test puts its doubles there). An empty maker
// makes none: the workstation then runs without calculation books and sheets.

#include "Spreadsheet/ExcelHelper.h"
#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <memory>
#include <string>

class TfrmZCFFPGrantList;

// The pieces of the grant, in the order of the workstation's sheet table.
enum class TFFPGrantPiece {
    Part1,
    Part2,
    Part3,
    Part4,
    Part5,
    AddNorm,
    FundAmount,
    NegTrans,
    BudgProvision,
    BudgCorrect2,
    BudgCorrect3,
};

// The calculation sheet of one piece. Owned by the workstation form; holds
// the form's host object and the lines data set by plain reference.
class IFFPGrantCalcSheet {
public:
    virtual ~IFFPGrantCalcSheet() = default;
    // The server link every request of the helper carries.
    virtual const std::string& Link() const = 0;
    virtual void SetLink(const std::string& Value) = 0;
    // The table the sheet's facts are written to.
    virtual void SetFactTable(const std::string& Value) = 0;
    // The server lists TemplateName among XMLData's standard templates.
    virtual bool IsStdTemplate(const std::string& TemplateName, const std::string& XMLData) = 0;
    // Prepares the sheet from TemplateName (empty: the stored one) with the
    // cell templates of XLEditParams and the call context, and opens it as
    // the owner's child of the helper's name, shown when Show.
    virtual ComPtr<IDocument> XLEdit(const std::string& TemplateName,
                                     const std::string& XLEditParams, bool Show,
                                     const std::string& CallContext) = 0;
    // Drops the local sheet: the next use reads the stored one again.
    virtual void ClearChanges() = 0;
    // A calculation sheet exists for the link (held locally or on the server).
    virtual bool HasCalcBook() = 0;
    // The comma text of kind=caption entries of the sheet templates the
    // server offers for XMLData, the current sheet ("2=...") first.
    virtual std::string GetMenuTemplates(const std::string& XMLData) = 0;
    // The helper holds a sheet taken back from its editor (or set by the
    // owner) that is not saved yet.
    virtual bool HasLocalCalcBook() const = 0;
    // The sheet a save carries under "CALCTABLES": the "SPREADSHEET"
    // element with the helper's link.
    virtual XmlElement CalcBook() = 0;
    // The sheet document closed with its result accepted: its sheet (or
    // CalcBook when given) kept and its values taken into the rows. A helper
    // that opens no document has nothing to take.
    virtual void XLEditClosed(const XmlElement& CalcBook) { (void)CalcBook; }
    // The sheet document closed without accepting: its changes dropped.
    virtual void CloseCancel() {}
};

struct TFFPGrantHelperMaker {
    // The Excel helper of a piece over the lines Rows, opened as a child of
    // Owner, made after every load with the piece's settings; null: none.
    std::function<std::unique_ptr<TExcelHelper>(IClientObject* Owner, TDataSet* Rows,
                                                const TExcelHelperSettings& Settings)>
        ExcelBook;
    // A sheet helper over the lines, opened as the child ObjectName of Owner.
    std::function<std::unique_ptr<IFFPGrantCalcSheet>(IClientObject* Owner, TDataSet* Rows,
                                                      const std::string& ObjectName)>
        CalcSheet;
    // The host's switch for calculation sheets; Ssutils::IsCustomCalcEnabled when not given.
    std::function<bool()> CustomCalcEnabled;
};

namespace ZCFFPGrantHelpers {

// The process's maker; lives as long as the process. Empty until filled.
TFFPGrantHelperMaker& HelperMaker();
// Fills the maker's Excel side with real helpers (the library's registration).
void InstallExcelHelpers();

} // namespace ZCFFPGrantHelpers
