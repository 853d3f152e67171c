// The lines grid's calculated fields, the display of a fund that totals by
// fund (the budget tree with its total lines, bold rows, footers without the
// total lines) and the decimals of each amount column set from its title.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Planning/PlanningUtils_Precision.h"
#include "Planning/ZC_Utils.h"
#include "Transfers/ZCFFGrant_InputPrecision_Form.h"
#include "platform/db/Nobtreeutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/KeyState.h"

#include <optional>
#include <vector>

namespace {

// Passed as the fallback when a column's stored decimals are read back after a title click.
constexpr int DefaultDecimals = 4;
constexpr int MaxDecimals = 8;
// Tags decide which columns count: a PARTn_TOTAL field enters its part's sum only with tag 1, a
// NORMn_TOTAL field the norm sum only with tag 4.
constexpr int TagGrant = 1;
constexpr int TagNormSum = 4;
// IsTotalLine compares this as text, while the bold test in frEditorGridGetCellParams reads the
// same field as an integer, so a changed level has to be changed in both.
const char* const TotalLineLevel = "5";

// The fields First..Last of Prefix + n + "_TOTAL" that the lines have.
std::vector<TField*> NumberedFields(const TDataSet* Lines, const std::string& Prefix, int First,
                                    int Last) {
    // Numbers without a field are skipped, so a position is not the field's number: with only
    // PART1_TOTAL and PART3_TOTAL present, PART3_TOTAL stands at index 1.
    std::vector<TField*> Fields;
    for (int N = First; N <= Last; ++N)
        if (TField* Field = Lines->FindField(Prefix + IntToStr(N) + "_TOTAL"))
            Fields.push_back(Field);
    return Fields;
}

// Those of the fields that are shown and tagged so.
std::vector<TField*> TaggedFields(const std::vector<TField*>& Fields, int Tag) {
    // Visibility and tag are read on each call and not kept in the pool, so a column that is
    // hidden drops out of the next sum without a new look-up.
    std::vector<TField*> Tagged;
    for (TField* Field : Fields)
        if (Field->Visible() && Field->Tag() == Tag)
            Tagged.push_back(Field);
    return Tagged;
}

// Value decides where each number comes from; the addition stays in BCD, and an empty list gives
// the default TBcd.
TBcd SumOf(const std::vector<TField*>& Fields, const TfrmZCFFPGrantList::TLineValue& Value) {
    TBcd Sum;
    for (const TField* Field : Fields)
        Sum = BcdAdd(Sum, Value(Field));
    return Sum;
}

TBcd CurrentValue(const TField* Field) {
    return Field->IsNull() ? TBcd() : Field->AsBCD();
}

// No value means null and not zero, so a line without the figure can be told from one where it is
// 0.
void SetOrClear(TField* Field, const std::optional<Currency>& Value) {
    if (Field == nullptr)
        return;
    if (Value)
        Field->SetAsCurrency(*Value);
    else
        Field->Clear();
}

} // namespace

// ---- Calculated fields ----

const TfrmZCFFPGrantList::TLineFieldPool& TfrmZCFFPGrantList::LineFieldPool() const {
    const TNDataSet* Lines = frEditor->cdsLines;
    // The pool holds bare field pointers and is reused only while the field list keeps its
    // generation; after a change they are all looked up again.
    if (FLineFieldPool.Generation == Lines->Fields().Generation())
        return FLineFieldPool;
    // Built aside and moved in at the end, so an exception during the look-ups leaves the earlier
    // pool together with its own generation.
    TLineFieldPool Pool;
    Pool.Generation = Lines->Fields().Generation();
    for (int P = 1; P <= PartCount; ++P) {
        const size_t I = static_cast<size_t>(P - 1);
        Pool.PartSum[I] = Lines->FindField(GetPartSumFieldName(P));
        // Each part owns ten consecutive numbers: part 1 takes PART1_TOTAL to PART10_TOTAL, part 2
        // takes 11 to 20.
        Pool.PartGrants[I] = NumberedFields(Lines, "PART", 10 * P - 9, 10 * P);
    }
    Pool.NormSum = Lines->FindField(GetNormSumFieldName());
    Pool.NormSums = NumberedFields(Lines, "NORM", 1, 20);
    Pool.Provision = Lines->FindField("BUDGPROVISION_TOTAL");
    FLineFieldPool = std::move(Pool);
    return FLineFieldPool;
}

// The result is a snapshot of the columns shown and tagged at this moment, so it has to be taken
// anew after either changes.
TfrmZCFFPGrantList::TLineCalc TfrmZCFFPGrantList::LineCalc() const {
    const TLineFieldPool& Pool = LineFieldPool();
    TLineCalc Calc;
    Calc.PartSum = Pool.PartSum;
    for (size_t I = 0; I < Pool.PartGrants.size(); ++I)
        Calc.PartGrants[I] = TaggedFields(Pool.PartGrants[I], TagGrant);
    Calc.NormSum = Pool.NormSum;
    Calc.NormSums = TaggedFields(Pool.NormSums, TagNormSum);
    Calc.Provision = Pool.Provision;
    Calc.ActiveStage = FActiveStageField;
    return Calc;
}

