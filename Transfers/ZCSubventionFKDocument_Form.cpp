/*
 * Extends the financing document editor with a calculation method that determines how the lines
 * get their amounts. The method's description enables either the server calculation or the sheet.
 * A server run opens the method's parameter dialog as a child object, and the dialog's result
 * comes back through NotifyEvent, which stores the parameters and calculates at once. The server's
 * answer then replaces the form's lines and remark. The dialog is found again by its child name,
 * so opening and answering must use the same one.
 */
#include "Transfers/ZCSubventionFKDocument_Form.h"

#include "Transfers/ZCSubFinDocUtils.h"
#include "platform/host/Client_utils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

using ZCSubventionFKDocument_Form::CalcMethodRefName;

TfrmZCSubventionFKDocument::TfrmZCSubventionFKDocument(TComponent* AOwner)
    : TfrmZCSubFinDocDocument(AOwner) {
    SetName("frmZCSubventionFKDocument");
    SetNewCaption("Новая субвенция ФК");
    SetEditCaption("Редактирование субвенции ФК № %s от %s");
    SetViewCaption("Просмотр субвенции ФК № %s от %s");
    actXLEdit->SetHint("Рассчитать суммы");
    actXLEdit->OnUpdate = [this](TObject* Sender) { actXLEditUpdate(Sender); };

    TFormBuilder B(this, this, ds_Doc);
    // The picker shows the method's CAPTION and keeps its ID in PL_CALCMETHOD_ID, the field that
    // the rest of this class reads the choice from.
    B.Rows({
        {.Control = edtCalcMethod,
         .Name = "edtCalcMethod",
         .Field = "PL_CALCMETHOD_ID",
         .At = {396, 156, 370},
         .Label = TControlSlot::Of<TTzFieldLabel>(),
         .Picker = {"PL_CALCMETHOD", "ID", "CAPTION", "SUBSYSTYPE=2"}},
    });
    actCalc =
        B.AddAction(ActionList, {.Name = "actCalc",
                                 .Caption = "Расчитать строки",
                                 .Hint = "Рассчитать строки",
                                 .OnExecute = [this](TObject* Sender) { actCalcExecute(Sender); },
                                 .OnUpdate = [this](TObject* Sender) { actCalcUpdate(Sender); }});
    actCalc->SetImageIndex(23);
}

void TfrmZCSubventionFKDocument::Init(const std::string& AProsessorName, IClientObject* AObj,
                                      int ClassNum) {
    TfrmZCSubFinDocDocument::Init(AProsessorName, AObj, ClassNum);
    SSHelper = std::make_unique<TSpreadSheetHelper>(GetObj(), frLines->cdsLines, "ZC_SUBVENTIONFK");
}

void TfrmZCSubventionFKDocument::FillDocumentHead(const std::string& Params, std::string& Result) {
    FillDocumentHeadNamed(Params, Result, "субвенция ФК");
}

void TfrmZCSubventionFKDocument::SetCalcSheetLink(TSpreadSheetHelper* Sheet) {
    SetDocumentSheetLink(Sheet);
}

void TfrmZCSubventionFKDocument::FormShow(TObject* Sender) {
    TfrmZCSubFinDocDocument::FormShow(Sender);
    // The button is bound to the action here, while actCalcUpdate later sets the enabled state of
    // both, so the two stay in step.
    frLines->btn_User2->SetAction(actCalc);
    frLines->btn_User2->SetVisible(true);
}

// ---- The method ----

int64_t TfrmZCSubventionFKDocument::CalcMethodID() const {
    // -1 stands for no chosen method, so callers get a plain number and need no null check of
    // their own.
    return cds_Doc_PL_CALCMETHOD_ID->IsNull() ? -1 : cds_Doc_PL_CALCMETHOD_ID->AsLargeInt();
}

std::string TfrmZCSubventionFKDocument::GetCalcMethodClassName() const {
    return PlanningUtils::GetCalcMethodClassName(CalcMethodID());
}

std::string TfrmZCSubventionFKDocument::GetCalcMethodClientObject() const {
    // The client object's name is looked up in the shared method data set by the raw field value,
    // not by the -1 substitute.
    return VarToStr(ZCSubFinDocUtils::LookupByID(
        PlanningDM().cdsPlCalcMethod, cds_Doc_PL_CALCMETHOD_ID->Value(), "CLIENTOBJECT_NAME"));
}

TCalcMethodInfo TfrmZCSubventionFKDocument::CalcMethodInfo() const {
    TCalcMethodInfo Info;
    PlanningUtils::GetCalcMethodsInfo(GetCalcMethodClassName(), Info);
    return Info;
}

// A method is calculated by the server (known types) or by a calculation
// sheet (unknown type), never both.
void TfrmZCSubventionFKDocument::actCalcUpdate(TObject*) {
    // Without a loaded description Known is false, and the sheet action is disabled too, so a
    // document with no method offers neither calculation. InfoLoaded is tested first, so the type
    // is read only from a filled description.
    const TCalcMethodInfo Info = CalcMethodInfo();
    const bool Known =
        Info.InfoLoaded && !PlanningUtils::ByteInArray(Info.CalcMethodType, cmtUnknown);
    const bool HasLines = frLines->cdsLines->Active() && !frLines->cdsLines->IsEmpty();
    const bool Enabled = GetCurMode() != cmView && HasLines && Known;
    actCalc->SetEnabled(Enabled);
    frLines->btn_User2->SetEnabled(Enabled);
    // AMOUNT is closed to typing exactly while the server calculation is available. With a method
    // of unknown type, or with no lines, this handler leaves the field writable.
    frLines->cdsLinesAMOUNT->SetReadOnly(Enabled);
}

