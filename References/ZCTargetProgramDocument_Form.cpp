/*
 * Edits one target program through data-bound fields and shows the details of its approving act as
 * a computed line. A change of the act reference runs edtLawActChange, which clears the line,
 * parses the ID and asks LawActDetails for the text. LawActDetails combines a lookup in the
 * planning data with a server request for the act's type, so a change of act can cost a round
 * trip.
 */
#include "References/ZCTargetProgramDocument_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

namespace ZCTargetProgramDocument_Form {

std::string LawActDetails(int64_t ActID) {
    // A lookup of several fields gives an array in the order in which they are listed here: type,
    // date, number, caption. The offsets from Low below depend on that order, so a field may not
    // be inserted or moved without adjusting them.
    const Variant Act = PlanningDM().cdsPlLawAct->Lookup(
        "ID", Variant(ActID), "PL_LAWACTTYPE_ID;ACT_DATE;ACT_NUMBER;CAPTION");
    if (VarIsNull(Act) || !VarIsArray(Act))
        return std::string();
    const int Low = VarArrayLowBound(Act, 1);
    const std::string TypeID = VarToStr(Act.GetElement(Low));
    // The number stands at offset 2 and the date at offset 1, so the text reverses their stored
    // order: number 15, date D and caption C give "№15 от Dг., C".
    std::string Text = "№" + Trim(VarToStr(Act.GetElement(Low + 2))) + " от " +
                       Trim(VarToStr(Act.GetElement(Low + 1))) + "г., " +
                       Trim(VarToStr(Act.GetElement(Low + 3)));
    // An act without a type keeps the short text, and no request is sent.
    if (TypeID.empty())
        return Text;
    const XmlElement Request = RequestXML::Reference("PL_LAWACTTYPE", "read", {{"ID", TypeID}});
    // An answer with no element also leaves the short text as it is.
    if (const XmlElement Type = Xmlutils::LoadFromXML(Servintf::ExecXML(Request)))
        Text = Type.GetAttribute("CAPTION") + "; " + Type.GetAttribute("PL_LAWWRITER_CAPTION_LIST") +
               "; " + Text;
    return Text;
}

} // namespace ZCTargetProgramDocument_Form

TZCTargetProgramDocumentForm::TZCTargetProgramDocumentForm(TComponent* AOwner)
    : TStdSimpleDocDBForm(AOwner) {
    SetName("ZCTargetProgramDocumentForm");
    SetCaption("Целевая программа");
    SetBounds(Left(), Top(), 520, 300);
    // The rows below refer to these fields by the same names, so a renamed field has to be changed
    // in both places.
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 512, true, "Наименование");
    cds_Doc_RELIZ_DATE = AddDocField(ftString, "RELIZ_DATE", 256, false, "Срок реализации");
    cds_Doc_PL_LAWACT_ID = AddDocField(ftLargeint, "PL_LAWACT_ID", 0, true,
                                       "Нормативно-правовой акт утверждающий программу");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 512, false, "Описание");

    TFormBuilder(this, this, ds_Doc).LabelsAbove(400).Rows({
        {.Control = edtCaption, .Name = "edtCaption", .Field = "CAPTION", .At = {8, 24, 504},
         .Label = lblCaption, .Anchors = AnchorsLTR},
        {.Control = edtRelizDate, .Name = "edtRelizDate", .Field = "RELIZ_DATE", .At = {8, 68, 504},
         .Label = lblRelizDate, .Anchors = AnchorsLTR},
        {.Control = edtLawAct, .Name = "edtLawAct", .Field = "PL_LAWACT_ID", .At = {8, 112, 504},
         .Label = lblLawAct, .Anchors = AnchorsLTR, .Picker = {"PL_LAWACT"},
         .OnChange = [this](TObject* Sender) { edtLawActChange(Sender); }},
        {.Control = edtAct, .Name = "edtAct", .At = {8, 156, 504}, .Label = lblAct,
         .LabelCaption = "Реквизиты НПА утверждающего программу: ", .Anchors = AnchorsLTR,
         .ReadOnly = true},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 200, 504}, .Label = lblDescription, .Anchors = AnchorsLTR},
    });
    // This edit is the only row without a field: its text is computed and is not part of the
    // record, so the Tab key passes over it.
    edtAct->SetTabStop(false);
}

void TZCTargetProgramDocumentForm::Init(const std::string& AProcessorName, IClientObject* AObj,
                                        const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    Referenceedit::SetObjOfEdits(this, AObj);
}

void TZCTargetProgramDocumentForm::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    SetEditCaption("Редактирование целевой программы");
    SetViewCaption("Просмотр целевой программы");
    SetNewCaption("Новая целевая программа");
}

void TZCTargetProgramDocumentForm::edtLawActChange(TObject*) {
    // Cleared first, so that an empty reference, an ID that is no number or an exception from the
    // request cannot leave the previous act's details beside the new choice.
    edtAct->SetText("");
    int64_t ActID = 0;
    if (edtLawAct->IsEmpty() || !TryStrToInt64(Trim(edtLawAct->ValueText()), ActID))
        return;
    edtAct->SetText(ZCTargetProgramDocument_Form::LawActDetails(ActID));
}
