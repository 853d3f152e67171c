/*
 * Edits one fund: its name and flags, four tabs of column captions, a two-level table of parts and
 * stages, and a list of additional normatives. The constructor lays out the fixed controls;
 * FormCreate makes the rest once a system setting has told whether parts or stages form the rows.
 * XMLToForm and FormToXML move the record between XML and the controls, which are found again by
 * names built from tab, row and column. Validate gathers what the server must delete and sends it
 * only after its checks have passed.
 */
#include "References/ZCFundDocument_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Budget_dm.h"
#include "platform/sys/Budgetcodeutils.h"
#include "platform/sys/Lumoutils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Tzutils.h"
#include "platform/xml/Xmlutils.h"

#include <initializer_list>
#include <utility>

using namespace ZCFundDocument_Form;

namespace {

// Widths of the parts table: a check column, and the percent column of a page.
constexpr int CheckColumnWidth = 113;
constexpr int PercentColumnWidth = 170;

const char* const NotNamed = " - <не указано>";

// A "ZC_FUND" request under the wait cursor; its answer's root, or null.
XmlElement FundRequest(const std::string& Action, RequestXML::TAttributes Attributes) {
    const XmlElement Request = RequestXML::Processor("ZC_FUND", Action, Attributes);
    std::string Reply;
    {
        // The inner block ends the wait cursor as soon as the server has answered, and also when
        // the call throws.
        Lumoutils::TWaitCursor Wait;
        Reply = Servintf::ExecXML(Request);
    }
    return Xmlutils::LoadFromXML(Reply, true);
}

} // namespace

// ---- Pure rules ----

namespace ZCFundDocument_Form {

// Joins the captions with semicolons so that ParseCaptionList gives the same list back; a caption
// such as a;b is put in quotes and stays one item. Blank captions must keep their places, because
// ReadTabCaptions finds a caption by its position alone.
std::string CaptionListText(const std::vector<std::string>& Captions) {
    TStringList List;
    List.SetDelimiter(';');
    List.SetQuoteChar('"');
    List.SetStrictDelimiter(false);
    for (const std::string& Caption : Captions)
        List.Add(Caption);
    return List.DelimitedText();
}

std::vector<std::string> ParseCaptionList(const std::string& Text) {
    TStringList List;
    List.SetDelimiter(';');
    List.SetQuoteChar('"');
    // Has to match CaptionListText. Without strict delimiting a blank outside quotes also parts
    // items, so the unquoted text "a b" would read as two captions.
    List.SetStrictDelimiter(false);
    List.SetDelimitedText(Text);
    std::vector<std::string> Items;
    Items.reserve(static_cast<size_t>(List.Count()));
    for (int I = 0; I < List.Count(); ++I)
        Items.push_back(List[I]);
    return Items;
}

// Drops the first three letters: tabIBR gives IBR_CAPTION. A name of three letters or fewer leaves
// just _CAPTION.
std::string CaptionElementName(const std::string& TabName) {
    return UpperCase(TabName.size() > 3 ? TabName.substr(3) : std::string()) + "_CAPTION";
}

// Row and column count from zero here, so the first edit of tabIBR is tabIBR_0_0. Building,
// reading, writing and checking the captions all rely on this one pattern.
std::string CaptionEditName(const std::string& TabName, int Row, int Column) {
    return TabName + "_" + IntToStr(Row) + "_" + IntToStr(Column);
}

// Rows and columns count from one: tabParts, 2, 1 and TCheckBox give
// tabParts_ROW2_COL1_TCHECKBOX_. The names are also saved in the record as CONTROL_NAME, so with
// another pattern ReadPartsXML would find no control for the rows of funds already stored.
std::string PartControlName(const std::string& Container, int Row, int Column,
                            const std::string& ClassName) {
    return Container + "_ROW" + IntToStr(Row) + "_COL" + IntToStr(Column) + "_" +
           UpperCase(ClassName) + "_";
}

// Takes the first run of digits after an underscore and Letters: tabParts_3_ROW12_COL1_TLABEL_
// with ROW gives 12. Other characters before the digits are passed over. Without the marker or
// without digits the result is empty, and by that WritePartsXML knows a control to leave out.
std::string ControlNumber(const std::string& ControlName, const std::string& Letters) {
    const size_t At = ControlName.find("_" + Letters);
    if (At == std::string::npos)
        return std::string();
    std::string Digits;
    for (size_t I = At + 1 + Letters.size(); I < ControlName.size(); ++I) {
        const char C = ControlName[I];
        if (C >= '0' && C <= '9')
            Digits += C;
        else if (!Digits.empty())
            break;
    }
    return Digits;
}

} // namespace ZCFundDocument_Form

// ---- TTabSheetEffect ----

void TTabSheetEffect::SetEffect(TTabSheet* Page, bool Enabled) {
    // The plain caption is taken only on the step from off to on. Taken again while the effect is
    // on, it would be the upper-case text, and switching off could not bring the original back.
    if (!FEnabled && Enabled)
        FCaption = Page->Caption();
    FTabSheet = Page;
    FEnabled = Enabled;
    Page->SetCaption(Enabled ? AnsiUpperCase(FCaption) : FCaption);
}

// ---- TfrmZCFundDocument: building ----

TfrmZCFundDocument::TfrmZCFundDocument(TComponent* AOwner) : TStdSimpleDocDBForm(AOwner) {
    SetName("frmZCFundDocument");
    cds_Doc_CAPTION = AddDocField(ftString, "CAPTION", 100, true, "Наименование");
    cds_Doc_DESCRIPTION = AddDocField(ftString, "DESCRIPTION", 255, false, "Описание");
    cds_Doc_ID = AddDocField(ftLargeint, "ID");
    cds_Doc_VERSION = AddDocField(ftLargeint, "VERSION");
    cds_Doc_IS_IBR = AddDocField(ftLargeint, "IS_IBR", 0, false, "ИБР");
    cds_Doc_IS_INP = AddDocField(ftLargeint, "IS_INP", 0, false, "ИНП");
    cds_Doc_IS_RATE = AddDocField(ftLargeint, "IS_RATE", 0, false, "Коэффициенты");
    cds_Doc_IS_VAL = AddDocField(ftLargeint, "IS_VAL", 0, false, "Расчетные показатели");
    cds_Doc_IS_NORMS = AddDocField(ftLargeint, "IS_NORMS", 0, false, "Дополнительные нормативы");
    AddDocField(ftLargeint, "BUDGET_ID");
    // The layout comes first, because BuildNormsFields attaches its data set to frNorms, which is
    // made along with the pages.
    BuildLayout();
    BuildNormsFields();
}

TTabSheet* TfrmZCFundDocument::NewPage(TPageControl* Pages, const std::string& Name,
                                       const std::string& Caption) {
    // The page gets its size at once from the page control, less the borders and the tab strip,
    // because its children are placed by its Width and Height while the form is still being built.
    return TFormBuilder(this, Pages).Add<TTabSheet>(
        {.Name = Name, .Caption = Caption, .At = {4, 24, Pages->Width() - 8, Pages->Height() - 28},
         .Anchors = AnchorsAll});
}

