// The part, stage and normative columns: which fields of the pool a fund
// uses, their multi-level titles and tags, the part tabs with their stage
// amounts, and the questions other groups ask about parts and stages.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "Planning/ZC_Utils.h"
#include "platform/db/Dbutils.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <set>

namespace {

const char* const GrantLabel = "Дотации";
// The bars in the composed titles separate the levels of a multi-level grid header, so columns
// with the same leading text share a heading.
const char* const LevelLabel =
    "Уровень расчетной бюджетной обеспеченности после получения дотаций ";
// The three sections format positive, negative and zero amounts; the third makes a zero stage read
// 0.00.
const char* const StageAmountFormat = ",0.00;-,0.00;0.00";

// Tags by which other groups pick the columns.
constexpr int TagGrant = 1;
constexpr int TagLevel = 2;
// Each tax takes two neighbouring NORM fields, the rate tagged 5 and the amount tagged 4.
// SetNoFracFormat relies on the difference to take the fraction off the amounts only.
constexpr int TagNormSum = 4;
constexpr int TagNormRate = 5;

std::string Join(const std::vector<std::string>& Names) {
    std::string Text;
    for (const std::string& Name : Names) {
        if (!Text.empty())
            Text += ';';
        Text += Name;
    }
    return Text;
}

// A share is written by the fund editor's number edit: either separator reads.
Currency ShareOf(const std::string& Text) {
    // For example, "12,5" and "12.5" both give 12.5. Text that cannot be read gives zero, which
    // AddStageAmountColumn takes to mean that the stage has no fixed share.
    std::string Point = Trim(Text);
    std::replace(Point.begin(), Point.end(), ',', '.');
    return StrToCurrDef(Point, Currency(), FormatSettingsWithPoint());
}

// Always writes a decimal point, whatever the regional settings, because the text goes into the
// data store and not to the screen.
std::string AmountText(Currency Value) {
    return CurrToStr(Value, FormatSettingsWithPoint());
}

} // namespace

namespace ZCFFPGrant_Form {

// Counts the decimals from the edit format, so a precision set on the field at run time wins:
// "0.000" gives 5 - 1 - 1 = 3. Without a point in the format the declared field size is used, and
// a field that is not numeric gives 0.
int FieldScale(const TField* Field) {
    const auto* Numeric = dynamic_cast<const TNumericField*>(Field);
    if (Numeric == nullptr)
        return 0;
    const std::string& Edit = Numeric->EditFormat();
    const size_t Point = Edit.find('.');
    if (Point != std::string::npos)
        return static_cast<int>(Edit.size() - Point - 1);
    return Field->Size();
}

} // namespace ZCFFPGrant_Form

// ---- Naming ----

std::string TfrmZCFFPGrantList::GetPartSumFieldName(int PartNo) {
    return "PART" + IntToStr(PartNo) + "_SUM";
}

std::string TfrmZCFFPGrantList::GetLevellingFieldName(int PartNo) {
    return "LEVELLING" + IntToStr(PartNo) + "_TOTAL";
}

std::string TfrmZCFFPGrantList::GetNormSumFieldName() {
    return "NORM1_SUM";
}

std::string TfrmZCFFPGrantList::GetStageSubColumnFieldName(int PartNo, int StageNo, int Pair) {
    // Callers count the pair from 1, where 1 is the grant and 2 the provision level; the shared
    // naming function counts from 0.
    return ZCFFPGrant_Form::GetStageFieldName(PartNo, StageNo, Pair - 1);
}

namespace {

// The visible fields among the numbered ones whose tag is in Tags.
std::string TaggedFieldNames(const TDataSet* Lines, const std::string& Prefix, int First, int Last,
                             const std::vector<int>& Tags) {
    std::vector<std::string> Names;
    for (int N = First; N <= Last; ++N) {
        // A field must exist, be visible and carry a wanted tag. The result is therefore right
        // only after the Visualize methods have set up tags and visibility.
        const TField* Field = Lines->FindField(Prefix + IntToStr(N) + "_TOTAL");
        if (Field != nullptr && Field->Visible() &&
            std::find(Tags.begin(), Tags.end(), static_cast<int>(Field->Tag())) != Tags.end())
            Names.push_back(Field->FieldName());
    }
    return Join(Names);
}

} // namespace

