// TfrmZCSubFinDocDocument: the document's rules: validation, the questions
// of a change of calculation method or fund, the expense blank's recipient,
// the lines' amounts and the pickers' parameters.

#include "Transfers/ZCSubFinDocDocument_Form.h"

#include "Planning/PlanningUtils.h"
#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/host/Client_utils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Client_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <vector>

using namespace ZCSubFinDocDocument_Form;
using ZCSubFinDocUtils::LookupByID;

namespace {

// Null and unassigned values both read as an empty string, so the change handlers can compare old
// and new values as text without taking one kind of emptiness for a change.
std::string TextOf(const Variant& Value) {
    return VarIsNull(Value) || VarIsClear(Value) ? std::string() : VarToStr(Value);
}

// The lines as "ROW" elements of a scratch "LINES" element.
XmlElement LinesAsRows(TfrZCSubFinLines* Lines) {
    // The rows are a copy: edits to them reach the lines only through PutXMLData, as in
    // ApplyBlankRecipient.
    const XmlElement Rows = Xmlutils::CreateDocumentWithRoot("LINES");
    Lines->GetXMLData(Rows, "ROW");
    return Rows;
}

} // namespace

// Puts a refused value back without asking again. The field's OnChange is empty until the method
// ends; otherwise the write would enter the change handler once more, and for the calculation
// method that would clear FCalcParams although nothing changed.
void TfrmZCSubFinDocDocument::RestoreQuietly(TField* Field, const Variant& Value) {
    TRestoreValue Quiet(Field->OnChange, TFieldNotifyEvent());
    TDataSet* Record = Field->DataSet();
    if (!Record->Editing())
        Record->Edit();
    Field->SetValue(Value);
}

// ---- Validation ----

void TfrmZCSubFinDocDocument::Validate() {
    TStdDocDBForm::Validate();
    // A deferred document must name its variant, a document in another status its version tree
    // entry.
    Client_utils::RequireField(DispStatus() == StatusDeferred ? cds_Doc_VARIANT_ID
                                                              : cds_Doc_VERTREE_ID);
    CheckRecipients();

    const int Mode = GetCodesControlMode();
    TDBReferenceEdit* Grant = CodesPanel->FinRefEditComponent("PURPOSEFULGRANT_ID", false);
    // There is nothing to compare when the control is off, the panel has no grant editor or no
    // grant is chosen.
    if (Mode == 0 || Grant == nullptr || Grant->IsEmpty())
        return;
    const Variant GrantID = Grant->Value();
    // True when a code filled in the document differs from the same code of the grant. An empty
    // code or "0" counts as not filled and never disagrees: with 100 in the grant, a blank passes
    // and 200 does not. A null code in the grant reads as empty, so a filled one disagrees with
    // it.
    const auto Disagrees = [&](const char* CodeField) {
        TDBReferenceEdit* Code = CodesPanel->FinRefEditComponent(CodeField, false);
        if (Code == nullptr)
            return false;
        const std::string Value = Code->ValueText();
        if (Value.empty() || Value == "0")
            return false;
        return Value != TextOf(LookupByID(ClientDM().cds_PurposefulGrant_, GrantID, CodeField));
    };
    if (!Disagrees("KCSR_CODE") && !Disagrees("KVR_CODE"))
        return;
    // Mode 2 refuses outright. Mode 1 leaves the decision to the user, and an answer other than
    // Yes throws too, which stops the validation.
    if (Mode == 2)
        throw Exception(CodesControlMismatch);
    if (Utils::ShowMessage(std::string(CodesControlMismatch) + "\rПродолжить работу?",
                           MB_YESNO | MB_ICONWARNING) != IDYES)
        throw Exception(std::string("Сохранение прервано пользователем, т.к. коды КЦСР и КВР "
                                    "документа должны соответствовать кодам КЦСР и КВР поля "
                                    "\"Целевое назначение\"!"));
}

// Returns 0 for no control, 1 for a warning that can be overridden and 2 for a refusal. A
// parameter that does not read as a boolean counts as off. Full rights or the named right soften
// the control from 2 to 1.
int TfrmZCSubFinDocDocument::GetCodesControlMode() {
    if (!StrToBoolDef(SysDM().GetSysParamValue("planning.purposefulgrant.codescontrol"), false))
        return 0;
    return SysDM().FullRights() || SysDM().HasSysRight("Zelcor.PurposefulGrant.CodesControl") ? 1
                                                                                              : 2;
}

