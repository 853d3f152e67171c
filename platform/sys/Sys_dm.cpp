/*
 * Sets up the system stores and keeps parameters, rights and the working context in memory.
 * Parameters are cached by lower-cased name: GetSysParamValue looks in the cache, asks a hook when
 * needed and keeps what it returns, while SaveSysParam updates the cache and then calls its own
 * hook. Rights are a plain set of lower-cased names, with no loading on demand. Reset restores the
 * starting values and empties the stores, and the constructor ends with it.
 */
#include "platform/sys/Sys_dm.h"

#include "platform/rtl/StrUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"

#include <memory>

namespace {

std::string ParamKey(const std::string& Name) {
    return LowerCase(Name);
}

} // namespace

TSysDM::TSysDM(TComponent* AOwner) : TRefDataModule(AOwner) {
    SetName("SysDM");
    ndsDocOperation = AddStore(
        "ndsDocOperation", "SYS_DOCOPERATION",
        {{"DOCUMENTCLASS_ID", ftLargeint}, {"DISPSTATUS_ID", ftLargeint}, {"NAME", ftString, 100}});
    // This store has no ID field, so AddStore gave it no index.
    ndsDocOperation->IndexDefs().Add("DOCOPERATION", "DOCUMENTCLASS_ID;DISPSTATUS_ID;NAME");
    SysUser = AddStore("SysUser", "SYSUSER",
                       {{"ID", ftLargeint},
                        {"VERSION", ftLargeint},
                        {"MENU_ID", ftLargeint},
                        {"USERNAME", ftString, 30},
                        {"REALNAME", ftString, 100},
                        {"REMARK", ftString, 255},
                        {"PANEL_ID", ftLargeint},
                        {"ORG_ID", ftLargeint},
                        {"USER_LOCKED", ftLargeint},
                        {"COMMENTARY", ftString, 2000},
                        {"EMAIL", ftString, 255}});
    cds_SysUser_ = AddDataSet("cds_SysUser_", SysUser);
    ndsDocumentClass =
        AddStore("ndsDocumentClass", "DOCUMENTCLASS", {{"ID", ftLargeint}, {"CAPTION", ftString, 255}});
    ndsPanel_ = AddStore("ndsPanel_", "SYSPANEL", {{"ID", ftLargeint}, {"CAPTION", ftString, 100}});
    cdsPanel_ = AddDataSet("cdsPanel_", ndsPanel_);
    ndsMenu_ = AddStore("ndsMenu_", "SYSMENU", {{"ID", ftLargeint}, {"CAPTION", ftString, 100}});
    cdsMenu_ = AddDataSet("cdsMenu_", ndsMenu_);
    // DimensionDataSet makes the store for 1010 here, and 1012 then shares its data set and rows.
    RegisterDimension("1012", DimensionDataSet("1010"));
    Reset();
}

// A refresh prefers OnRefreshSysParam; when that returns false, the held value stays and
// OnLoadSysParam is not tried. A held empty text counts as present, so a plain read does not load
// it again but still returns Default.
std::string TSysDM::GetSysParamValue(const std::string& Name, bool Refresh,
                                     const std::string& Default) {
    const std::string Key = ParamKey(Name);
    auto It = FParams.find(Key);
    if (Refresh && OnRefreshSysParam) {
        std::string Value;
        if (OnRefreshSysParam(Name, Value))
            It = FParams.insert_or_assign(Key, Value).first;
    } else if ((It == FParams.end() || Refresh) && OnLoadSysParam) {
        std::string Value;
        if (OnLoadSysParam(Name, Value))
            It = FParams.insert_or_assign(Key, Value).first;
    }
    if (It == FParams.end() || It->second.empty())
        return Default;
    return It->second;
}

bool TSysDM::ReadSysParamFromServer(const std::string& Name, std::string& Value) {
    const XmlDocument Reply = Servintf::ParseResult(
        Servintf::ExecXML(RequestXML::Reference("SYSPARAM", "list", {{"NAME", Name}})));
    const XmlElement Found = Reply.DocumentElement().FirstChildElement("SYSPARAM");
    if (!Found)
        return false;
    Value = Found.GetAttribute("VALUE");
    return true;
}

void TSysDM::SaveSysParam(const std::string& Name, const std::string& Value, int64_t Owner) {
    // The cache is updated before the hook runs, so a read from inside the hook already gets the
    // new value.
    FParams[ParamKey(Name)] = Value;
    if (OnSaveSysParam)
        OnSaveSysParam(Name, Value, Owner);
}

void TSysDM::SetSysParam(const std::string& Name, const std::string& Value) {
    FParams[ParamKey(Name)] = Value;
}

bool TSysDM::HasSysParam(const std::string& Name) const {
    return FParams.count(ParamKey(Name)) != 0;
}

void TSysDM::ClearSysParams() {
    FParams.clear();
}

bool TSysDM::HasSysRight(const std::string& Name) const {
    return FRights.count(ParamKey(Name)) != 0;
}

void TSysDM::GrantRight(const std::string& Name) {
    FRights.insert(ParamKey(Name));
}

void TSysDM::RevokeRight(const std::string& Name) {
    FRights.erase(ParamKey(Name));
}

void TSysDM::ClearRights() {
    FRights.clear();
}

void TSysDM::Reset() {
    FParams.clear();
    FRights.clear();
    FFullRights = false;
    OnLoadSysParam = nullptr;
    OnRefreshSysParam = nullptr;
    OnSaveSysParam = nullptr;
    FWorkDate = Date();
    // The year comes from the date just stored, not from a second clock reading, so the two agree
    // even at the turn of the year.
    FWorkYear = YearOf(FWorkDate);
    FBudgetID = 0;
    ClearStores();
}

TSysDM& SysDM() {
    static std::unique_ptr<TSysDM> Instance = std::make_unique<TSysDM>();
    return *Instance;
}
