// Saving the workstation: the grant record of the accepted fund, version and
// planning year with every line and the changed calculation sheets in one
// perform request, then the calculation forms of the amount edits.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <string_view>

namespace {

constexpr int CentDecimals = 2;
// The decimals of a line field that is not a decimal field of the pool.
constexpr int UnknownDecimals = 8;

// The helpers whose local sheets a save carries, in this order.
const TFFPGrantPiece CalcTableOrder[] = {
    TFFPGrantPiece::Part1,        TFFPGrantPiece::Part2,         TFFPGrantPiece::Part3,
    TFFPGrantPiece::Part4,        TFFPGrantPiece::Part5,         TFFPGrantPiece::BudgCorrect2,
    TFFPGrantPiece::BudgCorrect3, TFFPGrantPiece::AddNorm,       TFFPGrantPiece::FundAmount,
    TFFPGrantPiece::NegTrans,     TFFPGrantPiece::BudgProvision,
};

// Decimals beyond Decimals go, halves away from zero.
TBcd RoundTo(const TBcd& Value, int Decimals) {
    if (Value.Scale() <= Decimals)
        return Value;
    __int128 Divisor = 1;
    for (int I = Decimals; I < Value.Scale(); ++I)
        Divisor *= 10;
    const __int128 Mantissa = Value.Mantissa();
    __int128 Quotient = Mantissa / Divisor;
    const __int128 Rest = Mantissa % Divisor;
    if (2 * (Rest < 0 ? -Rest : Rest) >= Divisor)
        Quotient += Mantissa < 0 ? -1 : 1;
    return TBcd::FromParts(Quotient, Decimals);
}

// The shortest text of the rounded amount in the user's number form.
std::string AmountText(const TBcd& Value, int Decimals) {
    return BcdToStr(RoundTo(Value, Decimals));
}

// A stored amount ('.'), or one in the user's form; nothing for another text.
bool ReadAmount(std::string_view Text, TBcd& Value) {
    return !Text.empty() &&
           (TryStrToBcd(Text, Value, FormatSettingsWithPoint()) || TryStrToBcd(Text, Value));
}

// Name := the line's Source attribute rounded; without a number there is none.
void SetRounded(const XmlElement& Line, const std::string& Name, const std::string& Source,
                int Decimals) {
    TBcd Value;
    if (ReadAmount(Line.GetAttribute(Source), Value))
        Line.SetAttribute(Name, AmountText(Value, Decimals));
    else
        Line.RemoveAttribute(Name);
}

void SetRounded(const XmlElement& Line, const std::string& Name, const std::optional<TBcd>& Value,
                int Decimals) {
    if (Value)
        Line.SetAttribute(Name, AmountText(*Value, Decimals));
    else
        Line.RemoveAttribute(Name);
}

std::optional<TBcd> AsBcd(const std::optional<Currency>& Value) {
    return Value ? std::optional<TBcd>(CurrToBcd(*Value)) : std::nullopt;
}

std::string EditAmount(const TTzNumEdit* Edit) {
    return CurrToStr(Edit->Value());
}

} // namespace