void TfrmZCFundDocument::BuildLayout() {
    SetCaption("Фонд");
    Constraints()->SetMinWidth(740);
    Constraints()->SetMinHeight(627);
    SetBounds(Left(), Top(), 740, 627);
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    const TNotifyEvent TabFlag = [this](TObject* Sender) { UpdatePage(Sender); };
    // Three boxes share this handler, which reads only chkNoBudgProvision; a click on either of
    // the others sets the same state again.
    const TNotifyEvent ProvisionFlag = [this](TObject* Sender) { chkNoBudgProvisionClick(Sender); };
    const TAnchors Bottom{akLeft, akBottom};

    TFormBuilder B(this, this, ds_Doc);
    B.LabelsAbove(100).Flags(FFlags).Rows({
        {.Control = edt_Caption, .Name = "edt_Caption", .Field = "CAPTION", .At = {8, 24, 724},
         .Label = lblCaption, .LabelName = "lblCaption", .Anchors = AnchorsLTR},
        {.Control = edtDescription, .Name = "edtDescription", .Field = "DESCRIPTION",
         .At = {8, 68, 724}, .Label = lblDescription, .Anchors = AnchorsLTR},
        {.Control = chkIBR, .Name = "chkIBR", .Caption = "ИБР", .At = {8, 100, 230},
         .Attribute = "IS_IBR", .OnClick = TabFlag},
        {.Control = chkINP, .Name = "chkINP", .Caption = "ИНП", .At = {8, 120, 230},
         .Attribute = "IS_INP", .OnClick = TabFlag},
        {.Control = chkRate, .Name = "chkRate", .Caption = "Коэффициенты", .At = {248, 100, 230},
         .Attribute = "IS_RATE", .OnClick = TabFlag},
        {.Control = chkVal, .Name = "chkVal", .Caption = "Показатели", .At = {248, 120, 230},
         .Attribute = "IS_VAL", .OnClick = TabFlag},
        {.Control = chkParts, .Name = "chkParts", .Caption = "Части фонда", .At = {488, 100, 230},
         .Attribute = "IS_PARTS", .OnClick = TabFlag},
        {.Control = chkNorms, .Name = "chkNorms", .Caption = "Дополнительные нормативы",
         .At = {488, 120, 230}, .Attribute = "IS_NORMS", .OnClick = TabFlag},
        {.Control = pg, .Name = "pg", .At = {8, 144, 724, 384}, .Anchors = AnchorsAll},
    });
    // Must follow the rows above, which create pg: the pages are put on it and take their size
    // from it.
    BuildPages();
    B.Rows({
        {.Control = chkNoBudgProvision, .Name = "chkNoBudgProvision",
         .Caption = "Без расчета бюджетной обеспеченности", .At = {8, 536, 350}, .Anchors = Bottom,
         .Attribute = "NO_BUDGPROVISION", .OnClick = ProvisionFlag},
        {.Control = chkInvestmentFinancing, .Name = "chkInvestmentFinancing",
         .Caption = "На финансирование объектов", .At = {368, 536, 350}, .Anchors = Bottom,
         .Attribute = "INVESTMENT_FINANCING", .OnClick = ProvisionFlag},
        {.Control = chkAccessoryMunicipal, .Name = "chkAccessoryMunicipal",
         .Caption = "Принадлежность к муниципальному району", .At = {8, 556, 350},
         .Anchors = Bottom, .Attribute = "ACCESSORY_MUNICIPAL", .OnClick = ProvisionFlag},
        {.Control = chkCalcTotal, .Name = "chkCalcTotal",
         .Caption = "Подводить итоги по муниципальному району", .At = {368, 556, 350},
         .Anchors = Bottom, .Attribute = "IS_CALC_TOTAL"},
    });
}

// The tabs of the fund and what each holds; the caption tabs get their
// edits, and the parts table its rows, once the stage mode is known.
void TfrmZCFundDocument::BuildPages() {
    tabIBR = NewPage(pg, "tabIBR", "ИБР");
    tabINP = NewPage(pg, "tabINP", "ИНП");
    tabRate = NewPage(pg, "tabRate", "Коэффициенты");
    tabVal = NewPage(pg, "tabVal", "Расчетные показатели");
    tabParts = NewPage(pg, "tabParts", "Части фонда");
    tabNorms = NewPage(pg, "tabNorms", "Дополнительные нормативы");
    for (const auto& [Tab, Box] : {std::pair{tabIBR, &sb_tabIBR}, std::pair{tabINP, &sb_tabINP},
                                   std::pair{tabRate, &sb_tabRate}, std::pair{tabVal, &sb_tabVal}})
        *Box = TFormBuilder(this, Tab).Add<TScrollBox>(
            {.Name = "sb_" + Tab->Name(), .At = {0, 0, Tab->Width(), Tab->Height()}, .Align = alClient});

    TFormBuilder Parts(this, tabParts);
    const int W = tabParts->Width();
    const int H = tabParts->Height();
    // Of the height H the lower pages take 200 and the splitter 3, which leaves H - 203 for the
    // table: a page 356 high gives it 153.
    Parts.Rows({
        {.Control = pnlPartsTop, .Name = "pnlPartsTop", .At = {0, 0, W, H - 203}, .Align = alClient},
        {.Control = pgParts, .Name = "pgParts", .At = {0, H - 200, W, 200}, .Align = alBottom},
        {.Control = splPartsHorizontal, .Name = "splPartsHorizontal", .Align = alBottom},
    });
    splPartsHorizontal->SetBounds(0, pgParts->Top() - 1, W, 3);
    // The two headings are placed back from the right edge in steps of one check column, as
    // BuildPartRows does with the boxes that belong under them.
    const int Right = pnlPartsTop->Width() - 4;
    Parts.On(pnlPartsTop).Rows({
        {.Control = tabParts_lblCheck1, .Name = "tabParts_lblCheck1",
         .At = {Right - 2 * CheckColumnWidth, 4, CheckColumnWidth, 26}, .Anchors = {akTop, akRight},
         .WordWrap = true, .Alignment = taCenter},
        {.Control = tabParts_lblCheck2, .Name = "tabParts_lblCheck2",
         .Caption = "Замена доп. нормативами",
         .At = {Right - CheckColumnWidth, 4, CheckColumnWidth, 26}, .Anchors = {akTop, akRight},
         .WordWrap = true, .Alignment = taCenter},
    });
    Parts.On(tabNorms).Rows({{.Control = frNorms, .Name = "frNorms",
                              .At = {0, 0, tabNorms->Width(), tabNorms->Height()}, .Align = alClient}});
}