std::string TfrmZCFFPGrantList::GetPartFieldNames(int PartNo, const std::vector<int>& Tags) const {
    // Each part owns ten consecutive PART fields: part 1 has 1 to 10, part 2 has 11 to 20.
    return TaggedFieldNames(frEditor->cdsLines, "PART", 10 * PartNo - 9, 10 * PartNo, Tags);
}

std::string TfrmZCFFPGrantList::GetNormFieldNames(const std::vector<int>& Tags) const {
    return TaggedFieldNames(frEditor->cdsLines, "NORM", 1, 20, Tags);
}

// ---- The fund's structure ----

std::string TfrmZCFFPGrantList::PartsValue(int Tab, int Row, const std::string& ClassName) const {
    // Tab 0 lists the parts, one per row; tab N lists the stages of part N. The control class
    // picks the value within the row: name, check box or number.
    return ZC_Utils::GetPartControlValue(Tab, Row, 1, ClassName, FPartsXML);
}

std::string TfrmZCFFPGrantList::GetPartName(int PartNo) const {
    return Trim(PartsValue(0, PartNo, "TTzMaskEdit"));
}

std::string TfrmZCFFPGrantList::GetStageName(int PartNo, int StageNo) const {
    return Trim(PartsValue(PartNo, StageNo, "TTzMaskEdit"));
}

bool TfrmZCFFPGrantList::ShowStages(int PartNo) const {
    return Trim(PartsValue(0, PartNo, "TCheckBox")) == "1";
}

bool TfrmZCFFPGrantList::PartVisible(int PartNo) const {
    return !PartsValue(0, PartNo, "TTzMaskEdit").empty();
}

// Counts only the unbroken run from stage 1: names at stages 1, 2 and 4 give 2. Without a first
// stage the result is -1.
int TfrmZCFFPGrantList::GetLastVisibleStage(int PartNo) const {
    if (GetStageName(PartNo, 1).empty())
        return -1;
    int Last = 1;
    while (Last < StageCount && !GetStageName(PartNo, Last + 1).empty())
        ++Last;
    return Last;
}

// Skips unused parts: if only parts 1 and 3 are used, part 3 gets 1. Part 1 gets -1, as nothing
// comes before it.
int TfrmZCFFPGrantList::GetPreviousPartNo(int PartNo) const {
    for (int P = PartNo - 1; P >= 1; --P)
        if (PartVisible(P))
            return P;
    return -1;
}

// ---- Parts and stages ----

void TfrmZCFFPGrantList::SetFieldLook(int Number, const std::string& Caption,
                                      const std::string& Prefix, const std::string& Suffix,
                                      bool Visible) {
    TField* Field = frEditor->cdsLines->FindField(Prefix + IntToStr(Number) + Suffix);
    if (Field == nullptr)
        return;
    // An empty caption keeps the label the field already has.
    if (!Caption.empty())
        Field->SetDisplayLabel(Caption);
    Field->SetVisible(Visible);
    // The grid column does not have to exist. When it does, it takes its title and visibility from
    // the field, so the two stay in step.
    if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Field->FieldName())) {
        Column->Title()->SetCaption(Field->DisplayLabel());
        Column->SetVisible(Field->Visible());
        Column->SetKernelVisible(Field->Visible());
    }
}

void TfrmZCFFPGrantList::ShowPartTab(int PartNo, const std::string& Name, bool StagesShown) {
    const size_t I = static_cast<size_t>(PartNo - 1);
    const bool Used = !Name.empty();
    tsFund[I]->SetTabVisible(Used);
    // The caption has the same form as the one edtFundChange writes while the amount is typed;
    // change both together.
    if (Used)
        tsFund[I]->SetCaption(Name + " (" + edtFund[I]->Text() + ")");
    gbxFund[I]->SetVisible(StagesShown);
    gbxFund[I]->SetCaption(FDistributionOnStage ? "Части фонда" : "Этапы распределения");
    mnuPart[I]->SetVisible(Used);
    if (Used)
        mnuPart[I]->SetCaption("Рассчитать " + Name);
}