void TfrmZCFFPGrantList::SaveData() {
    if (edtZCFund->IsEmpty())
        throw Exception("Не указан фонд!");
    if (edtZCVer->IsEmpty())
        throw Exception("Не указана версия зелькора!");
    if (edtPeriod->ItemIndex() < 0)
        throw Exception("Не указан период планирования!");

    const XmlElement Task = Xmlutils::CreateDocumentWithRoot("TASK");
    const XmlElement Reference = Task.AppendElement("REFERENCE");
    Reference.SetAttributes({{"ref_name", "ZC_FFPGRANT"},
                             {"action", "perform"},
                             {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                             {"ZC_VER_ID", VarToStr(FOldVerValue)},
                             {"PERIOD", IntToStr(StrToInt64Def(VarToStr(FOldPeriodValue), 0))}});

    const XmlElement Grant = Reference.AppendElement("ZC_FFPGRANT");
    Grant.SetAttribute("FUNDAMOUNT", EditAmount(edtFundAmount));
    for (int P = 1; P <= PartCount; ++P)
        Grant.SetAttribute("PART" + IntToStr(P) + "_AMT", EditAmount(edtFund[P - 1]));
    for (int P = 1; P <= PartCount; ++P)
        Grant.SetAttribute("LEVELLING" + IntToStr(P) + "_AMT", EditAmount(edtLevelling[P - 1]));
    for (size_t I = 0; I < PartCount; ++I) {
        const TNDataSet* Stages = cdsFund[I];
        const bool Shown = gbxFund[I]->Visible();
        for (int N = 1; N < Stages->FieldCount(); ++N) {
            const TField* Stage = Stages->Fields()[N];
            Grant.SetAttribute(Stage->FieldName(), Shown ? Stage->AsString() : std::string());
        }
    }
    Grant.SetAttribute("REST", EditAmount(edtRest));
    Grant.SetAttribute("TENPERCENT", EditAmount(edt10Percent));
    Grant.SetAttribute("ACTIVEFIELD", FActiveField);

    const XmlElement Container = Grant.AppendElement("ZC_FFPGRANT_LINE");
    AppendSavedLines(Container);

    if (IsCustomCalcEnabled()) {
        const XmlElement CalcTables = Grant.AppendElement("CALCTABLES");
        SetHelpersLink();
        for (TFFPGrantPiece Piece : CalcTableOrder) {
            IFFPGrantCalcSheet* Helper = SSHelper(Piece);
            if (Helper == nullptr || !Helper->HasLocalCalcBook())
                continue;
            if (const XmlElement Sheet = Helper->CalcBook())
                CalcTables.AppendChild(Sheet);
        }
    }

    Servintf::ParseResult(Servintf::ExecXML(Task));

    UpdateCalcForms(edtFundAmount, "FUNDAMOUNT_CALCFORM_ID");
    for (int P = 1; P <= PartCount; ++P)
        UpdateCalcForms(edtFund[P - 1], "PART" + IntToStr(P) + "_AMT_CALCFORM_ID");
    UpdateCalcFormDeleteButtons();
}

// Every line but the deleted ones, in store order, the filtered ones too.
// The calculated values come from each line's own store row: a line the
// budget filter hides is not in the data set, yet it is saved as complete
// as the lines shown (the store row is what the data set would show).
void TfrmZCFFPGrantList::AppendSavedLines(const XmlElement& Container) {
    TfrZCFFPGrantEditor* F = frEditor;
    TNDataStore* Store = F->LinesDataStore;
    TNDataSet* Lines = F->cdsLines;
    if (Lines->Active())
        Lines->CheckBrowseMode();
    const TLineCalc Calc = LineCalc();

    // What the PART, NORM and LEVELLING attributes of a line follow: the
    // visible totals and their decimals.
    struct TBaseColumn {
        std::string Base;
        bool Shown;
        int Decimals;
    };
    const auto DecimalsOf = [Lines](const std::string& Name) {
        const TField* Field = Lines->FindField(Name);
        return Field != nullptr && Field->DataType() == ftFMTBcd
                   ? ZCFFPGrant_Form::FieldScale(Field)
                   : UnknownDecimals;
    };
    const auto Shown = [Lines](const std::string& Name) {
        const TField* Field = Lines->FindField(Name);
        return Field != nullptr && Field->Visible();
    };
    std::vector<TBaseColumn> Bases;
    for (int N = 1; N <= 10 * PartCount; ++N) {
        const std::string Total = "PART" + IntToStr(N) + "_TOTAL";
        Bases.push_back(
            {"PART" + IntToStr(N), Shown(Total), N % 2 == 1 ? CentDecimals : DecimalsOf(Total)});
    }
    for (int N = 1; N <= 20; ++N) {
        const std::string Total = "NORM" + IntToStr(N) + "_TOTAL";
        Bases.push_back({"NORM" + IntToStr(N), Shown(Total), DecimalsOf(Total) + 2});
    }
    for (int P = 1; P <= PartCount; ++P)
        Bases.push_back({"LEVELLING" + IntToStr(P), Shown(GetLevellingFieldName(P)), CentDecimals});
    const int ProvisionDecimals = DecimalsOf("BUDGPROVISION_TOTAL");
    const int RelProvisionDecimals = DecimalsOf(F->cdsLinesRelBudgProvision_ARM_LU->FieldName());
    const int ProvisionCalcDecimals = DecimalsOf(F->cdsLinesBudgProvision_Calc->FieldName());
    const bool NormSumShown = Calc.NormSum != nullptr && Calc.NormSum->Visible();

    for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
        if (F->IsRowDeleted(Row))
            continue;
        const XmlElement Line = Container.AppendElement("ZC_FFPGRANT_LINE");
        Store->GetXMLRow(Row, Line);
        SetRounded(Line, "BUDGCORRECT2", "BUDGCORRECT2_TOTAL", CentDecimals);
        SetRounded(Line, "BUDGCORRECT3", "BUDGCORRECT3_TOTAL", CentDecimals);
        SetRounded(Line, "ADITIONALNORM", "ADITIONALNORM_TOTAL", CentDecimals);
        SetRounded(Line, "NEGTRANSFERTAMOUNT", "NEGTRANSFERTAMOUNT_TOTAL", CentDecimals);
        SetRounded(Line, "BUDGPROVISION", "BUDGPROVISION_TOTAL", ProvisionDecimals);

        const TLineValues Values = CalcLineValues(Calc, [Store, Row](const TField* Field) {
            TBcd Value;
            const int Column = Store->GetFieldIndex(Field->FieldName());
            if (Column < 0 || !ReadAmount(Store->GetAsString(Row, Column), Value))
                return TBcd();
            return Value;
        });
        SetRounded(Line, "RELBUDGPROVISION", AsBcd(Values.RelBudgProvision), RelProvisionDecimals);
        SetRounded(Line, "LINEFUNDAMOUNT", CurrToBcd(Values.LineFundAmount), CentDecimals);
        SetRounded(Line, "GRANTSUMEXCLADDNORM", AsBcd(Values.GrantSumExclAddNorm), CentDecimals);
        SetRounded(Line, "BUDGPROVISION_CALC", AsBcd(Values.BudgProvision), ProvisionCalcDecimals);
        if (NormSumShown)
            SetRounded(Line, "ADITIONALNORM", Values.NormSum, CentDecimals);

        for (const TBaseColumn& Base : Bases) {
            if (Base.Shown)
                SetRounded(Line, Base.Base, Base.Base + "_TOTAL", Base.Decimals);
            else
                Line.RemoveAttribute(Base.Base);
        }
    }
}

