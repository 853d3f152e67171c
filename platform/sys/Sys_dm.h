#pragma once
// TSysDM: the host's system data module. System parameters, the user's
// rights, the working year and date, the current budget, and the system
// stores (document operations, users, panels, menus).

#include "platform/rtl/DateUtils.h"
#include "platform/sys/Refdatamodule.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>

// One process instance (SysDM()). Parameters and rights come from the host:
// it sets them (SetSysParam, GrantRight, ...) or installs a loader that reads
// a parameter from the server on first use. Parameter and right names ignore
// ASCII case.
class TSysDM : public TRefDataModule {
public:
    explicit TSysDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TSysDM"; }

    // ---- System parameters ----
    // The parameter's text; Default when it is not set or empty. Refresh
    // reads it again through OnLoadSysParam instead of the value held.
    std::string GetSysParamValue(const std::string& Name, bool Refresh = false,
                                 const std::string& Default = std::string());
    // Stores the value (held at once, and handed to OnSaveSysParam). Owner is
    // the kernel's owner argument (-99999 for the system's own parameters).
    void SaveSysParam(const std::string& Name, const std::string& Value, int64_t Owner = 0);
    // Sets a value without saving it anywhere (the host's or a test's set-up).
    void SetSysParam(const std::string& Name, const std::string& Value);
    bool HasSysParam(const std::string& Name) const;
    void ClearSysParams();
    // Reads a parameter the module does not hold; false when the server has none.
    std::function<bool(const std::string& Name, std::string& Value)> OnLoadSysParam;
    // Reads a parameter afresh for a Refresh read (the host asks the server);
    // OnLoadSysParam serves when it is not set. False keeps what is held.
    std::function<bool(const std::string& Name, std::string& Value)> OnRefreshSysParam;
    // The host's lookup of one parameter on the server, as a hook takes it:
    // <REFERENCE ref_name="SYSPARAM" action="list" NAME="..."/>, the VALUE of
    // the first record; false when there is none. A failed request raises.
    static bool ReadSysParamFromServer(const std::string& Name, std::string& Value);
    std::function<void(const std::string& Name, const std::string& Value, int64_t Owner)>
        OnSaveSysParam;

    // ---- Rights ----
    // Whether the user was granted the right. The full-rights flag is kept
    // apart: callers that let a privileged user pass test it themselves.
    bool HasSysRight(const std::string& Name) const;
    void GrantRight(const std::string& Name);
    void RevokeRight(const std::string& Name);
    void ClearRights();
    // The host marks the user as privileged (an administrator).
    bool FullRights() const { return FFullRights; }
    void SetFullRights(bool Value) { FFullRights = Value; }

    // ---- Working context ----
    int WorkYear() const { return FWorkYear; }
    void SetWorkYear(int Value) { FWorkYear = Value; }
    TDateTime WorkDate() const { return FWorkDate; }
    void SetWorkDate(TDateTime Value) { FWorkDate = Value; }
    // The user's current budget.
    int64_t BudgetID() const { return FBudgetID; }
    void SetBudgetID(int64_t Value) { FBudgetID = Value; }

    // ---- Stores ----
    // Operations allowed per document class and dispatch status, with an
    // index "DOCUMENTCLASS_ID;DISPSTATUS_ID;NAME".
    TNDataStore* ndsDocOperation = nullptr;
    // The system's users and a data set over them.
    TNDataStore* SysUser = nullptr;
    TNDataSet* cds_SysUser_ = nullptr;
    // Document classes (ID, CAPTION).
    TNDataStore* ndsDocumentClass = nullptr;
    // Panels and menus (ID, CAPTION).
    TNDataStore* ndsPanel_ = nullptr;
    TNDataSet* cdsPanel_ = nullptr;
    TNDataStore* ndsMenu_ = nullptr;
    TNDataSet* cdsMenu_ = nullptr;

    // Back to the state of a new module: no parameters, rights, stores'
    // rows, hooks; the working year and date of today, budget 0.
    void Reset();

private:
    std::unordered_map<std::string, std::string> FParams;
    std::set<std::string> FRights;
    bool FFullRights = false;
    int FWorkYear = 0;
    TDateTime FWorkDate;
    int64_t FBudgetID = 0;
};

TSysDM& SysDM();
