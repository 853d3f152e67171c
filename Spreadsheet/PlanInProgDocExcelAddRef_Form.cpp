/*
 * Collects a version, a column, a document type and dates for a reference to the income
 * calculation documents. The values travel in two ways: FormToXML and ApplyRefParams handle the
 * XML of the reference, while GetFormParams and SetFormParams carry the dates and the version as
 * named texts. The column list takes its quarters from the helper shared with the income forecast
 * form and is filled in FormCreate. Init can preset the version when the form is opened from
 * within a certain owner.
 */
#include "Spreadsheet/PlanInProgDocExcelAddRef_Form.h"

#include "Spreadsheet/PlanInDocExcelAddRef_Form.h"
#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"

using namespace CommonExcelAddRef_Form;

TfrmPlanInProgDocExcelAddRef::TfrmPlanInProgDocExcelAddRef(TComponent* AOwner)
    : TfrmCommonExcelAddRef(AOwner) {
    SetName("frmPlanInProgDocExcelAddRef");
    SetBorderStyle(bsDialog);
    SetBounds(Left(), Top(), 520, 290);
    // The captions are given with the fields here, and the rows below that use TTzFieldLabel carry
    // no LabelCaption of their own. KVD and KES get a field but no control on this form.
    cds_Doc_KVD = AddDocField(ftString, "KVD", 4096, false, "КВД");
    cds_Doc_VERTREE_ID = AddDocField(ftInteger, "VERTREE_ID", 0, false, "Версия");
    cds_Doc_KES = AddDocField(ftString, "KES", 4096, false, "КОСГУ");
    cds_Doc_FROM_DATE = AddDocField(ftDate, "FROM_DATE", 0, false, "Период с");
    cds_Doc_DOC_ACTUAL_DATE = AddDocField(ftDate, "DOC_ACTUAL_DATE", 0, false, "По состоянию на");
    cds_Doc_DOCTYPE_ID = AddDocField(ftInteger, "DOCTYPE_ID", 0, false, "Тип документа");
    cds_Doc_TO_DATE = AddDocField(ftDate, "TO_DATE", 0, false, "по");
    const TNotifyEvent Changed = [this](TObject* Sender) { OnFieldChanged(Sender); };
    TFormBuilder(this, this, ds_Doc).Rows({
        {.Control = edtVer, .Name = "edtVer", .Field = "VERTREE_ID", .At = {8, 68, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Версия:",
         .Picker = {"SP_VERTREE", "ID", "CAPTION", "OWNER=INCOME"}, .OnClick = Changed},
        {.Control = cmbParam, .Name = "cmbParam", .At = {8, 112, 500},
         .Label = TControlSlot::Of<TLabel>(), .LabelCaption = "Поле:", .OnClick = Changed},
        {.Control = cmbDocType, .Name = "cmbDocType", .Field = "DOCTYPE_ID", .At = {8, 156, 300},
         .Label = TControlSlot::Of<TTzFieldLabel>(), .Picker = {"PLANINDOCTYPE"}, .OnClick = Changed},
        {.Control = DocActualDateEdit, .Name = "DocActualDateEdit", .Field = "DOC_ACTUAL_DATE",
         .At = {320, 156, 120}, .Label = TControlSlot::Of<TTzFieldLabel>()},
        {.Control = edtFromDate, .Name = "edtFromDate", .Field = "FROM_DATE", .At = {8, 200, 120},
         .Visible = false},
        {.Control = edtToDate, .Name = "edtToDate", .Field = "TO_DATE", .At = {140, 200, 120},
         .Visible = false},
    });
}

void TfrmPlanInProgDocExcelAddRef::FormCreate(TObject* Sender) {
    TfrmCommonExcelAddRef::FormCreate(Sender);
    FParams.Clear();
    PlanInDocExcelAddRef_Form::AddQuarterItems(FParams);
    // There is no consolidated item here, so 0 stands for the total alone and PARAM_ID is enough
    // to tell the items apart.
    FParams.Add("Общая сумма", 0);
}

void TfrmPlanInProgDocExcelAddRef::Init(const std::string& AProcessorName, IClientObject* AObj,
                                        const std::string& AParams) {
    TfrmCommonExcelAddRef::Init(AProcessorName, AObj, AParams);
    IClientObject* Owner = AObj;
    // Climbs three owners up from AObj and stops early when the chain ends, so a null AObj or a
    // short chain leads to the return below.
    for (int Level = 0; Level < 3 && Owner != nullptr; ++Level)
        Owner = Owner->Owner();
    // A version other than 0 is kept. The preset is only for a record that has none yet, which is
    // why the base Init goes first.
    if (Owner == nullptr || Owner->Name() != "PLANINDOC" || cds_Doc_VERTREE_ID->AsLargeInt() != 0)
        return;
    // The record has to be in edit state before the field is assigned.
    EditRecord();
    cds_Doc_VERTREE_ID->SetAsLargeInt(PlanningDM().GetActualVerTreeID("INCOME"));
}

std::string TfrmPlanInProgDocExcelAddRef::GetAutoCaption() {
    return "Колонка из документа \"Расчет ожидаемых поступлений/расчетных параметров для "
           "формирования прогноза\" \"" +
           cmbParam->Text() + "\" Версия: " + edtVer->Text();
}

void TfrmPlanInProgDocExcelAddRef::FormToXML(const XmlElement& Element) {
    TfrmCommonExcelAddRef::FormToXML(Element);
    Element.SetAttribute("VERTREE_ID", edtVer->ValueText());
    // An empty PARAM_ID means no column was chosen, which keeps it distinct from the 0 of the
    // total.
    Element.SetAttribute("PARAM_ID", FParams.HasChoice() ? IntToStr(FParams.Chosen()) : "");
}

void TfrmPlanInProgDocExcelAddRef::Validate() {
    // The form's own checks come before the base ones, so a missing version or type is reported
    // ahead of what the base class finds.
    Client_utils::RequireField(edtVer, "Версия");
    Client_utils::RequireField(cmbDocType, "Тип документа");
    // The date is required for document type 1 only; with other types it may stay empty.
    if (cmbDocType->ValueText() == "1")
        Client_utils::RequireField(cds_Doc_DOC_ACTUAL_DATE);
    if (!FParams.HasChoice()) {
        cmbParam->SetFocus();
        throw Exception("Не указано поле.");
    }
    TfrmCommonExcelAddRef::Validate();
}

void TfrmPlanInProgDocExcelAddRef::GetFormParams(TStrings& Params) {
    TfrmCommonExcelAddRef::GetFormParams(Params);
    // The entry names are the keys SetFormParams looks up, so a name must be changed in both
    // methods together. The document type is not among the entries added here.
    Params.SetValues("DocActualDateEdit", DateFieldText(cds_Doc_DOC_ACTUAL_DATE));
    Params.SetValues("edtFromDate", DateFieldText(cds_Doc_FROM_DATE));
    Params.SetValues("edtToDate", DateFieldText(cds_Doc_TO_DATE));
    Params.SetValues("edtVer", cds_Doc_VERTREE_ID->IsNull() ? "" : cds_Doc_VERTREE_ID->AsString());
}

void TfrmPlanInProgDocExcelAddRef::SetFormParams(const TStrings& Params) {
    TfrmCommonExcelAddRef::SetFormParams(Params);
    const auto SetDate = [this, &Params](TField* Field, const std::string& Entry) {
        // A missing or unreadable date turns into TDateTime(0) instead of raising an error, so one
        // bad entry does not stop the others from being restored.
        SetDateField(Field, StrToDateDef(Params.Values(Entry), TDateTime(0)));
    };
    SetDate(cds_Doc_DOC_ACTUAL_DATE, "DocActualDateEdit");
    SetDate(cds_Doc_FROM_DATE, "edtFromDate");
    SetDate(cds_Doc_TO_DATE, "edtToDate");
    // GetFormParams writes an empty text for a null version. It reads back as 0 and clears the
    // field, so null survives the round trip, and a stored 0 also ends up as null.
    if (const int64_t Version = StrToInt64Def(Params.Values("edtVer"), 0); Version != 0)
        cds_Doc_VERTREE_ID->SetAsLargeInt(Version);
    else
        cds_Doc_VERTREE_ID->Clear();
}

void TfrmPlanInProgDocExcelAddRef::ApplyRefParams(const XmlElement& RefElement) {
    int Number = 0;
    // Relies on the items added in FormCreate. A PARAM_ID that is not a number leaves the
    // selection unchanged.
    if (TryStrToInt(RefElement.GetAttribute("PARAM_ID"), Number))
        FParams.ChooseNumber(Number);
    TfrmCommonExcelAddRef::ApplyRefParams(RefElement);
}