// Rebuilds the part tabs and columns from the fund's structure. A part with stages gets a grant
// and a level column for each named stage and a sum column. A part without them gets one grant
// column, plus a level column when budget provision is visible. The names gathered in Shown also
// decide, through GetHiddenFieldNames, which fields of the pool are hidden.
void TfrmZCFFPGrantList::VisualizeFundParts(const XmlElement& XMLSource) {
    TNDataSet* Lines = frEditor->cdsLines;
    // Both pointers start again from null, so a stage marked in the previous structure is not
    // taken for the active one.
    FActiveStageField = nullptr;
    FActiveStageFieldForRank = nullptr;
    std::vector<std::string> Shown;
    for (int P = 1; P <= PartCount; ++P) {
        const std::string Name = GetPartName(P);
        bool StagesShown = ShowStages(P) && FBudgProvisionVisible;
        if (StagesShown) {
            // The check box alone is not enough: at least one stage must have a name, otherwise
            // the part is laid out as one without stages.
            StagesShown = false;
            for (int S = 1; S <= StageCount && !StagesShown; ++S)
                StagesShown = !GetStageName(P, S).empty();
        }
        ShowPartTab(P, Name, StagesShown);
        if (Name.empty())
            continue;
        // SetFieldLook is called with visibility off throughout; the columns meant to be seen are
        // named in Shown and passed to SetupColumns at the end.
        SetFieldLook(P, Name + "|Объем недостающих средств до выравнивания", "LEVELLING", "_TOTAL",
                     false);
        if (FBudgProvisionVisible)
            Shown.push_back(GetLevellingFieldName(P));

        if (StagesShown) {
            std::vector<std::string> Amounts;
            // The tab's fields must be cleared before the loop adds new ones, and the row is
            // written only after the loop, when all its columns are defined.
            ClearStageAmounts(P);
            for (int S = 1; S <= StageCount; ++S) {
                const std::string Stage = GetStageName(P, S);
                if (Stage.empty())
                    continue;
                AddStageAmountColumn(P, S, Stage, Trim(PartsValue(P, S, "TTzNumEdit")), XMLSource,
                                     Amounts);
                const std::string Grant = GetStageSubColumnFieldName(P, S, 1);
                Shown.push_back(Grant);
                if (TField* Field = Lines->FindField(Grant)) {
                    Field->SetDisplayLabel(Name + "|" + Stage + "|" + GrantLabel);
                    Field->SetTag(TagGrant);
                }
                const std::string Level = GetStageSubColumnFieldName(P, S, 2);
                Shown.push_back(Level);
                if (TField* Field = Lines->FindField(Level)) {
                    // If several stages are marked, the last one in part and stage order becomes
                    // the active one.
                    if (Trim(PartsValue(P, S, "TCheckBox")) == "1")
                        FActiveStageField = Field;
                    Field->SetDisplayLabel(Name + "|" + Stage + "|" + LevelLabel);
                    Field->SetTag(TagLevel);
                }
            }
            SetFieldLook(P, Name + "|Итоговая сумма дотаций", "PART", "_SUM", false);
            Shown.push_back(GetPartSumFieldName(P));
            AddStageAmountRow(P, Amounts);
            continue;
        }

        const std::string Grant = GetStageSubColumnFieldName(P, 1, 1);
        Shown.push_back(Grant);
        TField* GrantField = Lines->FindField(Grant);
        if (!FBudgProvisionVisible) {
            if (GrantField != nullptr) {
                GrantField->SetDisplayLabel(Name);
                GrantField->SetTag(TagGrant);
            }
        } else {
            if (GrantField != nullptr) {
                GrantField->SetDisplayLabel(Name + "|" + GrantLabel);
                GrantField->SetTag(TagGrant);
            }
            const std::string Level = GetStageSubColumnFieldName(P, 1, 2);
            Shown.push_back(Level);
            if (TField* Field = Lines->FindField(Level)) {
                Field->SetDisplayLabel(Name + "|" + LevelLabel);
                Field->SetTag(TagLevel);
                // With several parts without stages, the last of them supplies the field for the
                // rank.
                FActiveStageFieldForRank = Field;
            }
        }
        // This sum is not added to Shown, so it ends up among the hidden fields: with a single
        // grant column it would repeat that column.
        SetFieldLook(P, Name + "|Сумма дотаций", "PART", "_SUM", false);
    }

    std::string ShownText = Join(Shown);
    std::string Hidden = GetHiddenFieldNames(ShownText, "PART", 10 * PartCount) + ";" +
                         GetHiddenFieldNames(ShownText, "LEVELLING", PartCount);
    // The relative provision column goes with the active stage: it is put in front of the shown
    // columns when a stage is marked and hidden otherwise.
    if (FActiveStageField == nullptr)
        Hidden = "RelBudgProvision_ARM_LU;" + Hidden;
    else
        ShownText = "RelBudgProvision_ARM_LU;" + ShownText;
    SetupColumns(Hidden, ShownText, true);

    bool AnyTab = false;
    for (TTabSheet* Tab : tsFund)
        AnyTab = AnyTab || Tab->TabVisible();
    pnlFunds->SetVisible(AnyTab);
    // Comes last because it recognises the level columns by the tags set above.
    HideFooters();
}

