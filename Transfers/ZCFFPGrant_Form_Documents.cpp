// The resulting documents of a calculated grant: allocation documents for
// the grants, income-forecast documents for the negative transfer and, in
// the income-register mode, one income-forecast document per additional
// normative. The server makes them from one request; the host presents them.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/budget/Expbudget_utils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

namespace {

// A missing field and a null both count as zero, so the callers' tests for a positive amount drop
// them without checks of their own.
Currency LineAmount(const TField* Field) {
    return Field == nullptr || Field->IsNull() ? Currency() : Field->AsCurrency();
}

// A document element with the grant's filter.
XmlElement NewDocument(const XmlElement& Task, const char* Name, const std::string& Fund,
                       const std::string& Ver, const std::string& Period) {
    // The element is made by the task's document but not yet attached to the task. AppendWithLines
    // attaches it later, once it is known to have lines.
    XmlElement Document = Task.OwnerDocument().CreateElement(Name);
    Document.SetAttributes({{"action", "ffpgrant_create"},
                            {"ZC_FUND_ID", Fund},
                            {"ZC_VER_ID", Ver},
                            {"PERIOD", Period}});
    return Document;
}

// The new line is returned so that the caller can add further attributes, as the normative loop
// does with its three codes.
XmlElement AddLine(const XmlElement& Document, const std::string& Budget, Currency Amount) {
    XmlElement Line = Document.AppendElement("LINE");
    Line.SetAttributes({{"ZC_BUDGET_ID", Budget}, {"AMOUNT", CurrToStr(Amount)}});
    return Line;
}

void AppendWithLines(const XmlElement& Task, const XmlElement& Document) {
    // Lines are the only children a document is given here, so the first child tells whether there
    // is anything to send.
    if (Document.FirstChildElement())
        Task.AppendChild(Document);
}

} // namespace

void TfrmZCFFPGrantList::actCreateDocsUpdate(TObject*) {
    actCreateDocs->SetEnabled(actLockEdit->Checked());
}

// Missing data or settings stop the command with an exception, while a declined question ends it
// quietly. Nothing is sent to the server until the checks, the saving and the last confirmation
// are all passed.
void TfrmZCFFPGrantList::actCreateDocsExecute(TObject*) {
    TNDataSet* Lines = frEditor->cdsLines;
    if (!Lines->Active() || Lines->IsEmpty())
        throw Exception("Нет данных!");
    if (VarIsNull(edtZCFund->Value()))
        throw Exception("Не указан фонд!");
    if (VarIsNull(edtZCVer->Value()))
        throw Exception("Не указана версия зелькора!");
    if (edtPeriod->ItemIndex() == -1)
        throw Exception("Не указан период планирования!");

    // Saving comes before BuildDocumentsTask because the request takes its amounts from the lines
    // and its filter from the FOld values, not from the edits.
    if (HasUnsavedChanges()) {
        if (Utils::ShowMessage("Перед созданием документов, необходимо сохранить введенные "
                               "изменения. Сохранить ?",
                               MB_OKCANCEL) != IDOK)
            return;
        frEditor->SaveAction->Execute();
        // A question of the checks declined: nothing was saved, and documents
        // come from saved, checked values only.
        if (HasUnsavedChanges())
            return;
    }
    // The parameter is worded as a prohibition: "0", which is also the default, allows allocation
    // documents, and another value leaves them out. The result decides both the text of the
    // question and the content of the request.
    const bool AllocationAllowed =
        SysDM().GetSysParamValue("planning.expence.PlanAssDocsCalcMethodUnknownDisabled", true,
                                 "0") == "0";
    const std::string Question =
        AllocationAllowed
            ? "Для строк будут созданы документы \"Справка об ассигнованиях\" и \"Прогноз по "
              "доходам\"."
            : "Документы \"Справка об ассигнованиях\" не будут созданы, т.к. запрещено создавать "
              "документы с методом \"Не указано\". Для строк будут созданы документы \"Прогноз "
              "по доходам\".";
    if (Utils::ShowMessage(Question + "\r\r" + "Продолжить ?", MB_YESNO) != IDYES)
        return;
    const std::string RegisterMode =
        SysDM().GetSysParamValue("zelcor.arm.register.income", true, "0");

    const XmlElement Task = BuildDocumentsTask(RegisterMode, AllocationAllowed);
    const XmlDocument Answer = Servintf::ParseResult(Servintf::ExecXML(Task));
    const XmlElement Root = Answer.DocumentElement();
    // An answer without a root ends quietly, whereas a root without children is reported as an
    // error: the server answered but made no documents.
    if (!Root)
        return;
    if (!Root.HasChildNodes())
        throw Exception("Документы не были созданы");
    Expbudget_utils::ProcessResult(Root, GetObj(), Expbudget_utils::prmDocuments);
}