void TfrmZCFFPGrantList::UpdateCalcForms(TObject* Edit, const std::string& FieldName) {
    TCalcFormHelperItem* Item = CalcFormHelperList.GetByObj(Edit);
    if (Item->CalcFormEmpty() || !Item->Modifed())
        return;
    const XmlDocument Form = Item->XML();
    const XmlElement Root = Form.DocumentElement();
    const XmlElement Record = Root ? Root.FirstElementByTagName("PL_CALCFORM") : XmlElement();
    // A form without its record has nothing to store.
    if (!Record)
        return;
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
    Request.SetAttributes(
        {{"action", "update_calcform"},
         {"zc_fund_id", VarToStr(FOldFundValue)},
         {"zc_ver_id", VarToStr(FOldVerValue)},
         {"period", VarToStr(FOldPeriodValue)},
         {"update_field", FieldName},
         {"calcform_id", IntToStr(Item->calcform_id > 0 ? Item->calcform_id : 0)}});
    Request.AppendChild(Record);
    const XmlDocument Answer = Servintf::ParseResult(Servintf::ExecXML(Request.Xml()));
    const XmlElement AnswerRoot = Answer.DocumentElement();
    Item->calcform_id = AnswerRoot ? StrToInt64Def(AnswerRoot.GetAttribute("calcform_id"), 0) : 0;
}