void TfrmZCFundDocument::BuildNormsFields() {
    ndsNorms = NewComponent<TNDataStore>(this);
    ndsNorms->SetName("ndsNorms");
    cdsNorms = NewComponent<TNDataSet>(this);
    cdsNorms->SetName("cdsNorms");
    cdsNorms->SetDataStore(ndsNorms);
    // The store holds what the list shows and the line numbers the workstation refers to.
    Dbutils::AddFields(
        cdsNorms,
        {{&cdsNormsBUDGET_ID, "BUDGET_ID", ftLargeint},
         {&cdsNormsCAPTION, "CAPTION", ftString, 255, "Наименование КВД", true},
         {&cdsNormsKADMD_CODE, "KADMD_CODE", ftString, 15, "Гл. администратор"},
         {&cdsNormsKESD_CODE, "KESD_CODE", ftString, 15, "КОСГУ"},
         {&cdsNormsKD_CODE, "KD_CODE", ftString, 100, "КВД", true},
         {&cdsNormsCHECK_OUTBUDG, "CHECK_OUTBUDG", ftLargeint, 0, "Бюджет внебюджетного фонда"},
         {&cdsNormsCHECK_SUBJECT, "CHECK_SUBJECT", ftLargeint, 0, "Бюджет субъекта РФ"},
         {&cdsNormsCHECK_CITY, "CHECK_CITY", ftLargeint, 0, "Бюджет городского округа"},
         {&cdsNormsCHECK_MUNICIPAL, "CHECK_MUNICIPAL", ftLargeint, 0, "Бюджет муниципального района"},
         {&cdsNormsCHECK_COLONY, "CHECK_COLONY", ftLargeint, 0, "Бюджет поселения"},
         {&cdsNormsLINE_NUMBER, "LINE_NUMBER", ftLargeint}},
        ndsNorms);
    ndsNorms->AddHeadFieldDef("RECORD_COUNT", ftLargeint);
    // The code is index and key at once, so a second row with the same KD_CODE ends in
    // NormsIndexViolation.
    ndsNorms->IndexDefs().Add("KD_CODE", "KD_CODE", true, true);
    ndsNorms->SetKeyFields("KD_CODE");
    ndsNorms->SetIndexFields("KD_CODE");
    ndsNorms->OnIndexViolation = [this](TNDataStore* Sender, TNIndexDef* IndexDef) {
        NormsIndexViolation(Sender, IndexDef);
    };
    cdsNorms->SetIndexFields("KD_CODE");

    // The handlers set on these fields change only the text shown; the stored codes and marks stay
    // raw, and those are what is compared and written to the record.
    for (TField* Field : {cdsNormsKD_CODE, cdsNormsKADMD_CODE, cdsNormsKESD_CODE})
        Field->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
            NormsCodeGetText(Sender, Text, DisplayText);
        };
    for (TField* Field : {cdsNormsCHECK_OUTBUDG, cdsNormsCHECK_SUBJECT, cdsNormsCHECK_CITY,
                          cdsNormsCHECK_MUNICIPAL, cdsNormsCHECK_COLONY})
        Field->OnGetText = [this](TField* Sender, std::string& Text, bool DisplayText) {
            NormsCheckGetText(Sender, Text, DisplayText);
        };
    // The store is activated before the data set over it is opened. Both then stay open, and
    // XMLToForm later puts the record's rows into the store.
    ndsNorms->SetActive(true);
    cdsNorms->Open();

    frNorms->SetDataSet(cdsNorms);
    TNDBGrid* Grid = frNorms->Grid;
    Grid->SetMainIndex("KD_CODE");
    Dbutils::AddColumns(Grid, {{"CAPTION", "Наименование КВД", 150},
                               {"KD_CODE", "КВД", 90},
                               {"KADMD_CODE", "Гл. администратор", 133},
                               {"KESD_CODE", "КОСГУ", 83},
                               {"CHECK_OUTBUDG", "Бюджет внебюджетного фонда", 64, false},
                               {"CHECK_SUBJECT", "Бюджет субъекта РФ", 64, false},
                               {"CHECK_CITY", "Бюджет городского округа", 64, false},
                               {"CHECK_MUNICIPAL", "Бюджет муниципального района", 64, false},
                               {"CHECK_COLONY", "Бюджет поселения", 64, false}});
}

void TfrmZCFundDocument::FormCreate(TObject* Sender) {
    TStdSimpleDocDBForm::FormCreate(Sender);
    // Has to be known before any row is built: NewPartPage and PartNameChange run during the
    // building and choose their wording by it.
    FDistributionOnStage = SysDM().GetSysParamValue("zelcor.distribution_on_stage", false) == "1";
    SetNewCaption("Новый фонд");
    for (TTabSheet* Tab : {tabIBR, tabINP, tabRate, tabVal})
        BuildCaptionTab(Tab, CaptionColumns, CaptionRows, 512);

    // The rows of the table are parts and their sub-rows stages, or the other way round.
    const std::string RowsCaption = FDistributionOnStage ? "Этапы распределения" : "Части фонда";
    const std::string SubRowsCaption = FDistributionOnStage ? "Части фонда" : "Этапы распределения";
    // This one call builds both levels, as each row of the upper table also makes its own page
    // below. The first check column shows or hides that page; the second has no handler, and its
    // value is just saved and read back.
    BuildPartRows(tabParts, pnlPartsTop, PartCount, 50,
                  {SubRowsCaption, "Замена дополнительными нормативами"},
                  {&TfrmZCFundDocument::PartPageCheckClick, nullptr}, true,
                  tabParts_lblCheck1->Top() + tabParts_lblCheck1->Height() + 4, false);
    chkParts->SetCaption(RowsCaption);
    tabParts->SetCaption(RowsCaption);
    tabParts_lblCheck1->SetCaption(SubRowsCaption);
}

void TfrmZCFundDocument::FormResize(TObject*) {}

void TfrmZCFundDocument::BuildCaptionTab(TTabSheet* Tab, int Columns, int Rows, int MaxLength) {
    auto* Box = dynamic_cast<TScrollBox*>(FindComponent("sb_" + Tab->Name()));
    if (Box == nullptr)
        return;
    // Two columns fill the visible width; the others are reached by scrolling.
    const int W = (Box->Width() - 8 - 4) / 2;
    // Numbers the edits from 1 down each column: with 10 rows, row 2 of column 1 gets 13. The
    // number is kept as the edit's tag, and ClearedCaptionsCheck names the column to the server by
    // it.
    int N = 0;
    for (int C = 0; C < Columns; ++C) {
        if (Tab->Name() == "tabINP") {
            auto* Heading = NewControl<TLabel>(this);
            Heading->SetName("lbl_" + Tab->Name() + "_" + IntToStr(C));
            Heading->SetParent(Box);
            Heading->SetAutoSize(false);
            Heading->SetBounds((W + 4) * C + 4, 2, W, 13);
            Heading->SetCaption(C == 0 ? "Индекс налогового потенциала" : "Налоговый потенциал");
        }
        for (int R = 0; R < Rows; ++R) {
            ++N;
            auto* Edit = NewControl<TTzMaskEdit>(this);
            Edit->SetName(CaptionEditName(Tab->Name(), R, C));
            Edit->SetParent(Box);
            Edit->SetBounds((W + 4) * C + 4, (Edit->Height() + 4) * R + 16, W, Edit->Height());
            Edit->SetText("");
            Edit->SetMaxLength(MaxLength);
            Edit->SetTag(N);
            Edit->OnExit = [this](TObject* Sender) { TzMaskEditExit(Sender); };
        }
    }
}

void TfrmZCFundDocument::TzMaskEditExit(TObject* Sender) {
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Sender))
        Edit->SetSelLength(0);
}

// Notes the handler as well as installing it, since the closure in OnClick cannot be compared
// later; ClickHandlerOf then tells by the handler what role a box plays. A box enters FPartBoxes
// once, with its first handler, and a further call only replaces the handler.
void TfrmZCFundDocument::SetClickHandler(TCheckBox* Box, TPartClickHandler Handler) {
    if (FClickHandlers.emplace(Box, Handler).second)
        FPartBoxes.push_back(Box);
    else
        FClickHandlers[Box] = Handler;
    Box->OnClick = [this, Handler](TObject* Sender) { (this->*Handler)(Sender); };
}

// Null for a box that was given no handler, such as those in the second check column of the upper
// table.
TfrmZCFundDocument::TPartClickHandler TfrmZCFundDocument::ClickHandlerOf(const TControl* Box) const {
    auto It = FClickHandlers.find(Box);
    return It == FClickHandlers.end() ? nullptr : It->second;
}

