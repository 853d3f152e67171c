/*
 * Builds a pick list of system users and narrows it by an optional list of identifiers. The
 * constructor lays fields and columns over the shared user store and attaches the filter handler
 * without switching it on. Init then takes the identifiers from the opener's parameters and starts
 * the filtering. The update handlers keep the editing actions off afterwards.
 */
#include "References/SysUserFilteredList_Form.h"

#include "References/ZCRefBookUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/sys/Sys_dm.h"

TSysUserFilteredListForm::TSysUserFilteredListForm(TComponent* AOwner) : TStdListForm(AOwner) {
    SetName("SysUserFilteredListForm");
    SetCaption("Пользователи системы");
    SetDataStore(SysDM().SysUser);
    cds->SetIndexFields("USERNAME;ID");
    Dbutils::AddLargeintField(cds, "ID", "Номер")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "VERSION", "Версия")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "MENU_ID")->SetVisible(false);
    Dbutils::AddStringField(cds, "USERNAME", 30, "Пользователь");
    Dbutils::AddStringField(cds, "REALNAME", 100, "Ф.И.О.");
    Dbutils::AddStringField(cds, "REMARK", 255, "Описание");
    Dbutils::AddLargeintField(cds, "PANEL_ID")->SetVisible(false);
    Dbutils::AddLargeintField(cds, "ORG_ID")->SetVisible(false);
    ZCRefBookUtils::AddLookupField(cds, "PANEL_CAPTION", 100, "Панель", "PANEL_ID", SysDM().cdsPanel_,
                                   "CAPTION");
    Dbutils::AddStringField(cds, "ORG_CAPTION", 100, "Организация")->SetFieldKind(fkCalculated);
    ZCRefBookUtils::AddLookupField(cds, "MENU_CAPTION", 100, "Меню", "MENU_ID", SysDM().cdsMenu_,
                                   "CAPTION");
    Dbutils::AddLargeintField(cds, "USER_LOCKED", "Доступ заблокирован");
    Dbutils::AddStringField(cds, "COMMENTARY", 2000, "Примечание");
    Dbutils::AddStringField(cds, "EMAIL", 255, "Электронный адрес");
    cds->OnFilterRecord = [this](TDataSet* DataSet, bool& Accept) { cdsFilterRecord(DataSet, Accept); };

    Dbutils::AddColumn(Grid, "ID")->SetVisible(false);
    Dbutils::AddColumn(Grid, "VERSION")->SetVisible(false);
    Dbutils::AddColumn(Grid, "USERNAME")->Title()->SetSortMarker(smDownEh);
    for (const char* Field : {"REALNAME", "EMAIL", "MENU_CAPTION", "PANEL_CAPTION", "ORG_CAPTION",
                              "REMARK"})
        Dbutils::AddColumn(Grid, Field);
    TColumnEh* Locked = Dbutils::AddColumn(Grid, "USER_LOCKED");
    Locked->SetCheckboxes(true);
    // The first key is the checked state, so a USER_LOCKED of 1 shows a tick and 0 an empty box.
    Locked->SetKeyList("1", "0");
    Dbutils::AddColumn(Grid, "COMMENTARY");

    for (TAction* Action : {EditAction, NewAction, DeleteAction, SetupAction}) {
        Action->SetVisible(false);
        Action->SetEnabled(false);
    }
    for (TAction* Action : {NewCopyAction, act_RestoreFilter, FilterPnlAction})
        Action->SetEnabled(false);
}

void TSysUserFilteredListForm::Init(const std::string& AEditorName, IClientObject* AObj,
                                    const std::string& AEditParams, bool AIsReference) {
    TStdListForm::Init(AEditorName, AObj, AEditParams, AIsReference);
    TStringList Params;
    // Commas separate the parameters themselves, so a list of several users has to arrive quoted:
    // "USER_LIST=5,12" in double quotes gives FUserList = 5,12, while without the quotes only the
    // 5 would be kept.
    Params.SetCommaText(AEditParams);
    FUserList = Params.Values("USER_LIST");
    // Switched on only after FUserList is filled, so that the filter tests records against the
    // opener's list.
    cds->SetFiltered(true);
}

void TSysUserFilteredListForm::cdsFilterRecord(TDataSet* DataSet, bool& Accept) {
    if (FUserList.empty()) {
        Accept = true;
        return;
    }
    // The commas on both sides make whole identifiers match: ID 5 is looked for as ",5," and is
    // not found in ",15,25,". The list must therefore hold no spaces around its commas.
    const std::string ID = "," + DataSet->FieldByName("ID")->AsString() + ",";
    Accept = ("," + FUserList + ",").find(ID) != std::string::npos;
}

// This handler and the three below replace the inherited ones without calling them, so an action
// update cannot enable again what the constructor disabled.
void TSysUserFilteredListForm::NewActionUpdate(TObject*) {
    NewAction->SetEnabled(false);
}

void TSysUserFilteredListForm::NewCopyActionUpdate(TObject*) {
    NewCopyAction->SetEnabled(false);
}

void TSysUserFilteredListForm::EditActionUpdate(TObject*) {
    EditAction->SetEnabled(false);
}

void TSysUserFilteredListForm::DeleteActionUpdate(TObject*) {
    DeleteAction->SetEnabled(false);
}