void TfrmZCFFPGrantList::SetupColumns(const std::string& Hidden, const std::string& Shown,
                                      bool KeepTogether) {
    ZC_Utils::SetupFundLineColumns(Hidden, "", Shown, frEditor->cdsLines, frEditor->Grid,
                                   ZC_Utils::MakeDisplayFormat(4, false),
                                   ZC_Utils::MakeEditFormat(4), KeepTogether, false);
}

// The part's tab grid starts again from its key: no stage fields, no rows.
void TfrmZCFFPGrantList::ClearStageAmounts(int PartNo) {
    const size_t I = static_cast<size_t>(PartNo - 1);
    TNDataSet* Stages = cdsFund[I];
    // The dataset is closed before its fields and the definitions of its store are changed.
    // FShareStages is emptied too, or edtFundChange would go on using the shares of the old
    // stages.
    Stages->Close();
    strFund[I]->Clear();
    FShareStages[I].clear();
    TNFieldDefs& Defs = strFund[I]->FieldDefs();
    // Each loop deletes from the end and stops at one element, which keeps the key at index 0.
    while (Defs.Count() > 1)
        Defs.Delete(Defs.Count() - 1);
    // A freed field removes itself from its dataset, so the count falls and the loop ends.
    while (Stages->FieldCount() > 1)
        Stages->Fields()[Stages->FieldCount() - 1]->Free();
    TDBGridColumnsEh& Columns = grdFund[I]->Columns();
    while (Columns.Count() > 1)
        Columns.Delete(Columns.Count() - 1);
}

Currency TfrmZCFFPGrantList::ShareAmount(Currency Share, Currency PartAmount) {
    // Share is a percentage: 12.5 of a part amount of 2000 gives 250.
    return Share * PartAmount / 100;
}

// Adds one stage as a field, a grid column and a value for the row. With a share the amount is
// computed and read-only; without one it comes from the saved attribute and can be edited. A share
// of "12,5" on a part of 2000 gives 250 and a title ending in (12,5%). Without an XML source no
// column is added.
void TfrmZCFFPGrantList::AddStageAmountColumn(int PartNo, int StageNo, const std::string& Stage,
                                              const std::string& Share, const XmlElement& XMLSource,
                                              std::vector<std::string>& Amounts) {
    if (!XMLSource)
        return;
    const size_t I = static_cast<size_t>(PartNo - 1);
    const std::string FieldName = "PART" + IntToStr(PartNo) + "_AMT_" + IntToStr(StageNo);
    Currency Amount = StrToCurrDef(XMLSource.GetAttribute(FieldName), Currency());
    const Currency Percent = ShareOf(Share);
    std::string Suffix;
    if (Percent != Currency()) {
        Amount = ShareAmount(Percent, edtFund[I]->Value());
        Suffix = " (" + Share + "%)";
        // Registers the stage with edtFundChange, which recomputes its amount when the part amount
        // changes. Stages without a share are absent from the list and keep what the user typed.
        FShareStages[I].push_back({FieldName, Percent});
    }
    // Values are matched to fields by position, so each amount is pushed exactly when its field is
    // added.
    Amounts.push_back(AmountText(Amount));

    Dbutils::AddCurrencyFieldDef(strFund[I], FieldName);
    TCurrencyField* Field = Dbutils::AddCurrencyField(cdsFund[I], FieldName, Stage + Suffix);
    Field->OnSetText = [this](TField* Sender, const std::string& Text) {
        StageAmountSetText(Sender, Text);
    };
    Field->SetDisplayFormat(StageAmountFormat);
    Field->SetReadOnly(Percent != Currency());
    Dbutils::AddColumn(grdFund[I], FieldName);
}

