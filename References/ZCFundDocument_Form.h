#pragma once
// TfrmZCFundDocument: the fund editor. One fund record "ZC_FUND" with its
// four indicator-caption tabs (70 captions each), the parts table with its
// five part pages, the additional normatives and the checks made against
// the server before the fund is saved.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/FormBuilder.h"
#include "platform/host/Listframe.h"
#include "platform/host/Stdobjectform.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The marking of one part page: while on, the page shows its caption in upper
// case (the page that holds the option "Итоговая бюджетная обеспеченность").
// Owned by the form, one per page, found among the form's components by its
// page; the page belongs to the same form and outlives it.
class TTabSheetEffect : public TComponent {
public:
    TTabSheetEffect(TComponent* AOwner, TTabSheet* ATabSheet)
        : TComponent(AOwner), FTabSheet(ATabSheet) {}
    std::string ClassName() const override { return "TTabSheetEffect"; }

    // The page's caption without the effect.
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    TTabSheet* TabSheet() const { return FTabSheet; }
    bool Enabled() const { return FEnabled; }

    // Switches the effect on Page: going on remembers the page's caption;
    // the page then shows the remembered caption, upper case while on.
    void SetEffect(TTabSheet* Page, bool Enabled);

private:
    std::string FCaption;
    TTabSheet* FTabSheet = nullptr;
    bool FEnabled = false;
};

// Created without owner by its document object (TZCFundDocument), which
// holds it; every control, field, store and effect belongs to the form.
// Stage mode (FDistributionOnStage) is read once in FormCreate and changes
// only captions and messages.
//
// Validate runs every rule and question first and sends the server's
// removals of indicator values and calculation books only when all of them
// passed, so a save refused by a later rule has removed nothing.
class TfrmZCFundDocument : public TStdSimpleDocDBForm {
public:
    // A click handler of the part check boxes, kept so that a box can be
    // asked which handler it has.
    using TPartClickHandler = void (TfrmZCFundDocument::*)(TObject* Sender);

    explicit TfrmZCFundDocument(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCFundDocument"; }

    TTzFieldLabel* lblCaption;
    TTzDBEdit* edt_Caption;
    TTzFieldLabel* lblDescription;
    TTzDBEdit* edtDescription;
    TField* cds_Doc_CAPTION;
    TField* cds_Doc_DESCRIPTION;
    TField* cds_Doc_ID;
    TField* cds_Doc_VERSION;
    TTabSheet* tabIBR;
    TTabSheet* tabINP;
    TTabSheet* tabRate;
    TTabSheet* tabVal;
    TField* cds_Doc_IS_IBR;
    TField* cds_Doc_IS_INP;
    TField* cds_Doc_IS_RATE;
    TField* cds_Doc_IS_VAL;
    TPageControl* pg;
    TCheckBox* chkIBR;
    TCheckBox* chkINP;
    TCheckBox* chkRate;
    TCheckBox* chkVal;
    TTabSheet* tabParts;
    TCheckBox* chkParts;
    TCheckBox* chkNoBudgProvision;
    TCheckBox* chkNorms;
    TPanel* pnlPartsTop;
    TSplitter* splPartsHorizontal;
    TPageControl* pgParts;
    TTabSheet* tabNorms;
    TField* cds_Doc_IS_NORMS;
    Tfr_List* frNorms;
    TNDataStore* ndsNorms;
    TNDataSet* cdsNorms;
    TField* cdsNormsBUDGET_ID;
    TField* cdsNormsCAPTION;
    TField* cdsNormsKADMD_CODE;
    TField* cdsNormsKESD_CODE;
    TField* cdsNormsKD_CODE;
    TField* cdsNormsCHECK_OUTBUDG;
    TField* cdsNormsCHECK_SUBJECT;
    TField* cdsNormsCHECK_CITY;
    TField* cdsNormsCHECK_MUNICIPAL;
    TField* cdsNormsCHECK_COLONY;
    TField* cdsNormsLINE_NUMBER;
    TLabel* tabParts_lblCheck1;
    TLabel* tabParts_lblCheck2;
    TScrollBox* sb_tabIBR;
    TScrollBox* sb_tabINP;
    TScrollBox* sb_tabRate;
    TScrollBox* sb_tabVal;
    TCheckBox* chkInvestmentFinancing;
    TCheckBox* chkAccessoryMunicipal;
    TCheckBox* chkCalcTotal;

    bool DistributionOnStage() const { return FDistributionOnStage; }

    // ---- The record ----
    void GetFormParams(TStrings& Params) override;
    void SetFormParams(const TStrings& Params) override;
    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;
    void Validate() override;
    using TStdSimpleDocDBForm::Init;
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& AParams = std::string()) override;
    void Load(int64_t AID, int64_t AVersion, int64_t& LoadedVersion) override;
    void SetDefaultValues() override;

    // ---- Handlers ----
    void FormCreate(TObject* Sender) override;
    void FormResize(TObject* Sender);
    void UpdatePage(TObject* Sender);
    void PartNameChange(TObject* Sender);
    void PartPageCheckClick(TObject* Sender);
    void TotalProvisionClick(TObject* Sender);
    void chkNoBudgProvisionClick(TObject* Sender);
    void TzMaskEditExit(TObject* Sender);