// Applies only while the expense blank demands a recipient; then the document needs at least one
// line, and every line an ORG_ID. "0" counts as missing, which is also what ApplyBlankRecipient
// writes into lines that have none.
void TfrmZCSubFinDocDocument::CheckRecipients() {
    if (!FEstimateBlankProcessor->RecipientRequired())
        return;
    const std::vector<XmlElement> Rows = Xmlutils::GetChildElements(LinesAsRows(frLines), "ROW");
    if (Rows.empty())
        throw Exception("Выбранный шаблон бланка расхода требует обязательного заполнения "
                        "бюджетополучателя, однако строки в документе отсутствуют.");
    for (const XmlElement& Row : Rows) {
        const std::string Org = Row.GetAttribute("ORG_ID");
        if (Org.empty() || Org == "0")
            throw Exception("Выбранный шаблон бланка расхода требует обязательного заполнения "
                            "бюджетополучателя, однако в одной или нескольких строках документа "
                            "бюджетополучатель не указан.");
    }
}

// ---- The expense blank and the recipient ----

void TfrmZCSubFinDocDocument::cds_Doc_ESTIMATE_IDChange(TField*) {
    // Filling the record while it loads also fires this event, and must not refresh the blank.
    if (!FLoading)
        FEstimateBlankProcessor->Refresh(false);
}

// Sums up the recipients of the lines in one text: the common ORG_ID, "-1" when they differ, or
// empty without lines. Lines with 5 and 5 give "5", lines with 5 and 7 give "-1". Lines that all
// lack a recipient also give an empty text.
std::string TfrmZCSubFinDocDocument::GetLinesRecipient() {
    const std::vector<XmlElement> Rows = Xmlutils::GetChildElements(LinesAsRows(frLines), "ROW");
    if (Rows.empty())
        return std::string();
    const std::string First = Rows.front().GetAttribute("ORG_ID");
    for (const XmlElement& Row : Rows)
        if (Row.GetAttribute("ORG_ID") != First)
            return "-1";
    return First;
}

// A recipient of 0 or more replaces that of every line; a negative one only turns blanks into "0".
// For lines with a blank and 3, recipient 7 gives 7 and 7, while -1 gives 0 and 3.
void TfrmZCSubFinDocDocument::ApplyBlankRecipient() {
    const int64_t Recipient = FEstimateBlankProcessor->RecipientID();
    const XmlElement Rows = LinesAsRows(frLines);
    for (const XmlElement& Row : Xmlutils::GetChildElements(Rows, "ROW")) {
        if (Recipient >= 0)
            Row.SetAttribute("ORG_ID", IntToStr(Recipient));
        else if (Row.GetAttribute("ORG_ID").empty())
            Row.SetAttribute("ORG_ID", "0");
    }
    frLines->PutXMLData(Rows);
}

void TfrmZCSubFinDocDocument::RequireEstimate() {
    // The estimate is demanded only while its field is marked as required, so the callers need not
    // check that themselves.
    if (cds_Doc_ESTIMATE_ID->Required())
        Client_utils::RequireField(edtEstimate);
}

// ---- Calculation method ----