void TfrmZCFFPGrantList::AddStageAmountRow(int PartNo, const std::vector<std::string>& Amounts) {
    const size_t I = static_cast<size_t>(PartNo - 1);
    // The leading 1 fills the key field that ClearStageAmounts keeps; the amounts follow in the
    // order of the columns.
    std::vector<std::string> Row{"1"};
    Row.insert(Row.end(), Amounts.begin(), Amounts.end());
    strFund[I]->SetActive(true);
    cdsFund[I]->Open();
    strFund[I]->AddRow(Row);
    cdsFund[I]->First();
}

// Keeps the stage grid at one record. Once a row exists, an insert moves the focus to the next
// control, and EAbort cancels the insert without an error message.
void TfrmZCFFPGrantList::cdsFundBeforeInsert(TDataSet* DataSet) {
    if (DataSet->IsEmpty())
        return;
    SelectNext(ActiveControl(), true, true);
    throw EAbort();
}

void TfrmZCFFPGrantList::StageAmountSetText(TField* Sender, const std::string& Text) {
    try {
        Sender->SetAsString(Text);
    } catch (const EConvertError&) {
        // Text that is not a number empties the amount instead of showing an error; the data
        // counts as modified either way.
        Sender->Clear();
    }
    frEditor->SetModified(true);
}

// Returns the part number from 1, or 0 when the control is not a part's amount edit.
int TfrmZCFFPGrantList::PartOfFundEdit(const TObject* Edit) const {
    for (int P = 0; P < PartCount; ++P)
        if (edtFund[static_cast<size_t>(P)] == Edit)
            return P + 1;
    return 0;
}

// A stage whose share fixes its amount follows the part amount at once, not
// only at the next load: the saved record must not hold an amount of the
// previous part amount.
void TfrmZCFFPGrantList::edtFundChange(TObject* Sender) {
    const int PartNo = PartOfFundEdit(Sender);
    if (PartNo == 0)
        return;
    const size_t I = static_cast<size_t>(PartNo - 1);
    if (tsFund[I]->TabVisible())
        tsFund[I]->SetCaption(GetPartName(PartNo) + " (" + edtFund[I]->Text() + ")");
    TNDataStore* Store = strFund[I];
    // There is nothing to update before the row has been written or when no stage has a share.
    if (FShareStages[I].empty() || Store->GetRecordCount() == 0)
        return;
    for (const TShareStage& Stage : FShareStages[I]) {
        const int Column = Store->GetFieldIndex(Stage.FieldName);
        // Writes straight to the only row of the store, so the read-only flag of the field does
        // not matter. With a share of 12.5, changing the part from 2000 to 3000 turns 250 into
        // 375.
        if (Column >= 0)
            Store->SetAsString(0, Column,
                               AmountText(ShareAmount(Stage.Share, edtFund[I]->Value())));
    }
}

// ---- Hidden columns ----