// Part page R: its headings and its rows of stages (or parts) with their
// shares and the total-provision option.
TTabSheet* TfrmZCFundDocument::NewPartPage(int R) {
    TTabSheet* Page = NewPage(pgParts, "tabParts_" + IntToStr(R), "");
    // The headings are named as labels of rows 1 to 3. Their names thus hold a row and a column,
    // so WritePartsXML writes them too, without a value, and ReadPartsXML finds them but has
    // nothing to set.
    const auto Name = [Page](int Row) { return PartControlName(Page->Name(), Row, 1, "TLabel"); };
    const int Right = Page->Width() - CheckColumnWidth - 4;
    TLabel* Total = nullptr;
    TFormBuilder(this, Page).Rows({
        {.Control = TControlSlot::Of<TLabel>(), .Name = Name(1), .Caption = "Название",
         .At = {4, 4}, .Anchors = AnchorsLTR},
        {.Control = TControlSlot::Of<TLabel>(), .Name = Name(2),
         .Caption = std::string("% от суммы ") +
                    (FDistributionOnStage ? "этапа распределения" : "части фонда"),
         .At = {Right - 150, 4, 150, 33}, .Anchors = {akTop, akRight}, .WordWrap = true},
        {.Control = Total, .Name = Name(3), .Caption = "Итоговая бюдж. обеспеченность",
         .At = {Right, 4, CheckColumnWidth, 33}, .Anchors = {akTop, akRight}, .WordWrap = true,
         .Alignment = taCenter},
    });
    // The rows begin 4 pixels below the heading: with a top of 4 and a height of 33 that is 41. No
    // further pages are asked for here, which ends the mutual calls between BuildPartRows and
    // NewPartPage.
    BuildPartRows(Page, Page, PartCount, 100, {"Итоговая бюджетная обеспеченность"},
                  {&TfrmZCFundDocument::TotalProvisionClick}, false,
                  Total->Top() + Total->Height() + 4, true);
    return Page;
}

// Builds the rows of the upper table as well as those of each page under it. Tab gives the
// controls their names and Parent holds them; the two differ for the upper table, whose names
// start with tabParts while its controls sit on pnlPartsTop. Each check caption makes one box per
// row.
void TfrmZCFundDocument::BuildPartRows(TWinControl* Tab, TWinControl* Parent, int RowCount,
                                       int NameMaxLength,
                                       const std::vector<std::string>& CheckCaptions,
                                       const std::vector<TPartClickHandler>& CheckHandlers,
                                       bool MakePages, int TopOffset, bool PercentColumn) {
    const int K = static_cast<int>(CheckCaptions.size());
    const int P = PercentColumn ? PercentColumnWidth : 0;
    for (int R = 1; R <= RowCount; ++R) {
        auto* NameEdit = NewControl<TTzMaskEdit>(this);
        NameEdit->SetName(PartControlName(Tab->Name(), R, 1, NameEdit->ClassName()));
        NameEdit->SetParent(Parent);
        NameEdit->SetBounds(4, (R - 1) * (NameEdit->Height() + 4) + TopOffset,
                            Parent->Width() - K * CheckColumnWidth - 4 - P, NameEdit->Height());
        NameEdit->SetAnchors({akLeft, akTop, akRight});
        NameEdit->SetMaxLength(NameMaxLength);
        NameEdit->SetText("");

        if (MakePages) {
            // The page is made and tied to the edit before the handler is set and run, because
            // PartNameChange finds its page through the edit's tag. That first run gives the page
            // its caption for a part without a name.
            TTabSheet* Page = NewPartPage(R);
            NameEdit->SetTagObject(Page);
            NameEdit->OnChange = [this](TObject* Sender) { PartNameChange(Sender); };
            PartNameChange(NameEdit);
        }

        if (PercentColumn) {
            auto* Share = NewControl<TTzNumEdit>(this);
            Share->SetName(PartControlName(Tab->Name(), R, 1, Share->ClassName()));
            Share->SetParent(Parent);
            // Stands 45 pixels to the right of the name and is 50 wide, within the 170 pixels the
            // name edit gave up for this column.
            Share->SetBounds(NameEdit->Left() + NameEdit->Width() + 20 + 50 / 2, NameEdit->Top(), 50,
                             Share->Height());
            Share->SetMaxValue(Currency(100));
            Share->SetAnchors({akTop, akRight});
        }

        for (int Col = 1; Col <= K; ++Col) {
            auto* Box = NewControl<TCheckBox>(this);
            Box->SetName(PartControlName(Tab->Name(), R, Col, Box->ClassName()));
            Box->SetParent(Parent);
            // With two check columns, no percent column and a parent 716 wide, the name edit runs
            // from 4 to 490 and the boxes stand at 546 and 659, about the middle of their columns.
            Box->SetBounds(P + NameEdit->Left() + NameEdit->Width() + (Col - 1) * CheckColumnWidth + 56,
                           0, 20, Box->Height());
            Box->SetTop(NameEdit->Top() + (NameEdit->Height() - Box->Height()) / 2);
            Box->SetCaption(" ");
            Box->SetHint(CheckCaptions[static_cast<size_t>(Col - 1)]);
            Box->SetShowHint(true);
            Box->SetAnchors({akTop, akRight});
            // Hands on the page held by the name edit, so that PartPageCheckClick reaches the same
            // page. In the rows of the pages themselves the name edit has no page to hand on.
            Box->SetTag(NameEdit->Tag());
            if (static_cast<int>(CheckHandlers.size()) >= Col) {
                // The list of handlers may be shorter than the captions or hold null; such a box
                // stays without a handler. A given handler is run once right away, so that the
                // page's visibility or caption agrees with the box from the start.
                if (TPartClickHandler Handler = CheckHandlers[static_cast<size_t>(Col - 1)]) {
                    SetClickHandler(Box, Handler);
                    (this->*Handler)(Box);
                }
            }
            // In the upper table each later row takes the left edge of the first row's box in that
            // column, so the boxes stay in line even where the computed position would differ.
            if (MakePages && R > 1)
                if (auto* First = dynamic_cast<TControl*>(
                        FindComponent(PartControlName(Tab->Name(), 1, Col, Box->ClassName()))))
                    Box->SetLeft(First->Left());
        }
    }
}

// ---- Part pages and their effects ----

TTabSheet* TfrmZCFundDocument::TaggedPage(const TComponent* Control) const {
    // A tag holds a page only for the table's controls; compare, never cast blindly.
    for (int I = 0; I < pgParts->PageCount(); ++I)
        if (reinterpret_cast<intptr_t>(pgParts->Pages(I)) == Control->Tag())
            return pgParts->Pages(I);
    return nullptr;
}

// Each page has one effect object, owned by the form and found by the page it serves. It is made
// on first use when Create is set; otherwise null means the page has had none so far.
TTabSheetEffect* TfrmZCFundDocument::FindEffect(TTabSheet* Page, bool Create) {
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Effect = dynamic_cast<TTabSheetEffect*>(Components(I));
            Effect != nullptr && Effect->TabSheet() == Page)
            return Effect;
    return Create ? NewComponent<TTabSheetEffect>(this, Page) : nullptr;
}

void TfrmZCFundDocument::SwitchEffect(TTabSheet* Page, bool Enabled) {
    FindEffect(Page, true)->SetEffect(Page, Enabled);
}

void TfrmZCFundDocument::PartNameChange(TObject* Sender) {
    auto* Edit = dynamic_cast<TCustomEdit*>(Sender);
    TTabSheet* Page = Edit != nullptr ? TaggedPage(Edit) : nullptr;
    if (Page == nullptr)
        return;
    const std::string Name = Trim(Edit->Text());
    const std::string Caption = std::string(FDistributionOnStage ? "Части фонда" : "Этапы распределения") +
                                (Name.empty() ? std::string(NotNamed) : " - " + Name);
    // The new caption goes both to the page and to its effect, and the effect is then applied
    // again in its present state. While it is on, the new name appears in capitals at once and the
    // plain text is kept for switching it off.
    Page->SetCaption(Caption);
    TTabSheetEffect* Effect = FindEffect(Page, true);
    Effect->SetCaption(Caption);
    Effect->SetEffect(Page, Effect->Enabled());
}

