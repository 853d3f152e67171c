#pragma once
// The host's calculation-form document (host class "PL_CALCFORM"): a small
// worksheet for one amount of a record. A formula (CALCFORMULA) over the
// mnemonics of its lines (B0..B5, T0, the lines' own) gives the result
// (RES_AMOUNT), rounded to ACCURACY decimals.
//
// What SetXMLData takes (the opener's task):
//   <PL_CALCFORM ID="" RES_AMOUNT="" FORM_CAPTION="Объем фонда (B0)" FORM_LINES_ENABLED="0"
//                ACCURACY="2" [AUTOCALCULATE="1"]>
//     <PL_CALCFORM>                          the stored form (a wrapper) ...
//       <PL_CALCFORM ID="5" CALCFORMULA="B1+T0" RES_AMOUNT="...">   ... holding the record
//         <PL_CALCFORM_LINE><PL_CALCFORM_LINE MNEMONIC="B1" CAPTION="..." RECORD_VALUE="..."
//                                             EDITVALUE=""/></PL_CALCFORM_LINE>
//       </PL_CALCFORM>
//     </PL_CALCFORM>
//     <PL_CALCFORM_ADDLINES><PL_CALCFORM_LINE LINE_NUM="1" PL_CALCREF_ID="7" RECORD1_ID="12"
//       RECORD2_ID="7" RECORD_VALUE="1500" MNEMONIC="B1" CAPTION="Часть 1"/></PL_CALCFORM_ADDLINES>
//   </PL_CALCFORM>
// A new form's wrapper is empty: the record is made in it. Each offered line
// refreshes the form's line of its mnemonic (reference value, caption,
// reference and record identifiers; what the user typed over it stays) or
// joins the form as a new line.
//
// A line's value is what the user typed (EDITVALUE) when there is any, else
// the reference value (RECORD_VALUE); a typed value starting with "=" is a
// formula over the other mnemonics. Formulas are the spreadsheet's: ";"
// between arguments, "." or "," as the decimal sign (a formula holding ","
// reads it as the decimal sign), function names of either language. A name
// in a formula that is no line's mnemonic (nor a function) is refused; so is
// a formula that reaches its own result (the form's mnemonic, the one in
// brackets at the end of FORM_CAPTION) or lines that reach each other in a
// ring. Amount texts are the user's number form.
//
// XMLData answers the task with the result: RES_AMOUNT on the root and on
// the record, the record's lines as they stand. With AUTOCALCULATE="1" the
// result is computed as the task is handed over, nothing is shown; otherwise
// the user edits the form (ISpreadSheetEditor, page "PL_CALCFORM": the cells
// CALCFORMULA, RES_AMOUNT and one per mnemonic) and closes it: taking the
// changes (host event 0; a formula that fails is refused then) or dropping
// them (event 1). The child name is let go after either.

#include "platform/host/Clientobject.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>
#include <vector>

class TCalcFormDocument : public THostEditorDocument {
public:
    static constexpr const char* Page = "PL_CALCFORM";

    // ---- IDocument ----
    void Load(int64_t ID) override;
    int64_t Get_ID() override;
    std::string XMLData() override;
    void SetXMLData(const std::string& Value) override;

    // ---- ISpreadSheetEditor ----
    std::vector<std::string> EditorPages() override;
    std::string EditorCellText(const std::string& APage, const std::string& Cell) override;
    std::string EditorCellRefusal(const std::string& APage, const std::string& Cell) override;
    void EditorEnterCell(const std::string& APage, const std::string& Cell,
                         const std::string& Input) override;
    std::string EditorCaption() override;

    // The result of the form as it stands: the rounded amount; raises
    // Exception when the formula cannot be computed.
    double Calculate();

protected:
    void Closing(bool TakeChanges) override;

private:
    struct TLine {
        XmlElement Element;
        std::string Mnemonic;
    };
    void Prepare();
    std::vector<TLine> Lines() const;
    XmlElement LineOf(const std::string& Mnemonic) const;
    std::string OwnMnemonic() const;
    int32_t Accuracy() const;
    // Calculates and writes the result; the error's text when it fails.
    std::optional<std::string> Recalculate();

    XmlDocument FTask;
    XmlElement FRecord;
    XmlElement FLines; // the lines container of the record
    std::string FGiven;
    std::string FError; // why the current formula does not compute
};
