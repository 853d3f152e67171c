#pragma once
// TPlanningDM: the host's planning data module, the reference stores of the
// transfer planning (funds, budget groups, interacting budgets, versions,
// financing objects, target programs, indicator types and groups,
// calculation methods, monitoring references, ...).

#include "platform/sys/Refdatamodule.h"

#include <cstdint>
#include <string>

// One process instance (PlanningDM()); see TRefDataModule for ownership and
// filling. Member names are the system's; each nds store has its cds data set.
class TPlanningDM : public TRefDataModule {
public:
    explicit TPlanningDM(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TPlanningDM"; }

    // Funds: ID, VERSION, CAPTION, DESCRIPTION, NO_BUDGPROVISION, BUDGET_ID,
    // INVESTMENT_FINANCING, ACCESSORY_MUNICIPAL, IS_PARTS, IS_NORMS,
    // IS_CALC_TOTAL and the indicator caption lists IBR_CAPTION, INP_CAPTION,
    // RATE_CAPTION, VAL_CAPTION.
    TNDataStore* ndsZCFund = nullptr;
    TNDataSet* cdsZCFund = nullptr;
    // Budget groups: ID, VERSION, CODE, CAPTION, BUDGET_ID.
    TNDataStore* ndsZCBudgGroup = nullptr;
    TNDataSet* cdsZCBudgGroup = nullptr;
    // Interacting budgets: ID, VERSION, BUDGET_ID, BUDGET_NAME, TERRITORY_ID,
    // BUDGLEVEL_ID, BUDG_FINYEAR.
    TNDataStore* ndsZCBudget = nullptr;
    TNDataSet* cdsZCBudget = nullptr;
    // Versions of the relations between budgets: ID, VERSION, CAPTION,
    // DESCRIPTION, EXPVER_ID, INCVER_ID, ACTIVE_FLAG, EXP_CAPTION, INC_CAPTION.
    TNDataStore* ndsZCVer = nullptr;
    TNDataSet* cdsZCVer = nullptr;
    // Financing objects and investment projects.
    TNDataStore* ndsZCInvestmentProject = nullptr;
    TNDataSet* cdsZCInvestmentProject = nullptr;
    // Target programs: ID, VERSION, CAPTION, RELIZ_DATE, PL_LAWACT_ID, DESCRIPTION.
    TNDataStore* ndsZCTargetProgram = nullptr;
    TNDataSet* cdsZCTargetProgram = nullptr;
    // Indicator types: ID, VERSION, CAPTION, DESCRIPTION.
    TNDataStore* ndsZCParamValType = nullptr;
    TNDataSet* cdsZCParamValType = nullptr;
    // Indicator groups (a tree): ID, VERSION, PARENT_ID, CODE, CAPTION.
    TNDataStore* ndsZCSrcRefKind = nullptr;
    TNDataSet* cdsZCSrcRefKind = nullptr;
    // Source-data records.
    TNDataStore* ndsZCSrcParamVal = nullptr;
    TNDataSet* cdsZCSrcParamVal = nullptr;
    // Branches, object types, object properties (ID, CAPTION; properties
    // also PROPNAME, UNIT_ID).
    TNDataStore* ndsPlDeptAffiliation = nullptr;
    TNDataSet* cdsPlDeptAffiliation = nullptr;
    TNDataStore* ndsPlObjType = nullptr;
    TNDataSet* cdsPlObjType = nullptr;
    TNDataStore* ndsPlObjProp = nullptr;
    TNDataSet* cdsPlObjProp = nullptr;
    // Calculation methods: ID, CAPTION, JAVACLASS_NAME, CLIENTOBJECT_NAME.
    TNDataStore* ndsPlCalcMethod = nullptr;
    TNDataSet* cdsPlCalcMethod = nullptr;
    // Calculation references: ID, TABLENAME, FIELDNAME, CAPTION.
    TNDataStore* ndsPlCalcRef = nullptr;
    TNDataSet* cdsPlCalcRef = nullptr;
    // Consolidation levels: ID, CAPTION, DATE_FROM, DATE_TO and the seven
    // budget-level flags BUDGLEVEL_1 .. BUDGLEVEL_7.
    TNDataStore* ndsPlVaultBudgLevel = nullptr;
    TNDataSet* cdsPlVaultBudgLevel = nullptr;
    // Monitoring: collection levels (ID, CAPTION, SETTINGS, IS_DEFAULT), value
    // types (ID, CAPTION, IS_NEED_ERROR, IS_DEFAULT), collection parameters
    // (ID, CAPTION, PLANINREFKIND_ID, MN_GROUPLEVEL_ID, COLLECTION_INTERVAL,
    // YEAR_AGGREGATION, VALUE_TYPE), reference-data types (ID, CAPTION,
    // MONITORING_ACTIVE, UNIT_ID).
    TNDataStore* ndsMnGroupLevel = nullptr;
    TNDataSet* cdsMnGroupLevel = nullptr;
    TNDataStore* ndsMnValueType = nullptr;
    TNDataSet* cdsMnValueType = nullptr;
    TNDataStore* ndsMonitoringParam = nullptr;
    TNDataSet* cdsMonitoringParam = nullptr;
    TNDataStore* ndsPlanInRefKind = nullptr;
    TNDataSet* cdsPlanInRefKind = nullptr;
    // Legal acts: ID, PL_LAWACTTYPE_ID, ACT_DATE, ACT_NUMBER, CAPTION.
    TNDataStore* ndsPlLawAct = nullptr;
    TNDataSet* cdsPlLawAct = nullptr;
    // Document statuses: ID, CAPTION, COLOR (a TColor).
    TNDataStore* ndsDispStatus = nullptr;
    TNDataSet* cdsDispStatus = nullptr;
    // Document types, expense versions (the version tree), variants: ID, CAPTION.
    TNDataStore* ndsPlDocType = nullptr;
    TNDataSet* cdsPlDocType = nullptr;
    TNDataStore* ndsPlVertree = nullptr;
    TNDataSet* cdsPlVertree = nullptr;
    TNDataStore* ndsPlVariant = nullptr;
    TNDataSet* cdsPlVariant = nullptr;

    // The default record of a monitoring reference data set (the one marked
    // IS_DEFAULT = 1); 0 when it has none.
    int64_t GetMnRefDefaultValue(TDataSet* DataSet) const;
    // The actual version of the relations between budgets (ACTIVE_FLAG = 1);
    // 0 when none is.
    int64_t GetActualZCVerID() const;
    // The version-tree node of the actual version for "INCOME" (INCVER_ID) or
    // "EXPENSE" (EXPVER_ID); 0 otherwise.
    int64_t GetActualVerTreeID(const std::string& Kind) const;
};

TPlanningDM& PlanningDM();