void TfrmZCFundDocument::PartPageCheckClick(TObject* Sender) {
    auto* Box = dynamic_cast<TCheckBox*>(Sender);
    TTabSheet* Page = Box != nullptr ? TaggedPage(Box) : nullptr;
    if (Page == nullptr)
        return;
    Page->SetTabVisible(Box->Checked());
    if (!Page->TabVisible()) {
        // A hidden page forgets its names and its choice; the shares stay.
        for (int I = 0; I < Page->ControlCount(); ++I) {
            TControl* Control = Page->Controls(I);
            if (auto* Check = dynamic_cast<TCheckBox*>(Control);
                Check != nullptr && ClickHandlerOf(Check) == &TfrmZCFundDocument::TotalProvisionClick)
                Check->SetChecked(false);
            else if (auto* Name = dynamic_cast<TTzMaskEdit*>(Control))
                Name->SetText("");
        }
    } else {
        // Works out the emphasis of the shown page from its own boxes; the handler accepts a page
        // as well as a box.
        TotalProvisionClick(Page);
    }
    // The lower page control and the splitter disappear with the last visible page and come back
    // with the first one.
    bool AnyShown = false;
    for (int I = 0; I < pgParts->PageCount(); ++I)
        AnyShown = AnyShown || pgParts->Pages(I)->TabVisible();
    pgParts->SetVisible(AnyShown);
    splPartsHorizontal->SetVisible(AnyShown);
    // Both controls are aligned to the bottom, where their tops decide the order, so the splitter
    // is moved above the pages again after it reappears.
    if (AnyShown)
        splPartsHorizontal->SetTop(pgParts->Top() - 1);
}

// Accepts a box on a page or the page itself, and writes the page's caption in capitals while one
// of its total-provision boxes is checked. It does not uncheck boxes elsewhere: that a single
// option may be chosen over all pages is enforced by CheckPartsRules on saving.
void TfrmZCFundDocument::TotalProvisionClick(TObject* Sender) {
    TTabSheet* Page = nullptr;
    TCheckBox* Box = nullptr;
    if (auto* Check = dynamic_cast<TCheckBox*>(Sender)) {
        Box = Check;
        Page = dynamic_cast<TTabSheet*>(Check->Parent());
    } else if ((Page = dynamic_cast<TTabSheet*>(Sender)) != nullptr) {
        for (int I = 0; I < Page->ControlCount() && Box == nullptr; ++I)
            if (auto* Check = dynamic_cast<TCheckBox*>(Page->Controls(I));
                Check != nullptr && ClickHandlerOf(Check) == &TfrmZCFundDocument::TotalProvisionClick)
                Box = Check;
    }
    if (Page == nullptr || Box == nullptr)
        return;
    const TPartClickHandler Handler = ClickHandlerOf(Box);
    bool AnyChecked = false;
    for (int I = 0; I < Page->ControlCount(); ++I)
        if (auto* Check = dynamic_cast<TCheckBox*>(Page->Controls(I));
            Check != nullptr && ClickHandlerOf(Check) == Handler && Check->Checked())
            AnyChecked = true;
    SwitchEffect(Page, AnyChecked);
}

// Closes the page boxes and the total-provision boxes while the option is on. Their checked state
// is not touched, so it is there again when they are enabled. Boxes of the second check column
// have no handler and are not in FPartBoxes, so they stay open to input.
void TfrmZCFundDocument::chkNoBudgProvisionClick(TObject*) {
    const bool Enable = !chkNoBudgProvision->Checked();
    for (TCheckBox* Box : FPartBoxes) {
        const TPartClickHandler Handler = ClickHandlerOf(Box);
        if (Handler == &TfrmZCFundDocument::TotalProvisionClick ||
            Handler == &TfrmZCFundDocument::PartPageCheckClick)
            Box->SetEnabled(Enable);
    }
}

void TfrmZCFundDocument::UpdatePage(TObject*) {
    // The active page is dropped first and a visible one selected at the end, so that the control
    // does not stay on a tab that is being hidden.
    pg->SetActivePage(nullptr);
    tabVal->SetTabVisible(chkVal->Checked());
    tabRate->SetTabVisible(chkRate->Checked());
    tabINP->SetTabVisible(chkINP->Checked());
    tabIBR->SetTabVisible(chkIBR->Checked());
    tabParts->SetTabVisible(chkParts->Checked());
    tabNorms->SetTabVisible(chkNorms->Checked());
    pg->SelectNextPage(true, true);
}

// ---- The record ----

void TfrmZCFundDocument::Init(const std::string& AProcessorName, IClientObject* AObj,
                              const std::string& AParams) {
    TStdSimpleDocDBForm::Init(AProcessorName, AObj, AParams);
    frNorms->Init("ZC_FUND_LINE1", GetObj(), "", false, lskChildDocument, "ID", "", "VERSION", false,
                  nullptr, true);
    // The two row hooks ask the server about a normative before it is changed or deleted, as its
    // line number may be in use in the workstation.
    frNorms->OnBeforeUpdateRow = [this](TObject* Sender, const XmlElement& Row, int64_t RowID,
                                        bool& Allow) { NormsBeforeUpdateRow(Sender, Row, RowID, Allow); };
    frNorms->OnBeforeDeleteRow = [this](TObject* Sender, const XmlElement& Row, int64_t RowID,
                                        bool& Allow) { NormsBeforeDeleteRow(Sender, Row, RowID, Allow); };
    frNorms->NewAction->OnUpdate = [this](TObject* Sender) { NormsNewActionUpdate(Sender); };
}

void TfrmZCFundDocument::Load(int64_t AID, int64_t AVersion, int64_t& LoadedVersion) {
    TStdSimpleDocDBForm::Load(AID, AVersion, LoadedVersion);
    // A copy is new yet has its record: only a record without identifier is closed to input.
    if (cds_Doc_ID->AsLargeInt() == 0)
        DisableInput();
}

void TfrmZCFundDocument::SetDefaultValues() {
    TStdSimpleDocDBForm::SetDefaultValues();
    // Setting these boxes also runs their click handler, UpdatePage, so the two tabs appear with
    // the flags.
    chkVal->SetChecked(true);
    chkRate->SetChecked(true);
}

void TfrmZCFundDocument::GetFormParams(TStrings& Params) {
    TStdSimpleDocDBForm::GetFormParams(Params);
    // Keeps the position of the splitter with the form's other parameters; SetFormParams puts it
    // back.
    Params.SetValues("pgParts.Height", IntToStr(pgParts->Height()));
}

void TfrmZCFundDocument::SetFormParams(const TStrings& Params) {
    TStdSimpleDocDBForm::SetFormParams(Params);
    // A missing or unreadable height leaves the one from the layout in place.
    int32_t Height = 0;
    if (TryStrToInt(Params.Values("pgParts.Height"), Height))
        pgParts->SetHeight(Height);
}

void TfrmZCFundDocument::XMLToForm(const XmlElement& Element) {
    TStdSimpleDocDBForm::XMLToForm(Element);
    const std::string Name = edt_Caption->Text();
    SetCaption(Name.empty() ? "Новый фонд" : "Редактирование фонда \"" + Name + "\"");

    // The flags come first and UpdatePage is then called outright, because a box whose value does
    // not change runs no handler and the tabs must agree with the flags in that case too.
    FFlags.ReadFrom(Element);
    UpdatePage(this);

    for (TTabSheet* Tab : {tabIBR, tabINP, tabRate, tabVal})
        ReadTabCaptions(Element, Tab, CaptionColumns, CaptionRows);
    ReadPartsXML(Element);
    ndsNorms->PutXMLData(Element.FirstElementByTagName("ZC_FUND_LINE1"));
}