    // ---- Caption tabs and parts ----
    void BuildCaptionTab(TTabSheet* Tab, int Columns, int Rows, int MaxLength);
    void ReadTabCaptions(const XmlElement& Element, TTabSheet* Tab, int Columns, int Rows);
    void WriteTabCaptions(const XmlElement& Element, TTabSheet* Tab, int Columns, int Rows);
    // Rows of the parts table (MakePages: each with its part page) or of a
    // part page (PercentColumn); Tab names the controls, Parent holds them.
    void BuildPartRows(TWinControl* Tab, TWinControl* Parent, int RowCount, int NameMaxLength,
                       const std::vector<std::string>& CheckCaptions,
                       const std::vector<TPartClickHandler>& CheckHandlers, bool MakePages,
                       int TopOffset, bool PercentColumn);
    void ReadPartsXML(const XmlElement& Element);
    void WritePartsXML(const XmlElement& Element);
    // The click handler a part check box was given; null for none.
    TPartClickHandler ClickHandlerOf(const TControl* Box) const;

    // ---- Checks ----
    // Blank captions of one tab against the columns the server holds for
    // indicator type ParamValType; what is to be removed is kept until
    // Validate has passed every rule.
    void ClearedCaptionsCheck(TTabSheet* Tab, int ParamValType);
    // False when a part whose name is blank still has sums in the grant workstation.
    bool CheckFundPartsAmounts();
    // The current normative of the list, before it is changed or deleted.
    void CheckNormUsedInWorkstation(bool IsDelete);

    // ---- The normatives list ----
    void NormsBeforeUpdateRow(TObject* Sender, const XmlElement& Row, int64_t RowID, bool& Allow);
    void NormsBeforeDeleteRow(TObject* Sender, const XmlElement& Row, int64_t RowID, bool& Allow);
    void NormsCodeGetText(TField* Sender, std::string& Text, bool DisplayText);
    void NormsCheckGetText(TField* Sender, std::string& Text, bool DisplayText);
    void NormsIndexViolation(TNDataStore* Sender, TNIndexDef* IndexDef);
    void NormsNewActionUpdate(TObject* Sender);

private:
    // The removals the server is asked for once the fund may be saved.
    struct TControlsRemoval {
        int ParamValType = 0;
        // Every blank column of the tab.
        std::string Columns;
        // The columns with calculation books the user agreed to remove; empty: none.
        std::string CalcBookColumns;
    };

    void BuildLayout();
    void BuildPages();
    void BuildNormsFields();
    // A page of Pages filling its client area.
    TTabSheet* NewPage(TPageControl* Pages, const std::string& Name, const std::string& Caption);
    TTabSheet* NewPartPage(int Row);
    void SetClickHandler(TCheckBox* Box, TPartClickHandler Handler);
    // The part page a table control points to by its tag, or null.
    TTabSheet* TaggedPage(const TComponent* Control) const;
    TTabSheetEffect* FindEffect(TTabSheet* Page, bool Create);
    void SwitchEffect(TTabSheet* Page, bool Enabled);
    // The container of TAB value t (0 the parts table, 1.. the part pages); null outside.
    TWinControl* PartsContainer(int Tab) const;
    void CheckPartsRules();
    void SendPendingRemovals();
    // The text of a "ZC_FUND" request's attribute: the fund identifier.
    std::string FundIDText() const;

    bool FDistributionOnStage = false;
    // The record's flags: which tabs the fund has and how it is calculated.
    TRecordFlags FFlags;
    // The part check boxes (the form's own) and the click handler each was given.
    std::unordered_map<const TControl*, TPartClickHandler> FClickHandlers;
    std::vector<TCheckBox*> FPartBoxes;
    std::vector<TControlsRemoval> FPendingRemovals;
};

namespace ZCFundDocument_Form {

inline constexpr int CaptionColumns = 7;
inline constexpr int CaptionRows = 10;
inline constexpr int CaptionCount = CaptionColumns * CaptionRows;
inline constexpr int PartCount = 5;
inline constexpr int NormsLimit = 10;

// The captions as the server keeps them: ";"-delimited, an item with a
// blank, a control character, a double quote or ";" in double quotes.
std::string CaptionListText(const std::vector<std::string>& Captions);
// The items of such a text; blanks outside quotes also separate items.
std::vector<std::string> ParseCaptionList(const std::string& Text);
// "IBR_CAPTION" for the tab "tabIBR".
std::string CaptionElementName(const std::string& TabName);
// The edit of indicator column c × 10 + r + 1: "tabIBR_3_0" is column 4.
std::string CaptionEditName(const std::string& TabName, int Row, int Column);

// The name of a part control: "tabParts_ROW2_COL1_TTZMASKEDIT_".
std::string PartControlName(const std::string& Container, int Row, int Column,
                            const std::string& ClassName);
// The digits that follow Letters ("ROW" or "COL") after a "_" in a
// control name; empty when there are none.
std::string ControlNumber(const std::string& ControlName, const std::string& Letters);

} // namespace ZCFundDocument_Form
