#pragma once
// The value-line document of a source-data record ("Показатель исходных
// данных"): for whom one value holds (interacting budgets or budget groups
// with an optional recipient, one organisation, or one territory), the
// value (a number, or a text of a fixed list) and its error. It edits the
// line XML the record's lines frame hands it and gives it back; nothing is
// sent to the server but the expansion of budget groups.
//
// Parameter text of the opening (written by the record document):
// SETTINGS "ORG", "TERRITORY" or other (which page: organisation, territory
// or budgets), TEXT_VALUE_LIST (comma text of the allowed texts; empty or
// absent: the value is a number), IS_NEED_ERROR "1" (the error page shows).

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Clientobject.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// Created without owner by its document object, which holds it; owns its
// controls. The page layout is fixed by Init for the form's life.
class TfrmZCSrcParamValDocumentLine : public TStdSimpleDocDBForm {
public:
    explicit TfrmZCSrcParamValDocumentLine(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSrcParamValDocumentLine"; }

    using TStdSimpleDocDBForm::Init;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // Validates only: the line goes back to the record through the host.
    void Save() override;
    // By the page shown: a budget or budget group, an organisation or a
    // territory must be chosen (ENError -1, the page made active).
    void Validate() override;

    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void rbBudgetClick(TObject* Sender);
    void rgErrorClick(TObject* Sender);
    void cds_Doc_PARAM_VALUEGetText(TField* Sender, std::string& Text, bool DisplayText);
    // The budgets of the chosen budget groups as the server expands them.
    std::string GetGroupBudgetIds();

    // The page of the value (tsBudget, tsOrg or tsTerritory).
    TTabSheet* ValuePage() const { return FValuePage; }

    TField* cds_Doc_ZC_BUDGET_ID = nullptr;
    TField* cds_Doc_PARAM_VALUE = nullptr;
    TField* cds_Doc_ORG_ID = nullptr;
    TField* cds_Doc_TERRITORY_ID = nullptr;
    TField* cds_Doc_RATIO_ERROR_VALUE = nullptr;
    TField* cds_Doc_ABSOLUTE_ERROR_VALUE = nullptr;

    TPageControl* pcLine = nullptr;
    TTabSheet* tsBudget = nullptr;
    TRadioButton* rbBudget = nullptr;
    TReferenceEdit* edtBudget = nullptr;
    TRadioButton* rbBudgetGroup = nullptr;
    TReferenceEdit* edtBudgetGroup = nullptr;
    TTzFieldLabel* lblReceiver = nullptr;
    TReferenceEdit* edtReceiver = nullptr;
    TTzFieldLabel* lblZCBudgetParamValue = nullptr;
    TTzDBNumEdit* edtZCBudgetParamValue = nullptr;
    TComboBox* cmbZCBudgetParamValue = nullptr;
    TTabSheet* tsOrg = nullptr;
    TLabel* lblOrg = nullptr;
    TReferenceEdit* edtOrg = nullptr;
    TTzFieldLabel* lblOrgValue = nullptr;
    TTzDBNumEdit* edtOrgValue = nullptr;
    TComboBox* cmbOrgValue = nullptr;
    TTabSheet* tsTerritory = nullptr;
    TTzFieldLabel* lblTerritory = nullptr;
    TReferenceEdit* edtTerritory = nullptr;
    TTzFieldLabel* lblTerritoryValue = nullptr;
    TTzDBNumEdit* edtTerritoryValue = nullptr;
    TComboBox* cmbTerritoryValue = nullptr;
    TTabSheet* tsError = nullptr;
    TRadioGroup* rgError = nullptr;
    TTzDBNumEdit* edtRatioErrorValue = nullptr;
    TTzDBNumEdit* edtAbsolutErrorValue = nullptr;

private:
    // The shown page's number edit and drop-down list.
    TTzDBNumEdit* ValueEdit() const;
    TComboBox* ValueList() const;
    // Makes the page active, focuses the control and raises the message.
    [[noreturn]] void Refuse(TWinControl* Control, const std::string& Message);

    TTabSheet* FValuePage = nullptr;
};

// Held by the host; owns the form it creates in InternalInit.
class TZCSrcParamValLineDocument : public TStdDocument {
public:
    void InternalInit() override;
};