// Each value as the line's field of that name holds it: the sums exact, the
// amounts of the money fields with their four decimals.
TfrmZCFFPGrantList::TLineValues TfrmZCFFPGrantList::CalcLineValues(const TLineCalc& Calc,
                                                                   const TLineValue& Value) {
    TLineValues Values;
    TBcd Total;
    for (size_t I = 0; I < Calc.PartSum.size(); ++I) {
        // A part without a sum field adds nothing to the fund amount either, even if it has grant
        // columns.
        if (Calc.PartSum[I] == nullptr)
            continue;
        Values.PartSum[I] = SumOf(Calc.PartGrants[I], Value);
        Total = BcdAdd(Total, *Values.PartSum[I]);
    }
    // Converted once, after the last part: two sums of 0.00006 make 0.00012 and so 0.0001, while
    // converting each first would give 0 or 0.0002.
    Values.LineFundAmount = BcdToCurr(Total);
    // Part sums of 100 and 50 with norms of 30 give LineFundAmount 150, NormSum 30 and
    // GrantSumExclAddNorm 120; with the norm sum field hidden the last stays unset.
    if (Calc.NormSum != nullptr) {
        Values.NormSum = SumOf(Calc.NormSums, Value);
        // Without the normatives shown there is no grant without them.
        if (Calc.NormSum->Visible())
            Values.GrantSumExclAddNorm = BcdToCurr(BcdSubtract(Total, *Values.NormSum));
    }
    if (Calc.Provision != nullptr)
        Values.BudgProvision = BcdToCurr(Value(Calc.Provision));
    if (Calc.ActiveStage != nullptr)
        Values.RelBudgProvision = BcdToCurr(Value(Calc.ActiveStage));
    return Values;
}

// Adds up the current record's grant columns instead of reading the part's calculated field. Parts
// count from 1, so part 1 is index 0, and a number outside 1..PartCount gives the default TBcd.
TBcd TfrmZCFFPGrantList::GetPartTotal(int PartNo) const {
    if (PartNo < 1 || PartNo > PartCount)
        return TBcd();
    return SumOf(TaggedFields(LineFieldPool().PartGrants[static_cast<size_t>(PartNo - 1)], TagGrant),
                 CurrentValue);
}

TBcd TfrmZCFFPGrantList::GetNormsTotal() const {
    return SumOf(TaggedFields(LineFieldPool().NormSums, TagNormSum), CurrentValue);
}

void TfrmZCFFPGrantList::frEditorcdsLinesCalcFields(TDataSet* DataSet) {
    // On a hit the line's values come from the cache and none of the sums below are worked out.
    if (FDataSetLazyCache->RestoreDataSetValues())
        return;
    // The frame's handler goes first, so the values assigned below stand over any it gives the
    // same fields.
    frEditor->cdsLinesCalcFields(DataSet);
    const TLineCalc Calc = LineCalc();
    const TLineValues Values = CalcLineValues(Calc, CurrentValue);
    TfrZCFFPGrantEditor* F = frEditor;
    SetOrClear(F->cdsLinesBudgProvision_Calc, Values.BudgProvision);
    for (size_t I = 0; I < Calc.PartSum.size(); ++I)
        if (Calc.PartSum[I] != nullptr)
            Calc.PartSum[I]->SetAsBCD(*Values.PartSum[I]);
    F->cdsLinesLineFundAmount->SetAsCurrency(Values.LineFundAmount);
    if (Calc.NormSum != nullptr)
        Calc.NormSum->SetAsBCD(*Values.NormSum);
    SetOrClear(F->cdsLinesGrantSumExclAddNorm, Values.GrantSumExclAddNorm);
    // Not cleared when there is no active stage, unlike the fields above: it then keeps what it
    // already holds.
    if (Values.RelBudgProvision)
        F->cdsLinesRelBudgProvision_ARM_LU->SetAsCurrency(*Values.RelBudgProvision);
    F->cdsLinesRankAfterLevelling_Calc->SetAsString(F->cdsLinesRANKAFTERLEVELLING->AsString());
    F->cdsLinesRankBeforeLevelling_Calc->SetAsString(F->cdsLinesRANKBEFORELEVELLING->AsString());
    // Has to stay last, so that the cache takes the finished line; assign further calculated
    // fields before it.
    FDataSetLazyCache->SaveDataSetValues();
}

// ---- Totals by fund ----

bool TfrmZCFFPGrantList::IsTotalLine(const std::string& BudgetLevel) const {
    return FCalcTotalByFund && BudgetLevel == TotalLineLevel;
}

void TfrmZCFFPGrantList::frEditorcdsLinesAfterOpen(TDataSet*) {
    if (!FCalcTotalByFund)
        return;
    ZC_Utils::BuildBudgetTree(frEditor->cdsLines, this, BudgetTreeIndex,
                              [](TCustomTreeView*, TTreeNodeClass& NodeClass) {
                                  NodeClass = NodeClassOf<Nobtreeutils::TDSTreeNode>;
                              });
}