std::string TfrmZCFFPGrantList::GetHiddenFieldNames(const std::string& Shown,
                                                    const std::string& Prefix, int Count) {
    std::set<std::string> ShownNames;
    TStringList List;
    List.SetDelimiter(';');
    // Only the semicolon separates names; without the strict setting, spaces would split them too.
    List.SetStrictDelimiter(true);
    List.SetDelimitedText(Shown);
    for (int I = 0; I < List.Count(); ++I)
        ShownNames.insert(UpperCase(List[I]));
    std::string Result;
    const auto AddUnlessShown = [&](const std::string& Name) {
        if (!ShownNames.contains(UpperCase(Name)))
            Result += Name + ";";
    };
    // Only the _TOTAL fields can be shown; the plain and _DELTA fields are listed as hidden
    // without looking at Shown.
    for (int I = 1; I <= Count; ++I)
        AddUnlessShown(Prefix + IntToStr(I) + "_TOTAL");
    for (int I = 1; I <= Count; ++I)
        Result += Prefix + IntToStr(I) + ";" + Prefix + IntToStr(I) + "_DELTA;";
    if (Prefix == "PART")
        for (int P = 1; P <= PartCount; ++P)
            AddUnlessShown(GetPartSumFieldName(P));
    else if (Prefix == "NORM")
        AddUnlessShown(GetNormSumFieldName());
    else if (Prefix == "LEVELLING")
        for (int P = 1; P <= PartCount; ++P)
            AddUnlessShown(GetLevellingFieldName(P));
    // Drops the separator left after the last name.
    if (!Result.empty())
        Result.pop_back();
    return Result;
}

// ---- Normatives ----

void TfrmZCFFPGrantList::VisualizeFundNorms() {
    TNDataSet* Lines = frEditor->cdsLines;
    std::vector<std::string> Shown;
    bool SumFound = false;
    if (FNormsXML) {
        for (XmlElement Norm = FNormsXML.FirstChildElement(); Norm;
             Norm = Norm.NextSiblingElement()) {
            const std::string TaxName =
                Norm.GetAttribute("CAPTION") + " (" +
                PlanningUtils::PadLeft(Norm.GetAttribute("KADMD_CODE"), '0', 3) + "." +
                Norm.GetAttribute("KD_CODE") + "." +
                PlanningUtils::PadLeft(Norm.GetAttribute("KESD_CODE"), '0', 3) + ")";
            // The composed name is written back into the fund's XML, so code that reads the same
            // element later finds it there.
            Norm.SetAttribute("AddNormTaxName", TaxName);
            const std::string Label = "Средства по дополнительному нормативу|" + TaxName;
            // The line number names the rate field and the next number the amount: 3 gives
            // NORM3_TOTAL and NORM4_TOTAL. Two taxes must therefore be at least two numbers apart.
            // A missing or unreadable number counts as 1.
            const int L = StrToIntDef(Norm.GetAttribute("LINE_NUMBER"), 1);
            const std::string Rate = "NORM" + IntToStr(L) + "_TOTAL";
            Shown.push_back(Rate);
            if (TField* Field = Lines->FindField(Rate)) {
                Field->SetDisplayLabel(Label + "|Норматив");
                Field->SetTag(TagNormRate);
                Field->OnGetText = [this](TField* F, std::string& Text, bool Display) {
                    NormRateGetText(F, Text, Display);
                };
                Field->OnSetText = [this](TField* F, const std::string& Text) {
                    NormRateSetText(F, Text);
                };
                // Percentages of different budgets do not add up to anything, so the rate column
                // has no footer total.
                if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Rate))
                    Column->Footer()->SetValueType(fvtNon);
            }
            const std::string Sum = "NORM" + IntToStr(L + 1) + "_TOTAL";
            Shown.push_back(Sum);
            if (TField* Field = Lines->FindField(Sum)) {
                Field->SetDisplayLabel(Label + "|Сумма");
                Field->SetTag(TagNormSum);
                SumFound = true;
            }
        }
        // The overall column makes sense only if at least one tax has an amount field in the
        // dataset.
        if (SumFound) {
            SetFieldLook(1, "Средства по дополнительному нормативу|Итого", "NORM", "_SUM", false);
            Shown.push_back(GetNormSumFieldName());
        }
    }
    const std::string ShownText = Join(Shown);
    // The 20 is the size of the NORM pool, the same range GetNormFieldNames searches; the two must
    // change together.
    SetupColumns(GetHiddenFieldNames(ShownText, "NORM", 20), ShownText, true);
    // A fund that has a normatives element without any tax in it shows the single total column
    // instead. In the other cases, including no element at all, that column is hidden.
    if (FNormsXML && Shown.empty())
        SetupColumns("", "ADITIONALNORM_TOTAL", false);
    else
        SetupColumns("ADITIONALNORM_TOTAL", "", false);
    FShowAddNormExtended = !Shown.empty();
}

