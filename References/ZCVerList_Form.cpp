/*
 * Builds the data set fields, the grid columns and one extra action in the constructor, then lets
 * the ACTIVE_FLAG of the current row drive both the drawing and the action's enabled state.
 * Running the action sends the row's ID and VERSION with the current budget to the server and
 * rereads the list. The flag is not changed locally, so what the grid shows as actual comes from
 * the reloaded data.
 */
#include "References/ZCVerList_Form.h"

#include "platform/db/Dbutils.h"
#include "platform/host/FormBuilder.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

TfrmZCVerList::TfrmZCVerList(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("frmZCVerList");
    SetCaption("Версии межбюджетных отношений");
    SetDataStore(PlanningDM().ndsZCVer);
    Dbutils::AddLargeintField(cds, "ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION", "Версия")->SetVisible(false);
    Dbutils::AddStringField(cds, "CAPTION", 100, "Наименование");
    Dbutils::AddStringField(cds, "DESCRIPTION", 255, "Описание");
    Dbutils::AddLargeintField(cds, "EXPVER_ID", "Версия расходов")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "INCVER_ID", "Версия доходов")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ACTIVE_FLAG")->SetVisible(false);
    Dbutils::AddStringField(cds, "EXP_CAPTION", 100, "Версия расходов");
    Dbutils::AddStringField(cds, "INC_CAPTION", 100, "Версия доходов");
    Dbutils::AddColumn(Grid, "CAPTION");
    Dbutils::AddColumn(Grid, "EXP_CAPTION");
    Dbutils::AddColumn(Grid, "INC_CAPTION");
    Dbutils::AddColumn(Grid, "ID")->SetVisible(false);
    Dbutils::AddColumn(Grid, "VERSION")->SetVisible(false);

    TFormBuilder B(this, ToolBar);
    actMakeActual = B.AddAction(
        ActionList, {.Name = "actMakeActual", .Caption = "Сделать актуальной",
                     .Hint = "Пометить версию актуальной",
                     .OnExecute = [this](TObject* Sender) { actMakeActualExecute(Sender); },
                     .OnUpdate = [this](TObject* Sender) { actMakeActualUpdate(Sender); }});
    B.Rows({{.Control = btnMakeActual, .Name = "btnMakeActual"}});
    btnMakeActual->SetAction(actMakeActual);

    NewCopyAction->SetVisible(true);
}

// A missing field, a null flag and any value other than 1 count as not actual. It reads the
// current row, so callers check first that the data set is open and not empty.
bool TfrmZCVerList::CurrentIsActual() const {
    TField* Flag = cds->FindField("ACTIVE_FLAG");
    return Flag != nullptr && !Flag->IsNull() && Flag->AsLargeInt() == 1;
}

void TfrmZCVerList::GridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                      TColor& Background, TGridDrawState State) {
    // The base handler goes first, so that bold is added to the style it leaves.
    TStdListForm::GridGetCellParams(Sender, Column, AFont, Background, State);
    if (cds->Active() && !cds->IsEmpty() && CurrentIsActual())
        AFont->SetStyle(AFont->Style() + fsBold);
}

void TfrmZCVerList::actMakeActualUpdate(TObject*) {
    actMakeActual->SetEnabled(cds->Active() && !cds->IsEmpty() && !CurrentIsActual());
}

void TfrmZCVerList::actMakeActualExecute(TObject*) {
    // The current row is read without a check here; actMakeActualUpdate enables the action only
    // while there is one.
    const XmlElement Request =
        RequestXML::Processor("ZC_VER", "set_actual",
                              {{"ID", cds->FieldByName("ID")->AsString()},
                               {"VERSION", cds->FieldByName("VERSION")->AsString()},
                               {"BUDGET_ID", IntToStr(SysDM().BudgetID())}});
    // An exception from the request or from reading its answer skips the reload below.
    Servintf::ParseResult(Servintf::ExecXML(Request));
    RefreshList(false);
}
