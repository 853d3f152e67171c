#pragma once
// TfrZCSubFinLines: the lines of a subsidy or subvention financing document,
// one per recipient (an interacting budget, its organisation, a financing
// object and the flag of past years' credit debt), with the amounts of the
// three planning years; lines are added in bulk from the budget selection
// dialog or one at a time in the line document "ZC_SUBFINDOCLINE".

#include "platform/db/DB.h"
#include "platform/host/Listframe.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Owned by its document form; owns its store, data set, actions and the
// add menu. The lines are unique by budget, organisation, financing object
// and credit flag (the store's index): a duplicate typed in a line document
// is refused, one added in bulk is skipped.
class TfrZCSubFinLines : public Tfr_List {
public:
    explicit TfrZCSubFinLines(TComponent* AOwner);
    std::string ClassName() const override { return "TfrZCSubFinLines"; }

    void AfterConstruction() override;

    using Tfr_List::Init;
    // The line documents open as AEditorName under AObj; AClassNum is the
    // document class they are told. AEditParams is not used.
    void Init(const std::string& AEditorName, IClientObject* AObj, int AClassNum,
              const std::string& AEditParams);
    int DocumentClassId() const { return FDocumentClassId; }

    void GetXMLData(const XmlElement& Parent, const std::string& TagName) override;
    void PutXMLData(const XmlElement& Parent) override;

    // Only the three amounts are typed in the grid, and only while this is set.
    bool AllowEditSumsInGrid() const { return FAllowEditSumsInGrid; }
    void SetAllowEditSumsInGrid(bool Value);
    // Shows or hides the financing object and the credit flag.
    void InvestmentProjectVisible(bool val);
    bool IsInvestmentProjectVisible() const;

    void EditRecord() override;
    void NewRecord() override;
    void CheckActionsEnable() override;
    // Tells the line document whether the financing object is shown and the
    // document's class ("INVESTMENT_PROJECT_VISIBLE", "DOCUMENTCLASS_ID").
    void PrepareLineEditParams();

    void strLinesIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);
    void cdsLinesCalcFields(TDataSet* DataSet);
    void cdsLinesINVPROJ_CREDITGetText(TField* Sender, std::string& Text, bool DisplayText);
    // The row-XML handler: the line's amounts in the user's number format.
    void GetLineXML(TObject* Sender, const XmlElement& Row);

    void actAddBudgetsExecute(TObject* Sender);
    void actAddBudgetGroupExecute(TObject* Sender);
    void actAddInvestmentProjectsExecute(TObject* Sender);
    // A line per identifier (comma text) of KeyField ("ZC_BUDGET_ID" or
    // "ZC_INVESTMENT_PROJECT_ID") that has none yet; "-1" adds nothing, an
    // empty text raises "Не указаны взаимодействующие бюджеты".
    void AddLines(const std::string& Ids, const std::string& KeyField);
    // The store row of the line with Line's key, its key fields read by name
    // (a missing one is empty); -1 when there is none.
    int FindLine(const XmlElement& Line) const;

    TField* cdsLinesZC_BUDGET_ID;
    TField* cdsLinesAMOUNT;
    TField* cdsLinesAMOUNT2YEAR;
    TField* cdsLinesAMOUNT3YEAR;
    TField* cdsLinesCALCSTR;
    TField* cdsLinesORG_ID;
    TField* cdsLinesZC_INVESTMENT_PROJECT_ID;
    TField* cdsLinesINVPROJ_CREDIT;
    TField* cdsLinesZC_BUDGET_LU;
    TField* cdsLinesOrgCaption_Calc;
    TField* cdsLinesBudgLevelCaption_Calc;
    TField* cdsLinesTerritoryCode_Calc;

    TAction* actAddBudgetGroup;
    TAction* actAddBudgets;
    TAction* actAddInvestmentProjects;
    TPopupMenu* AddMenu;

private:
    void BuildLines();
    void BuildActions();
    int NextLineNumber() const;

    bool FAllowEditSumsInGrid = false;
    int FDocumentClassId = 0;
    // Set while a new line's document is being opened: no line of the grid is its.
    bool FOpeningNewLine = false;
};
