// The save of the workstation: the rows of the accepted filter, the held
// calculation sheets and the totals rows in one "perform" of "ZC_PARAMVAL".

#include "Indicators/ZCParamValList_Form.h"

#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <string_view>
#include <utility>
#include <vector>

// A field of a saved row: its name, the line-store column its value comes
// from, and whether it is sent also without a value.
struct TfrmZCParamValList::TSentField {
    std::string Name;
    int Source = -1;
    bool Always = false;
};

// The fields a save sends per row. Values travel as the store holds them:
// exact decimals with a point. The amounts always go, an empty one clearing
// the server's. A shown indicator column sends its current value (its total);
// a column the fund no longer captions was not there to be edited and sends
// the value stored (its base, as loaded).
std::vector<TfrmZCParamValList::TSentField> TfrmZCParamValList::SentFields() const {
    const TNDataStore* Lines = frEditor->LinesDataStore;
    const TNDataStore* Server = frEditor->ServerDataDataStore;
    std::vector<TSentField> Fields;
    for (int I = 0; I < Lines->FieldDefs().Count(); ++I) {
        const std::string& Name = Lines->FieldDefs()[I]->Name();
        if (Server->GetFieldIndex(Name) < 0)
            continue;
        TSentField Field{Name, I, Name == "VALAMOUNT" || Name == "NPAMOUNT"};
        if (const TfrDeltaBudgetLineEdit::TDeltaColumn* Column = frEditor->FindDeltaColumn(Name))
            if (const TField* Total = frEditor->cdsLines->FindField(Column->Total);
                Total != nullptr && Total->Visible()) {
                Field.Source = Lines->GetFieldIndex(Column->Total);
                Field.Always = true;
            }
        Fields.push_back(std::move(Field));
    }
    return Fields;
}

void TfrmZCParamValList::SaveParamValues() {
    // 1. The filter the rows were loaded with.
    CheckFilter("Не указана версия зелькора!");

    // 2. The request: TASK holding one REFERENCE.
    const XmlElement Root = Xmlutils::CreateDocumentWithRoot("TASK");
    const XmlElement Reference = Root.AppendElement("REFERENCE");
    Reference.SetAttributes({{"ref_name", "ZC_PARAMVAL"},
                             {"action", "perform"},
                             {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                             {"ZC_VER_ID", VarToStr(FOldVerValue)},
                             {"PERIOD", VarToStr(FOldPeriodValue)}});
    if (!VarToStr(FOldDeptAffiliationValue).empty())
        Reference.SetAttribute("PL_DEPTAFFILIATION_ID", VarToStr(FOldDeptAffiliationValue));
    if (!VarToStr(FOldExpenseTypeValue).empty())
        Reference.SetAttribute("EXPENSETYPE_ID", VarToStr(FOldExpenseTypeValue));
    Reference.SetAttribute("ZC_PARAMVALTYPE_ID", IntToStr(FParamValTypeID));

    // 3. Every row not marked deleted, with the fields of the server's
    // record in the lines' order (the grid's own fields stay here). The rows
    // are written as text at once: thousands of them with their seventy
    // values would cost the DOM more than the writing.
    TNDataStore* Store = frEditor->LinesDataStore;
    const std::vector<TSentField> Fields = SentFields();
    std::string Rows;
    for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
        if (frEditor->IsRowDeleted(Row))
            continue;
        const std::vector<TFieldData>& Values = Store->GetRowData(Row);
        Rows += "<ZC_PARAMVAL";
        for (const TSentField& Field : Fields) {
            const TFieldData& Value = Values[static_cast<size_t>(Field.Source)];
            if (!Field.Always && Value.Null)
                continue;
            Rows += ' ';
            XmlElement::AppendAttributeXml(Rows, Field.Name, Value.Null ? std::string_view() : Value.Text);
        }
        Rows += "/>";
    }

    // 4. The calculation sheets held here.
    std::string CalcTables;
    if (IsCustomCalcEnabled()) {
        const XmlElement Tables = Reference.AppendElement("CALCTABLES");
        SetCalcSheetLinks();
        const auto Append = [&](IParamValSheetHelper* Helper) {
            if (Helper != nullptr && Helper->HasLocalCalcBook())
                if (const XmlElement Sheet = Helper->GetCalcBook())
                    Tables.AppendChild(Sheet);
        };
        for (int N = 1; N <= ParamValNPColumn; ++N)
            Append(SSHelper[N].get());
        Append(SSHelperIBR.get());
        Append(SSHelperINP.get());
        CalcTables = Tables.Xml();
    }

    // 5. The totals rows.
    const XmlElement Totals = Reference.AppendElement("ZC_PARAMVAL_TOTALS_LINES");
    TotalsDataStore->GetXMLData(Totals, "LINE");
    const std::string TotalsText = Totals.Xml();

    // The Excel books that came back changed go with the values: the helper
    // alone would lose them with the window.
    std::string Books;
    if (!FChangedBooks.empty()) {
        const XmlElement Forms = Reference.AppendElement("CALCBOOKS");
        const auto Append = [&](const IParamValBookHelper* Helper) {
            if (Helper != nullptr && FChangedBooks.contains(Helper))
                Helper->CalcBookToXML(Forms.AppendElement("CALCBOOK"));
        };
        for (int N = 1; N <= ParamValNPColumn; ++N)
            Append(XLHelper[N].get());
        Append(XLHelperIBR.get());
        Append(XLHelperINP.get());
        Books = Forms.Xml();
    }

    // 6.
    const std::string_view Content[] = {Rows, CalcTables, TotalsText, Books};
    const std::string ReferenceText = Reference.XmlAround(Content);
    const std::string_view Request[] = {ReferenceText};
    Servintf::ParseResult(Servintf::ExecXML(Root.XmlAround(Request)));
    FChangedBooks.clear();
}