void TfrmZCFundDocument::FormToXML(const XmlElement& Element) {
    TStdSimpleDocDBForm::FormToXML(Element);
    // A copy still carries the identifier of the fund it was read from; sent unchanged, it would
    // name that fund and not a new one.
    if (GetIsNew())
        Element.SetAttribute("ID", "");
    // Written after the base class, so the current budget replaces whatever BUDGET_ID the record
    // had.
    Element.SetAttribute("BUDGET_ID", IntToStr(SysDM().BudgetID()));

    FFlags.WriteTo(Element);

    for (TTabSheet* Tab : {tabIBR, tabINP, tabRate, tabVal})
        WriteTabCaptions(Element, Tab, CaptionColumns, CaptionRows);
    WritePartsXML(Element);
    XmlElement Norms = Element.AppendElement("ZC_FUND_LINE1");
    // Ends an edit still open in the list, so that the store holds the row before it is written
    // out.
    if (cdsNorms->Active())
        cdsNorms->CheckBrowseMode();
    ndsNorms->GetXMLData(Norms, "ZC_FUND_LINE1");
}

void TfrmZCFundDocument::ReadTabCaptions(const XmlElement& Element, TTabSheet* Tab, int Columns,
                                         int Rows) {
    std::vector<std::string> Items;
    const XmlElement Captions = Element.FirstElementByTagName(CaptionElementName(Tab->Name()));
    // A caption holding "]]>" is written as several CDATA sections: the list is their whole text.
    if (const XmlNode List = Captions.FirstChild(); List && List.NodeType() == XmlNodeType::CData)
        Items = ParseCaptionList(Captions.Text());
    // The list runs down the columns: with 10 rows, row 2 of column 1 is item 12, counted from
    // zero. Edits beyond the end of the list are blanked, so that captions of a record read
    // earlier do not remain.
    for (int C = 0; C < Columns; ++C)
        for (int R = 0; R < Rows; ++R) {
            auto* Edit = dynamic_cast<TCustomEdit*>(FindComponent(CaptionEditName(Tab->Name(), R, C)));
            if (Edit == nullptr)
                continue;
            const size_t Index = static_cast<size_t>(C * Rows + R);
            Edit->SetText(Index < Items.size() ? Items[Index] : std::string());
        }
}

void TfrmZCFundDocument::WriteTabCaptions(const XmlElement& Element, TTabSheet* Tab, int Columns,
                                          int Rows) {
    std::vector<std::string> Captions;
    for (int C = 0; C < Columns; ++C)
        for (int R = 0; R < Rows; ++R) {
            // A missing edit still adds an empty caption; left out, it would shift each later
            // caption to the wrong edit when the list is read back.
            auto* Edit = dynamic_cast<TCustomEdit*>(FindComponent(CaptionEditName(Tab->Name(), R, C)));
            Captions.push_back(Edit != nullptr ? Trim(Edit->Text()) : std::string());
        }
    XmlElement CaptionElement = Element.AppendElement(CaptionElementName(Tab->Name()));
    Xmlutils::AppendCDATA(CaptionElement, CaptionListText(Captions));
}

// Number 0 is the upper table and 1 to PageCount are the pages below it, the numbering saved as
// TAB. Other numbers give null, among them the -1 that ReadPartsXML uses for an unreadable TAB.
TWinControl* TfrmZCFundDocument::PartsContainer(int Tab) const {
    if (Tab == 0)
        return pnlPartsTop;
    if (Tab >= 1 && Tab <= pgParts->PageCount())
        return pgParts->Pages(Tab - 1);
    return nullptr;
}

// Saves one row per control and not one per part: its name, class, value and place. The loop runs
// up to and including PageCount because container 0 is the upper table. The table therefore stands
// before its pages in the record, an order ReadPartsXML depends on.
void TfrmZCFundDocument::WritePartsXML(const XmlElement& Element) {
    XmlElement Container = Element.AppendElement("ZC_FUND_LINE2");
    const XmlDocument Doc = Container.OwnerDocument();
    for (int T = 0; T <= pgParts->PageCount(); ++T) {
        const TWinControl* Parent = PartsContainer(T);
        for (int I = 0; I < Parent->ControlCount(); ++I) {
            const TControl* Control = Parent->Controls(I);
            XmlElement Row = Doc.CreateElement("ZC_FUND_LINE2");
            // A name is saved trimmed, a check box as 1 or 0 and a share as the text of its
            // number; ReadPartsXML tells the three apart by the class of the control it finds and
            // not by the saved class.
            if (auto* Name = dynamic_cast<const TTzMaskEdit*>(Control))
                Row.SetAttribute("CONTROL_VALUE", Trim(Name->Text()));
            else if (auto* Box = dynamic_cast<const TCheckBox*>(Control))
                Row.SetAttribute("CONTROL_VALUE", Utils::BoolTo01Str(Box->Checked()));
            else if (auto* Share = dynamic_cast<const TTzNumEdit*>(Control))
                Row.SetAttribute("CONTROL_VALUE", Share->GetAsString());
            Row.SetAttribute("CONTROL_NAME", Control->Name());
            Row.SetAttribute("CONTROL_CLASSNAME", Control->ClassName());
            Row.SetAttribute("TAB", IntToStr(T));
            const std::string RowNo = ControlNumber(Control->Name(), "ROW");
            const std::string ColNo = ControlNumber(Control->Name(), "COL");
            // Controls without a row and column in their names, such as the headings
            // tabParts_lblCheck1 and tabParts_lblCheck2, are left out here; the element made for
            // them is simply not attached.
            if (RowNo.empty() || ColNo.empty())
                continue;
            Row.SetAttribute("CONTROL_ROW", RowNo);
            Row.SetAttribute("CONTROL_COL", ColNo);
            Container.AppendChild(Row);
        }
    }
}

void TfrmZCFundDocument::ReadPartsXML(const XmlElement& Element) {
    const XmlElement Container = Element.FirstElementByTagName("ZC_FUND_LINE2");
    if (!Container)
        return;
    // The rows are applied in their saved order, upper table first. Clearing a box there empties
    // the names on its page and unchecks the page's option, so the values of the page have to come
    // after it.
    for (XmlNode Node = Container.FirstChild(); Node && Node.IsElement(); Node = Node.NextSibling()) {
        const XmlElement Row = Node.AsElement();
        TWinControl* Parent = PartsContainer(StrToIntDef(Row.GetAttribute("TAB"), -1));
        if (Parent == nullptr)
            continue;
        const std::string Name = Row.GetAttribute("CONTROL_NAME");
        const std::string Value = Row.GetAttribute("CONTROL_VALUE");
        // The matching controls are gathered before a value is set, so that no handler runs while
        // the parent's list of controls is being walked.
        std::vector<TControl*> Targets;
        for (int I = 0; I < Parent->ControlCount(); ++I)
            if (SameText(Parent->Controls(I)->Name(), Name))
                Targets.push_back(Parent->Controls(I));
        // Setting a value runs the control's handlers: pages and captions follow.
        for (TControl* Control : Targets) {
            if (auto* Edit = dynamic_cast<TTzMaskEdit*>(Control))
                Edit->SetText(Value);
            else if (auto* Box = dynamic_cast<TCheckBox*>(Control))
                Box->SetChecked(Value == "1");
            else if (auto* Share = dynamic_cast<TTzNumEdit*>(Control))
                Share->SetAsString(Value);
        }
    }
}