void TfrmZCFFPGrantList::frEditorcdsLinesAfterRefresh(TDataSet* DataSet) {
    if (!FCalcTotalByFund)
        return;
    // The tree is rebuilt first, then the footers, whose texts are stored strings and do not
    // follow the data by themselves.
    frEditorcdsLinesAfterOpen(DataSet);
    RecalcFooterSums();
}

void TfrmZCFFPGrantList::frEditorcdsLinesZCBudget_LUGetText(TField* Sender, std::string& Text,
                                                            bool) {
    // The handler's text replaces the field's own, so it is set for ordinary lines too.
    Text = Sender->AsString();
    if (IsTotalLine(frEditor->cdsLinesBUDGET_LEVEL->AsString()))
        Text = "Всего: " + Text;
}

void TfrmZCFFPGrantList::frEditorGridGetCellParams(TObject* Sender, TColumnEh* Column, TFont* AFont,
                                                   TColor& Background, TGridDrawState State) {
    frEditor->GridGetCellParams(Sender, Column, AFont, Background, State);
    // An empty dataset has no current line whose level could be read.
    if (!FCalcTotalByFund || frEditor->cdsLines->IsEmpty() || AFont == nullptr)
        return;
    const int Level = frEditor->cdsLinesBUDGET_LEVEL->AsInteger();
    // Bold is added to the style the frame's handler has just chosen, so its other font styles
    // survive.
    if (Level == 4 || Level == 5)
        AFont->SetStyle(AFont->Style() + fsBold);
}

void TfrmZCFFPGrantList::frEditorGridGetFooterParams(TObject*, int, int, TColumnEh* Column, TFont*,
                                                     TColor&, TAlignment&, TGridDrawState,
                                                     std::string& Text) {
    if (Column == nullptr)
        return;
    // Columns without a saved sum keep the text the grid passed in.
    const int At = FSavedFields.IndexOfName(Column->FieldName());
    if (At >= 0)
        Text = FSavedFields.ValueFromIndex(At);
}

void TfrmZCFFPGrantList::RecalcFooterSums() {
    if (!FCalcTotalByFund)
        return;
    TNDataSet* Lines = frEditor->cdsLines;
    TFieldArr Fields;
    for (const auto& Column : frEditor->Grid->Columns()) {
        TField* Field = Column->Field();
        // Only amount columns whose footer is a sum take part; their sums start at zero, so a
        // closed dataset still gets footers, showing zero.
        if (Field != nullptr && ZCFFPGrant_Form::IsAmountField(Field) &&
            Column->Footer()->ValueType() == fvtSum)
            Fields.push_back({Field, Currency()});
    }
    if (Lines->Active())
        GetFieldsSum(Fields, true);
    // Kept as name=text pairs, looked up by field name when a footer is drawn. The text is
    // formatted here with the column's display format, so a change of decimals needs a new run.
    FSavedFields.Clear();
    for (const TFieldRec& Rec : Fields) {
        const auto* Numeric = dynamic_cast<const TNumericField*>(Rec.Field);
        const std::string Format = Numeric != nullptr && !Numeric->DisplayFormat().empty()
                                       ? Numeric->DisplayFormat()
                                       : std::string(",0.00");
        FSavedFields.Add(Rec.Field->FieldName() + "=" + FormatCurr(Format, Rec.Sum));
    }
    frEditor->Grid->InvalidateFooters();
}

// ---- Column precision ----

// The decimals are a system parameter of every user's: only a user with
// full rights stores them; anyone else changes them for the session.
void TfrmZCFFPGrantList::frEditorGridTitleClick(TColumnEh* Column) {
    // The high bit of GetKeyState means the button is down, so only a title click with the right
    // button goes on.
    if ((GetKeyState(VK_RBUTTON) & 0x8000) == 0 || Column == nullptr)
        return;
    TField* Field = Column->Field();
    if (Field == nullptr || !ZCFFPGrant_Form::IsAmountField(Field))
        return;
    // Goes in as the column's present decimals and comes back as the user's choice; a cancelled
    // dialog changes nothing.
    int32_t Chosen = ZCFFPGrant_Form::FieldScale(Field);
    if (!ZCFFGrant_InputPrecision_Form::InputPrecision(Chosen, Column->Title()->Caption(),
                                                       MaxDecimals))
        return;
    // The key joins fund and field, so the same column can have different decimals under another
    // fund.
    const std::string Key =
        ZCFFPGrant_Form::PrecisionKey(edtZCFund->ValueText(), Field->FieldName());
    if (SysDM().FullRights())
        PlanningUtils::SaveIntSysParam(Key, Chosen);
    else
        SysDM().SetSysParam(Key, IntToStr(Chosen));
    // The column takes the value read back from the parameter, and the footers follow because
    // their texts carry the old format.
    PlanningUtils::SetFieldPrecision(Field, PlanningUtils::GetIntSysParam(Key, DefaultDecimals));
    RecalcFooterSums();
}

void TfrmZCFFPGrantList::frEditorSetupGridActionExecute(TObject*) {
    throw Exception("Настройка списка в этом окне запрещена");
}