void TfrmZCSubventionFKDocument::actXLEditUpdate(TObject*) {
    const TCalcMethodInfo Info = CalcMethodInfo();
    actXLEdit->SetEnabled(Info.InfoLoaded &&
                          PlanningUtils::ByteInArray(Info.CalcMethodType, cmtUnknown));
}

void TfrmZCSubventionFKDocument::actCalcExecute(TObject*) {
    // The method is required before its client object is looked up, so a missing choice is
    // reported apart from a method that names no client object.
    Client_utils::RequireField(cds_Doc_PL_CALCMETHOD_ID);
    const std::string ClientObject = GetCalcMethodClientObject();
    if (ClientObject.empty())
        throw Exception("Не удалось определить клиентский объект выбранного метода рассчета. "
                        "Укажите другой метод расчета");
    TStringList Params;
    Params.SetValues("PL_CALCMETHOD_ID", IntToStr(CalcMethodID()));
    // The dialog of an earlier run goes first: its answer is no longer the document's.
    if (const ComPtr<IClientObject> Old = GetObj()->Get_Children(CalcMethodRefName))
        Old->Close(true);
    // The name is emptied before the new dialog is created under it, so if creation yields
    // nothing, no earlier dialog is left registered there.
    GetObj()->Set_Children(CalcMethodRefName, nullptr);
    const ComPtr<IReference> Dialog = GetObj()->Kernel().CreateChildObject(
        ClientObject, GetObj(), CalcMethodRefName, Params.CommaText());
    if (!Dialog)
        return;
    // The stored parameters are handed over before the dialog is shown, so it opens with the
    // document's current values.
    Dialog->Select("PARAMS_XML", Variant(CalcParams()));
    Dialog->Show();
}

void TfrmZCSubventionFKDocument::NotifyEvent(IClientObject* Sender, int EventCode,
                                             const Variant& Data, bool& Handled) {
    // The base sees every event first; what follows handles only a result from the parameter
    // dialog. The null test must stay ahead of Sender->Name().
    TfrmZCSubFinDocDocument::NotifyEvent(Sender, EventCode, Data, Handled);
    if (Sender == nullptr || EventCode != hecResult || !SameText(Sender->Name(), CalcMethodRefName))
        return;
    const ComPtr<IClientObject> Current = GetObj()->Get_Children(CalcMethodRefName);
    // Dialogs of all runs share one name, so the name alone cannot tell them apart; comparing the
    // object itself drops a result from a replaced dialog.
    if (Current.Get() != Sender)
        return;
    const ComPtr<IReference> Dialog = ComPtr<IClientObject>(Sender).As<IReference>();
    if (!Dialog)
        return;
    Handled = true;
    // The parameters are stored before the calculation, which reads them back from the document.
    // They therefore stay stored if the calculation throws.
    SetCalcParams(VarToStr(Dialog->Get_FieldValues("PARAMS_XML")));
    CalcByMethod(CalcParams(), GetCalcMethodClassName());
}

void TfrmZCSubventionFKDocument::CalcByMethod(const std::string& ParamsXML,
                                              const std::string& ClassName) {
    // The document is serialised once, and the same text serves for both the request and the root
    // tag, so the name sent always matches the data sent.
    const std::string DocumentXML = GetXMLData();
    const XmlElement Request =
        PlanningUtils::ExecCalcMethodActor(ParamsXML, ClassName, "calc", DocumentXML);
    const XmlElement Document = Xmlutils::LoadFromXML(DocumentXML);
    if (!Document)
        throw Exception("Не удалось определить системное имя текущего документа");
    const std::string DocumentName = Document.TagName();
    Request.SetAttribute("DOCUMENT_NAME", DocumentName);

    // Nothing on the form has changed up to this point, so an exception from the request leaves
    // the lines and the remark alone.
    const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    XmlElement Record, Messages;
    if (Answer) {
        // The record may be the answer's root or lie inside it, and the same holds for the
        // messages. For example, a bare MESSAGES root with no record in it changes nothing on the
        // form and only has its messages shown.
        Record =
            Answer.TagName() == DocumentName ? Answer : Answer.FirstElementByTagName(DocumentName);
        Messages =
            Answer.TagName() == "MESSAGES" ? Answer : Answer.FirstElementByTagName("MESSAGES");
    }
    if (Record) {
        frLines->PutXMLData(Record.FirstElementByTagName("ZC_SUBFINLINE"));
        // The totals are recalculated after the new lines are in place; done earlier, they would
        // reflect the old amounts.
        RecalcAmounts();
        // An edit already in progress is continued; otherwise the data set must enter edit mode
        // before REMARK can be assigned.
        if (!cds_Doc->Editing())
            cds_Doc->Edit();
        cds_Doc_REMARK->SetAsString(Record.GetAttribute("REMARK"));
        SetIsModified(true);
    }
    PlanningUtils::ShowServerMessages(Messages, true);
}