// ---- Checks before saving ----

std::string TfrmZCFundDocument::FundIDText() const {
    return IntToStr(ID());
}

void TfrmZCFundDocument::Validate() {
    // An earlier attempt that ended in an exception may have left removals behind; they would
    // otherwise be sent along with those of this attempt.
    FPendingRemovals.clear();
    TStdSimpleDocDBForm::Validate();
    // A new fund has no identifier yet under which the server could hold values for its columns.
    if (!GetIsNew()) {
        // The number goes to the server as ZC_PARAMVALTYPE_ID. The tab of indicators is checked
        // under two of them, 4 and 5, each with a request and a possible question of its own.
        ClearedCaptionsCheck(tabIBR, 1);
        ClearedCaptionsCheck(tabINP, 2);
        ClearedCaptionsCheck(tabRate, 3);
        ClearedCaptionsCheck(tabVal, 4);
        ClearedCaptionsCheck(tabVal, 5);
    }
    CheckPartsRules();
    if (!CheckFundPartsAmounts())
        throw Exception("Вы пытаетесь удалить часть фонда, для которой в АРМ ФФП имеется не нулевая сумма");
    // A tighter limit than the NormsLimit of the New action, and in force only while the system
    // setting is on. Two rows are already too many.
    if (SysDM().GetSysParamValue("zelcor.armchecks", false) == "1" && ndsNorms->GetRecordCount() > 1)
        throw Exception("При включенной системной настройке \"Специальные контроли АРМ \"Расчет дотаций "
                        "из ФФП\" количество записей на закладке \"Дополнительные нормативы\" не должно "
                        "превышать 1");
    // Every rule passed and every question was answered: now the server may remove.
    SendPendingRemovals();
}

// Applies two rules to the lower pages: exactly one total-provision option over all of them, and
// at least one name on each visible page. Neither applies when the parts tab or the pages are
// hidden, or when the fund is calculated without budget provision.
void TfrmZCFundDocument::CheckPartsRules() {
    if (!tabParts->TabVisible() || !pgParts->Visible() || pgParts->PageCount() == 0 ||
        chkNoBudgProvision->Checked())
        return;
    const std::string W1 = FDistributionOnStage ? "частей фонда" : "этапов распределения";
    const std::string W2 = FDistributionOnStage ? "указанного этапа распределения" : "указанной части фонда";
    const std::string W3 = FDistributionOnStage ? "одну часть фонда" : "один этап распределения";

    int Checked = 0;
    // Hidden pages are walked as well; they add nothing to the count, because PartPageCheckClick
    // unchecks the option when it hides a page.
    for (int P = 0; P < pgParts->PageCount(); ++P) {
        TTabSheet* Page = pgParts->Pages(P);
        for (int I = 0; I < Page->ControlCount(); ++I) {
            auto* Box = dynamic_cast<TCheckBox*>(Page->Controls(I));
            if (Box == nullptr || ClickHandlerOf(Box) != &TfrmZCFundDocument::TotalProvisionClick ||
                !Box->Checked())
                continue;
            // Stops at the second checked box and takes the user to it. The increment comes first,
            // so one checked box leaves the count at 1 and passes.
            if (++Checked == 2) {
                Tzutils::SetFocusAlways(Box);
                throw Exception("Для всех " + W1 + " может быть " +
                                "выбрана только одна опция \"Итоговая бюджетная обеспеченность\"");
            }
        }
    }
    if (Checked == 0)
        throw Exception("Для всех " + W1 + " должна быть " +
                        "выбрана одна опция \"Итоговая бюджетная обеспеченность\"");
    for (int P = 0; P < pgParts->PageCount(); ++P) {
        TTabSheet* Page = pgParts->Pages(P);
        if (!Page->TabVisible())
            continue;
        // One name that is not blank is enough, and the shares are not looked at. When there is
        // none, the page is brought to the front before the message.
        bool Named = false;
        for (int I = 0; I < Page->ControlCount() && !Named; ++I)
            if (auto* Name = dynamic_cast<TTzMaskEdit*>(Page->Controls(I)))
                Named = !Trim(Name->Text()).empty();
        if (!Named) {
            pgParts->SetActivePage(Page);
            throw Exception("Для " + W2 + ", необходимо " + "заполнить хотя бы " + W3);
        }
    }
}

// Asks the server which of the tab's blank captions belong to columns that still have a
// calculation book, and lets the user decide about them. Such edits are marked with question
// marks. A refusal raises and leaves the marks for the user to overwrite; consent blanks them
// again. Nothing is deleted here: the removal is only queued, and SendPendingRemovals carries it
// out once the remaining checks have passed.
void TfrmZCFundDocument::ClearedCaptionsCheck(TTabSheet* Tab, int ParamValType) {
    TStringList Blank;
    std::vector<TCustomEdit*> BlankEdits;
    for (int C = 0; C < CaptionColumns; ++C)
        for (int R = 0; R < CaptionRows; ++R) {
            auto* Edit = dynamic_cast<TCustomEdit*>(FindComponent(CaptionEditName(Tab->Name(), R, C)));
            if (Edit == nullptr || !Trim(Edit->Text()).empty())
                continue;
            // The two lists grow together, so a position in Blank is also the position of its edit
            // in BlankEdits; the search below relies on that.
            Blank.Add(IntToStr(Edit->Tag()));
            BlankEdits.push_back(Edit);
        }
    if (Blank.Count() == 0)
        return;
    const std::string TypeText = IntToStr(ParamValType);
    const XmlElement Answer = FundRequest("check_can_clear_control", {{"ZC_FUND_ID", FundIDText()},
                                                                     {"ZC_PARAMVALTYPE_ID", TypeText},
                                                                     {"CALCPARAMS", Blank.CommaText()}});
    if (!Answer)
        return;
    TStringList Used;
    Used.SetCommaText(Trim(Answer.GetAttribute("USED")));
    std::vector<TCustomEdit*> Marked;
    for (int I = 0; I < Used.Count(); ++I) {
        // With blank columns 2, 5 and 7 and a reply of 5, the position is 1 and the second blank
        // edit is marked. Numbers that were not asked about are passed over.
        const int At = Blank.IndexOf(Used[I]);
        if (At < 0)
            continue;
        pg->SetActivePage(Tab);
        TCustomEdit* Edit = BlankEdits[static_cast<size_t>(At)];
        Edit->SetText("???");
        Marked.push_back(Edit);
    }

    TControlsRemoval Removal;
    Removal.ParamValType = ParamValType;
    // Two lists are kept because the requests differ in reach: the parameter values go for each
    // blank column, the calculation books only for the columns the server named as used.
    Removal.Columns = Blank.CommaText();
    if (!Marked.empty()) {
        const std::string Question =
            "Для полей с вопросительными знаками в справочнике \"" + Tab->Caption() + "\"" +
            " по одной или нескольким версиям существуют " +
            "колонки, для которых задана своя расчетная книга Excel." + "\r\r" +
            "Удалить расчетные книги Excel и все суммы этих колонок во " + "всех версиях?";
        if (Utils::ShowMessage(Question, MB_OKCANCEL) != IDOK)
            throw Exception("В полях с вопросительными знаками необходимо указать текст, определяющий "
                            "заголовок колонки, для которой существует расчетная книга Excel");
        pg->SetActivePage(Tab);
        for (TCustomEdit* Edit : Marked)
            Edit->SetText("");
        Removal.CalcBookColumns = Used.CommaText();
    }
    FPendingRemovals.push_back(std::move(Removal));
}