// A normative is stored as a fraction and shown as a percentage.
void TfrmZCFFPGrantList::NormRateGetText(TField* Sender, std::string& Text, bool) {
    if (Sender->IsNull()) {
        Text.clear();
        return;
    }
    // Decimal arithmetic keeps the percentage exact: a stored 0.125 becomes 12.5.
    const TBcd Percent = BcdMultiply(Sender->AsBCD(), IntegerToBcd(100));
    if (Sender->DataType() != ftFMTBcd) {
        Text = BcdToStr(Percent);
        return;
    }
    // The percentage is rounded to the field's scale and padded with zeros, so 12.5 at a scale of
    // 3 reads 12.500.
    const int Scale = ZCFFPGrant_Form::FieldScale(Sender);
    Text = FormatBcd(Scale > 0 ? "0." + std::string(static_cast<size_t>(Scale), '0') : "0",
                     NormalizeBcd(Percent, 38, Scale));
}

void TfrmZCFFPGrantList::NormRateSetText(TField* Sender, const std::string& Text) {
    TBcd Percent;
    const std::string Typed = Trim(Text);
    // The user's regional format is tried first, then a decimal point, so either way of typing is
    // accepted. If both fail, a default TBcd is stored and no error is raised.
    if (!TryStrToBcd(Typed, Percent) && !TryStrToBcd(Typed, Percent, FormatSettingsWithPoint()))
        Percent = TBcd();
    // Undoes the multiplication in NormRateGetText: a typed 12.5 is stored as 0.125.
    Sender->SetAsBCD(BcdDivide(Percent, IntegerToBcd(100)));
}

// ---- Formats ----

void TfrmZCFFPGrantList::HideFooters() {
    TNDBGrid* Grid = frEditor->Grid;
    for (int P = 1; P <= PartCount; ++P)
        for (int S = 1; S <= StageCount; ++S) {
            TColumnEh* Column =
                Grid->ColumnByNameWithoutException(GetStageSubColumnFieldName(P, S, 2));
            // The tag check limits this to fields VisualizeFundParts has labelled as levels;
            // summing levels of different budgets would mean nothing.
            if (Column != nullptr && Column->Field() != nullptr &&
                Column->Field()->Tag() == TagLevel)
                Column->Footer()->SetValueType(fvtNon);
        }
}

// Shows grants and normative amounts as whole numbers, for editing too. It finds them by tag and
// visibility, so it has to run after VisualizeFundParts and VisualizeFundNorms. The stored values
// are not changed here, only their formats.
void TfrmZCFFPGrantList::SetNoFracFormat() {
    TNDataSet* Lines = frEditor->cdsLines;
    const std::string Display = ZC_Utils::MakeDisplayFormat(0, false);
    const std::string Edit = ZC_Utils::MakeEditFormat(0);
    const auto NoFraction = [&](const std::string& Names) {
        TStringList List;
        List.SetDelimiter(';');
        List.SetDelimitedText(Names);
        // Names without a field, or whose field is not numeric, are passed over.
        for (int I = 0; I < List.Count(); ++I)
            if (auto* Field = dynamic_cast<TNumericField*>(Lines->FindField(List[I]))) {
                Field->SetDisplayFormat(Display);
                Field->SetEditFormat(Edit);
            }
    };
    for (int P = 1; P <= PartCount; ++P) {
        const std::string Grants = GetPartFieldNames(P, {TagGrant});
        NoFraction(Grants);
        // The part's sum follows its grants: it loses its fraction only if the part has a visible
        // grant column.
        if (!Grants.empty())
            NoFraction(GetPartSumFieldName(P));
    }
    // The rates keep their decimals, since a normative may be a fraction of a percent; only their
    // footers are switched off.
    TStringList Rates;
    Rates.SetDelimiter(';');
    Rates.SetDelimitedText(GetNormFieldNames({TagNormRate}));
    for (int I = 0; I < Rates.Count(); ++I)
        if (TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Rates[I]))
            Column->Footer()->SetValueType(fvtNon);
    NoFraction(GetNormFieldNames({TagNormSum}));
    NoFraction(GetNormSumFieldName() + ";NEGTRANSFERTAMOUNT_TOTAL");
}