void TfrmZCSubFinDocDocument::cds_Doc_PL_CALCMETHOD_IDChange(TField* Sender) {
    if (FLoading)
        return;
    const Variant Method = Sender->Value();
    // Choosing the same method again asks nothing and keeps the amounts, but still runs the last
    // two statements, which drop the calculation parameters and refresh the column.
    if (TextOf(Method) != TextOf(FOldCalcMethodID)) {
        TNDataSet* Lines = frLines->cdsLines;
        if (Lines->Active() && !Lines->IsEmpty()) {
            std::string Fields;
            // Lists the fields by their present labels, quoted and separated by commas; the
            // calculation text is named only while it is visible, although ClearLineAmounts clears
            // it in either case.
            for (TField* Amount : {frLines->cdsLinesAMOUNT, frLines->cdsLinesAMOUNT2YEAR,
                                   frLines->cdsLinesAMOUNT3YEAR})
                Fields += (Fields.empty() ? "\"" : ", \"") + Amount->DisplayLabel() + "\"";
            if (frLines->cdsLinesCALCSTR->Visible())
                Fields += ", \"" + frLines->cdsLinesCALCSTR->DisplayLabel() + "\"";
            if (Utils::ShowMessage("У всех записей будут обнулены следующие поля: " + Fields +
                                       "\rПродолжить ?",
                                   MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
                // Leaving here keeps the old method, the amounts and FCalcParams together, since
                // none of them has been touched yet.
                RestoreQuietly(Sender, FOldCalcMethodID);
                return;
            }
            ClearLineAmounts();
        }
        FOldCalcMethodID = Method;
    }
    FCalcParams.clear();
    // A method that is not set is passed on as -1, which hides the calculation column.
    UpdateCalcStrColumn(VarIsNull(Method) || VarIsClear(Method) ? -1 : Method.AsInt64());
}

// Zeroes the three amounts, clears the calculation text of every line and then clears the
// document's remark. The inner block ends before the remark, so the read-only state, the cursor
// and the controls are restored in that order, also after an exception.
void TfrmZCSubFinDocDocument::ClearLineAmounts() {
    TNDataSet* Lines = frLines->cdsLines;
    {
        TControlsDisabled Quiet(*Lines);
        TCursorKeeper Back(*Lines);
        // The grid may keep the calculation text read-only; this is no typing.
        TField* CalcStr = frLines->cdsLinesCALCSTR;
        const bool ReadOnly = CalcStr->ReadOnly();
        TScopeExit Restore([&] { CalcStr->SetReadOnly(ReadOnly); });
        CalcStr->SetReadOnly(false);
        for (Lines->First(); !Lines->Eof(); Lines->Next()) {
            Lines->Edit();
            for (TField* Amount : {frLines->cdsLinesAMOUNT, frLines->cdsLinesAMOUNT2YEAR,
                                   frLines->cdsLinesAMOUNT3YEAR})
                Amount->SetAsCurrency(Currency());
            CalcStr->Clear();
            Lines->Post();
        }
    }
    // The remark belongs to the document's record, not to the lines, so that record needs its own
    // switch to editing.
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    cds_Doc_REMARK->Clear();
}

// Shows the calculation text under the method's caption, or hides it when the method is -1, its
// information is not loaded or its type is unknown. A single space stands for "no caption" and is
// what the visibility test looks for.
void TfrmZCSubFinDocDocument::UpdateCalcStrColumn(int64_t CalcMethodID) {
    TCalcMethodInfo Info;
    PlanningUtils::GetCalcMethodsInfo(PlanningUtils::GetCalcMethodClassName(CalcMethodID), Info);
    const std::string Title =
        Info.InfoLoaded && !PlanningUtils::ByteInArray(Info.CalcMethodType, cmtUnknown)
            ? Info.MethodCaption
            : " ";
    TField* CalcStr = frLines->cdsLinesCALCSTR;
    CalcStr->SetDisplayLabel(Title);
    CalcStr->SetVisible(CalcMethodID != -1 && Title != " ");
    // The grid column has its own title and visibility, so both are set beside the field's; a grid
    // without this column is left alone.
    if (TColumnEh* Column = frLines->Grid->FindFieldColumn("CALCSTR")) {
        Column->Title()->SetCaption(Title);
        Column->SetVisible(CalcStr->Visible());
    }
}

// ---- Fund and financing objects ----

bool TfrmZCSubFinDocDocument::IsInvestmentFinancing() {
    // Reads the fund from the record, so within the fund's change handler the answer is already
    // that of the new fund.
    return ZCSubFinDocUtils::ReadsAsTrue(
        LookupByID(PlanningDM().cdsZCFund, cds_Doc_ZC_FUND_ID->Value(), "INVESTMENT_FINANCING"));
}

void TfrmZCSubFinDocDocument::UpdateInvestmentProjectVisibility() {
    frLines->InvestmentProjectVisible(IsInvestmentFinancing());
}

void TfrmZCSubFinDocDocument::cds_Doc_ZC_FUND_IDChange(TField* Sender) {
    if (FLoading)
        return;
    const Variant Fund = Sender->Value();
    if (TextOf(Fund) == TextOf(FOldFundID))
        return;
    // The new fund's kind is compared with what the lines show now. Going from an ordinary fund to
    // an investment one with three lines asks first: OK removes all three, any other answer brings
    // back FOldFundID. Without lines, or within one kind, nothing is asked.
    if (IsInvestmentFinancing() != frLines->IsInvestmentProjectVisible()) {
        TNDataSet* Lines = frLines->cdsLines;
        if (Lines->Active() && !Lines->IsEmpty()) {
            if (Utils::ShowMessage("Строки документа будут удалены. Продолжить?",
                                   MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
                RestoreQuietly(Sender, FOldFundID);
                return;
            }
            // An element without rows replaces the lines with none.
            frLines->PutXMLData(Xmlutils::LoadFromXML("<ZC_SUBFINLINE/>"));
        }
    }
    // Every accepted fund is the one a later refusal comes back to, also one
    // of the same financing kind.
    FOldFundID = Fund;
    UpdateInvestmentProjectVisibility();
}

// ---- Lines and the record's amounts ----

void TfrmZCSubFinDocDocument::RecalcAmounts() {
    if (!cds_Doc->Active())
        return;
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    TNDataSet* Lines = frLines->cdsLines;
    // Each total is looked up in the lines by the record field's own name, so the fields of both
    // datasets must be named alike. The sums are carried as BCD, which keeps decimal fractions
    // exact.
    for (TField* Amount : {cds_Doc_AMOUNT, cds_Doc_AMOUNT2YEAR, cds_Doc_AMOUNT3YEAR})
        Amount->SetAsBCD(Lines->GetSumAmountBCD(Amount->FieldName()));
}

void TfrmZCSubFinDocDocument::frLinesGetLineXML(TObject* Sender, const XmlElement& Element) {
    // The earlier handler runs first, so where both set the same attribute, the value written
    // below wins.
    if (FOldOnGetXMLEvent)
        FOldOnGetXMLEvent(Sender, Element);
    Element.SetAttribute("ZC_FUND_ID", edtFund->ValueText());
    // Once a calculation method is chosen, the line's amounts are flagged as read-only. With no
    // method, or 0, the attribute is not set here at all.
    if (!cds_Doc_PL_CALCMETHOD_ID->IsNull() && cds_Doc_PL_CALCMETHOD_ID->AsLargeInt() != 0)
        Element.SetAttribute("AMOUNT_RO", "1");
    Element.SetAttribute("RECIPIENT_IS_READ_ONLY",
                         Utils::BoolTo01Str(FEstimateBlankProcessor->RecipientReadOnly()));
    Element.SetAttribute("RECIPIENT_REQUIRED",
                         Utils::BoolTo01Str(FEstimateBlankProcessor->RecipientRequired()));
    Element.SetAttribute("RECIPIENT_ID", IntToStr(FEstimateBlankProcessor->RecipientID()));
}

void TfrmZCSubFinDocDocument::frLinesActionsUpdate(TBasicAction*, bool&) {
    // Without lines the amount columns are read-only. Active is tested first, so a closed dataset
    // counts as empty and is not asked further.
    const bool Empty = !frLines->cdsLines->Active() || frLines->cdsLines->IsEmpty();
    for (const char* Amount : {"AMOUNT", "AMOUNT2YEAR", "AMOUNT3YEAR"})
        if (TColumnEh* Column = frLines->Grid->FindFieldColumn(Amount))
            Column->SetReadOnly(Empty);
}

void TfrmZCSubFinDocDocument::frLinesNewActionExecute(TObject*) {
    RequireEstimate();
    frLines->NewRecord();
}

namespace {

// Adding in bulk: the form is modified when lines came, and the blank's
// recipient goes into them.
template <class F> void AddInBulk(TfrmZCSubFinDocDocument& Form, F&& Add) {
    // The line count before and after tells whether the action added something: 3 and then 5 marks
    // the form as modified. The recipient is applied whenever the form is modified, so earlier
    // changes are enough even if no line came this time.
    const int Before = Form.frLines->cdsLines->RecordCount();
    Add();
    if (!Form.GetIsModified() && Form.frLines->cdsLines->RecordCount() != Before)
        Form.SetIsModified(true);
    if (Form.GetIsModified())
        Form.ApplyBlankRecipient();
}

} // namespace

void TfrmZCSubFinDocDocument::frLinesactAddBudgetsExecute(TObject* Sender) {
    // The estimate is asked for before the count is taken and the frame's action starts, so a
    // refusal by exception leaves the lines as they were.
    RequireEstimate();
    AddInBulk(*this, [&] { frLines->actAddBudgetsExecute(Sender); });
}

void TfrmZCSubFinDocDocument::frLinesactAddBudgetGroupExecute(TObject* Sender) {
    RequireEstimate();
    AddInBulk(*this, [&] { frLines->actAddBudgetGroupExecute(Sender); });
}

void TfrmZCSubFinDocDocument::frLinesactAddInvestmentProjectsExecute(TObject* Sender) {
    AddInBulk(*this, [&] { frLines->actAddInvestmentProjectsExecute(Sender); });
}

// ---- Pickers ----

void TfrmZCSubFinDocDocument::edtPlDirectionCodeEnter(TObject*) {
    // Rebuilds the filter at each entry from the record's present codes, so a code changed since
    // then counts. Codes that are missing, empty or "0" are left out: with only KCSR_CODE at 12
    // the text is "KCSR_CODE=12,ANAL_KIND=2,FROM_DOCUMENT=1". Both direction editors get the same
    // text, whichever was entered.
    TStringList Params;
    for (const char* Code : {"KFSR_CODE", "KCSR_CODE", "KVR_CODE", "KESR_CODE", "KADMR_CODE",
                             "KDF_CODE", "KDE_CODE", "KDR_CODE", "FSR_ID"}) {
        const TField* Field = cds_Doc->FindField(Code);
        const std::string Value = Field != nullptr ? Field->AsString() : std::string();
        if (!Value.empty() && Value != "0")
            Params.Add(std::string(Code) + "=" + Value);
    }
    Params.Add("ANAL_KIND=2");
    Params.Add("FROM_DOCUMENT=1");
    for (TDBReferenceEdit* Direction : {edtPlDirectionCode, edtPlDirection})
        Direction->SetReferenceParams(Params.CommaText());
}

void TfrmZCSubFinDocDocument::edtPurposefulGrantEnter(TObject* Sender) {
    auto* Grant = dynamic_cast<TCustomReferenceEdit*>(Sender);
    if (Grant == nullptr)
        return;
    std::string Kcsr, Kvr;
    // The document's codes narrow the list only while no grant is chosen; with one present, both
    // stay empty and the codes are not passed.
    if (Grant->IsEmpty()) {
        if (TDBReferenceEdit* Code = CodesPanel->FinRefEditComponent("KCSR_CODE", false))
            Kcsr = Code->ValueText();
        if (TDBReferenceEdit* Code = CodesPanel->FinRefEditComponent("KVR_CODE", false))
            Kvr = Code->ValueText();
    }
    TStringList Params;
    // Passed in both control modes, the warning one and the refusing one.
    if (GetCodesControlMode() != 0)
        Params.Add("INVISIBLE_BLANK_CODES=1");
    if (!Kcsr.empty())
        Params.Add("KCSR_CODE=" + Kcsr);
    if (!Kvr.empty())
        Params.Add("KVR_CODE=" + Kvr);
    Grant->SetReferenceParams(Params.CommaText());
}

void TfrmZCSubFinDocDocument::edtZCVerCloseOK(TObject*) {
    if (FLoading || !cds_Doc->Active())
        return;
    if (!cds_Doc->Editing())
        cds_Doc->Edit();
    // The version tree entry follows the chosen version: it takes that version's EXPVER_ID and is
    // cleared with it, so that Validate, which requires the entry unless the document is deferred,
    // does not see a stale one.
    if (edtZCVer->IsEmpty())
        cds_Doc_VERTREE_ID->Clear();
    else
        cds_Doc_VERTREE_ID->SetValue(
            LookupByID(PlanningDM().cdsZCVer, edtZCVer->Value(), "EXPVER_ID"));
}