void TfrmZCFundDocument::SendPendingRemovals() {
    // The queue is taken over and emptied before the first request, so that a failure halfway does
    // not leave removals to be sent a second time.
    const std::vector<TControlsRemoval> Removals = std::move(FPendingRemovals);
    FPendingRemovals.clear();
    for (const TControlsRemoval& Removal : Removals) {
        const std::string TypeText = IntToStr(Removal.ParamValType);
        // The books of a removal go before its values. When no column had a book, only the request
        // for the values is sent.
        if (!Removal.CalcBookColumns.empty()) {
            const XmlElement Answer =
                FundRequest("remove_controls_calc_book", {{"ZC_FUND_ID", FundIDText()},
                                                          {"ZC_PARAMVALTYPE_ID", TypeText},
                                                          {"CALCPARAMS", Removal.CalcBookColumns}});
            const int Affected = StrToIntDef(Answer.GetAttribute("CALCBOOK_AFFECTED"), 0);
            if (Affected > 0)
                Utils::ShowMessage("Удалено расчетных листов: " + IntToStr(Affected), MB_OK);
        }
        FundRequest("remove_controls_param_values", {{"ZC_FUND_ID", FundIDText()},
                                                     {"ZC_PARAMVALTYPE_ID", TypeText},
                                                     {"CALCPARAMS", Removal.Columns}});
    }
}

bool TfrmZCFundDocument::CheckFundPartsAmounts() {
    // Sends one request for each row of the upper table whose name is blank and stops at the first
    // with a positive count, which Validate turns into its refusal. Rows with a name cost no
    // request.
    for (int Part = 1; Part <= PartCount; ++Part) {
        auto* Name =
            dynamic_cast<TCustomEdit*>(FindComponent(PartControlName("tabParts", Part, 1, "TTZMASKEDIT")));
        if (Name == nullptr || !Trim(Name->Text()).empty())
            continue;
        const XmlElement Answer = FundRequest(
            "check_fund_parts_amounts", {{"ZC_FUND_ID", FundIDText()}, {"FUND_PART_NUMBER", IntToStr(Part)}});
        if (Answer && StrToIntDef(Answer.GetAttribute("FFP_COUNT"), 0) > 0)
            return false;
    }
    return true;
}

void TfrmZCFundDocument::CheckNormUsedInWorkstation(bool IsDelete) {
    // Takes the line number from the row on which cdsNorms stands, so the data set has to be on
    // the row concerned before the call.
    const XmlElement Request = RequestXML::Processor(
        "ZC_FFPGRANT", "get_fund_norm_using_state",
        {{"ZC_FUND", FundIDText()}, {"LINE_NUMBER", cdsNormsLINE_NUMBER->AsString()}});
    // For a change the server is asked to report the use and not to raise, as the user may still
    // decide to go on. For a deletion its error is left to stop the operation.
    if (!IsDelete)
        Request.SetAttribute("DONT_THROW_EXCEPTION", "1");
    const XmlElement Answer = Servintf::ParseResult(Servintf::ExecXML(Request)).DocumentElement();
    // A normative in use refuses a deletion on the server's side.
    if (IsDelete)
        return;
    const std::string State = Answer.GetAttribute("CHECK_RESULT");
    // An empty state or 0 means that no column depends on the row, and the change goes on without
    // a question.
    if (State.empty() || State == "0")
        return;
    // Any answer but yes ends in Abort, a silent exception that stops the change without a further
    // message.
    if (MessageDlg("В АРМ \"Расчет дотаций из ФФП\" для данной записи или для записи с большим "
                   "порядковым номером существует одна или несколько колонок, хранящая в себе "
                   "некоторое значение.\r\nИзменить данную запись?",
                   mtConfirmation, mbYesNo) != mrYes)
        Abort();
}

// ---- The normatives list ----

void TfrmZCFundDocument::NormsBeforeUpdateRow(TObject*, const XmlElement& Row, int64_t RowID, bool&) {
    // A negative position means the row is not in the store yet: it is being added, so there is no
    // former state to compare it with.
    const int StoreRow = ndsNorms->GetByRowID(RowID);
    if (StoreRow < 0)
        return;
    // The row being changed is the row concerned, whichever row the grid shows.
    cdsNorms->LocateByRowID(RowID);
    XmlElement Stored = Xmlutils::CreateDocumentWithRoot("ZC_FUND_LINE1");
    ndsNorms->GetXMLRow(StoreRow, Stored);
    // The budget is no part of what the user edits, so it must not make the rows differ. It is
    // taken off the incoming row as well, which goes on without it.
    Stored.RemoveAttribute("BUDGET_ID");
    Row.RemoveAttribute("BUDGET_ID");
    bool Same = true;
    // Only attributes present in both rows are compared; one that either side lacks does not count
    // as a change.
    Stored.ForEachAttribute([&](std::string_view Name, std::string_view Value) {
        if (Row.HasAttribute(Name) && Row.GetAttribute(Name) != Value)
            Same = false;
    });
    // The question is asked only for a real change, and only when the row has a line number by
    // which the workstation can refer to it.
    if (!Same && !cdsNormsLINE_NUMBER->AsString().empty())
        CheckNormUsedInWorkstation(false);
}

void TfrmZCFundDocument::NormsBeforeDeleteRow(TObject*, const XmlElement&, int64_t, bool&) {
    // A row without a line number cannot be referred to by the workstation, so it is deleted
    // without asking the server.
    if (!cdsNormsLINE_NUMBER->AsString().empty())
        CheckNormUsedInWorkstation(true);
}

void TfrmZCFundDocument::NormsCodeGetText(TField* Sender, std::string& Text, bool) {
    if (cdsNorms->IsEmpty()) {
        Text.clear();
        return;
    }
    // The profile tells which classification the field belongs to, and that classification
    // supplies the mask by which the code is parted with dots. When the profile names none, the
    // mask is requested for an empty name.
    const Variant Classification = BudgetDM().GetProfileCoordAnyField(
        PlanningUtils::GetKBKFieldNameParam(1), Sender->FieldName(), "REFERENCE");
    const std::string Mask =
        Budgetcodeutils::GetCodeMask(VarIsNull(Classification) ? std::string() : VarToStr(Classification));
    // Starts from the field's raw value, since the display text is the very thing this handler is
    // working out.
    Text = Budgetcodeutils::FormatCodeWithDots(Mask, Sender->Data().Text, "0", true);
}

void TfrmZCFundDocument::NormsCheckGetText(TField* Sender, std::string& Text, bool) {
    // Only a stored 1 is shown as a word; zero, a missing value and an empty list all give a blank
    // cell.
    Text = !cdsNorms->IsEmpty() && Sender->Data().Text == "1" ? "Да" : "";
}

void TfrmZCFundDocument::NormsIndexViolation(TNDataStore*, TNIndexDef*) {
    throw Exception("Строка с таким КВД уже существует");
}

void TfrmZCFundDocument::NormsNewActionUpdate(TObject*) {
    // The list's general rules set the state first, and the limit can then only switch the action
    // off. With NormsLimit - 1 rows one more may be added; with NormsLimit rows the action is
    // closed. A closed data set counts as having no rows.
    frNorms->CheckActionsEnable();
    const int Rows = cdsNorms->Active() ? cdsNorms->RecordCount() : 0;
    frNorms->NewAction->SetEnabled(frNorms->NewAction->Enabled() && Rows < NormsLimit);
}