// The task holds at most one PLANASSDOC and one common PLANINDOC, followed by the normatives' own.
// For example, in mode "1" a single line with a grant of 100 without the normative, no negative
// transfer and a normative sum of 20 gives a PLANASSDOC line of 100 and a NORMS_MODE document line
// of 20, with no common PLANINDOC.
XmlElement TfrmZCFFPGrantList::BuildDocumentsTask(const std::string& RegisterMode,
                                                  bool AllocationAllowed) {
    const XmlElement Task = Xmlutils::CreateDocumentWithRoot("TASK");
    Task.SetAttribute("work_description_in_res", "1");
    const std::string Fund = VarToStr(FOldFundValue);
    const std::string Ver = VarToStr(FOldVerValue);
    const std::string Period = VarToStr(FOldPeriodValue);

    TfrZCFFPGrantEditor* F = frEditor;
    TNDataSet* Lines = F->cdsLines;
    // Every line of the grant, those the budget filter hides too; the
    // cursor, the filter and the controls come back however the walk ends.
    TControlsDisabled<TNDataSet> Disabled(*Lines);
    // The guards unwind in reverse order: calculated fields are enabled, the filter is restored,
    // the cursor returns and the controls come back last. Keep the declarations in this order, so
    // that the cursor is placed under the restored filter and the controls see only the final
    // state.
    TCursorKeeper<TNDataSet> Cursor(*Lines);
    const bool Filtered = Lines->Filtered();
    TScopeExit FilterBack([Lines, Filtered] {
        if (Lines->Filtered() != Filtered)
            Lines->SetFiltered(Filtered);
    });
    if (Filtered)
        Lines->SetFiltered(false);
    FDataSetLazyCache->DisableCalcFields();
    TScopeExit CacheBack([this] { FDataSetLazyCache->EnableCalcFields(); });

    // The grant sent: the whole grant, or without the additional normative
    // where the normatives go to income documents of their own.
    TField* Grant =
        RegisterMode == "0" ? F->cdsLinesLineFundAmount : F->cdsLinesGrantSumExclAddNorm;
    TField* Budget = F->cdsLinesZC_BUDGET_ID;
    TField* Level = F->cdsLinesBUDGET_LEVEL;
    TField* Transfer = Lines->FieldByName("NEGTRANSFERTAMOUNT");

    // The allocation document is filled in the pass below even when it is not allowed.
    // AllocationAllowed only decides afterwards whether it joins the task.
    const XmlElement Allocation = NewDocument(Task, "PLANASSDOC", Fund, Ver, Period);
    const XmlElement Income = NewDocument(Task, "PLANINDOC", Fund, Ver, Period);
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        // A total line repeats the amounts of its group.
        if (IsTotalLine(Level->AsString()))
            continue;
        // The two amounts are tested separately, so one budget can appear in both documents, in
        // one or in neither. Zero and negative amounts give no line.
        if (const Currency Amount = LineAmount(Grant); Amount > Currency())
            AddLine(Allocation, Budget->AsString(), Amount);
        if (const Currency Amount = LineAmount(Transfer); Amount > Currency())
            AddLine(Income, Budget->AsString(), Amount);
    }
    if (AllocationAllowed)
        AppendWithLines(Task, Allocation);
    AppendWithLines(Task, Income);

    // A mode other than "0" has already taken the grant without the additional normative. The
    // normatives' own documents also need mode "1" and loaded normatives.
    if (RegisterMode != "1" || !FNormsXML)
        return Task;
    // Only the normative records count; blanks and comments between them do not.
    for (XmlElement Norm = FNormsXML.FirstChildElement(); Norm; Norm = Norm.NextSiblingElement()) {
        const XmlElement Document = NewDocument(Task, "PLANINDOC", Fund, Ver, Period);
        Document.SetAttribute("NORMS_MODE", "1");
        // The amount stands one number after the normative's LINE_NUMBER: 3 reads NORM4_TOTAL, the
        // same column that CreateAddNormXLHelper links to КолонкаСуммы. A missing or unreadable
        // number counts as 1 and reads NORM2_TOTAL.
        const int Number = StrToIntDef(Norm.GetAttribute("LINE_NUMBER"), 1);
        // FindField gives null for a column that does not exist. The normative then gets no lines,
        // and AppendWithLines drops its document.
        if (TField* Sum = Lines->FindField("NORM" + IntToStr(Number + 1) + "_TOTAL")) {
            // Each normative walks the lines again from the first, since the walk before it has
            // left the cursor at the end.
            for (Lines->First(); !Lines->Eof(); Lines->Next()) {
                if (IsTotalLine(Level->AsString()))
                    continue;
                const Currency Amount = LineAmount(Sum);
                if (Amount <= Currency())
                    continue;
                // The codes belong to the normative but are repeated on each of its lines; the
                // document element itself carries only the filter and NORMS_MODE.
                AddLine(Document, Budget->AsString(), Amount)
                    .SetAttributes({{"KD_CODE", Norm.GetAttribute("KD_CODE")},
                                    {"KESD_CODE", Norm.GetAttribute("KESD_CODE")},
                                    {"KADMD_CODE", Norm.GetAttribute("KADMD_CODE")}});
            }
        }
        AppendWithLines(Task, Document);
    }
    return Task;
}
