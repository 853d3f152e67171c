// Saving the workstation: the grant record of the accepted fund, version and
// planning year with every line and the changed calculation sheets in one
// perform request, then the calculation forms of the amount edits.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// A stored amount ('.' by Point), or one in the user's form; nothing for another text.
bool ReadAmount(std::string_view Text, TBcd& Value, const TFormatSettings& Point) {
    return !Text.empty() && (TryStrToBcd(Text, Value, Point) || TryStrToBcd(Text, Value));
}

// Most stored amounts are a number of at most Decimals decimals written
// plainly ("12", "-0.5", "412500000.00"): their shortest text is the text
// without the trailing zeros of its fraction and with the user's separator,
// found without reading the number. False for any other text.
bool ShortestAsStored(std::string_view Text, int Decimals, std::string& Shortest) {
    const bool Negative = Text.starts_with('-');
    size_t I = Negative ? 1 : 0;
    const size_t IntStart = I;
    while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
        ++I;
    const size_t IntDigits = I - IntStart;
    if (IntDigits == 0 || (IntDigits > 1 && Text[IntStart] == '0'))
        return false;
    size_t End = I;
    if (I < Text.size()) {
        if (Text[I] != '.' || I + 1 == Text.size())
            return false;
        const size_t Point = I++;
        while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
            ++I;
        if (I != Text.size())
            return false;
        End = Text.size();
        while (End > Point + 1 && Text[End - 1] == '0')
            --End;
        if (End == Point + 1)
            End = Point;
        if (End - Point > static_cast<size_t>(Decimals) + 1 && End != Point)
            return false;
    }
    const std::string_view Number = Text.substr(0, End);
    // Zero has no sign.
    if (Negative && Number == "-0") {
        Shortest = "0";
        return true;
    }
    Shortest.assign(Number);
    if (const size_t Point = Shortest.find('.'); Point != std::string::npos)
        Shortest[Point] = FormatSettings().DecimalSeparator;
    return true;
}

// The attributes of one line element: first those the line store writes
// for the row (its non-null values in field order), then set or removed as
// the save says, with the DOM's rules (a value set keeps its place, a new
// one goes last, one removed and set again goes last). Written to the
// element in one pass: setting them one by one would search the element's
// hundreds of attributes each time.
class TLineAttributes {
public:
    explicit TLineAttributes(const TNDataStore& Store) : FStore(Store) {}

    void Start(int Row) {
        FRow = FStore.GetRowData(Row);
        FValues.assign(FRow.size(), std::nullopt);
        for (size_t F = 0; F < FRow.size(); ++F)
            if (!FRow[F].Null)
                FValues[F] = std::string_view(FRow[F].Text);
        FAppended.clear();
        FTexts.clear();
    }
    // The stored amount of a store field (its index); false for none.
    bool Amount(int Field, TBcd& Value) const {
        const std::optional<std::string_view> Text = Get(Field);
        return Text && ReadAmount(*Text, Value, FPoint);
    }
    // The value of a store field (its index) as the element holds it now.
    std::optional<std::string_view> Get(int Field) const {
        return Field >= 0 ? FValues[static_cast<size_t>(Field)] : std::nullopt;
    }
    void Set(int Field, std::string_view Name, std::string Text) {
        const std::string_view Value = FTexts.emplace_back(std::move(Text));
        if (Field >= 0 && FValues[static_cast<size_t>(Field)]) {
            FValues[static_cast<size_t>(Field)] = Value;
            return;
        }
        for (auto& Appended : FAppended)
            if (Appended.first == Name) {
                Appended.second = Value;
                return;
            }
        FAppended.emplace_back(Name, Value);
    }
    void Remove(int Field, std::string_view Name) {
        if (Field >= 0)
            FValues[static_cast<size_t>(Field)].reset();
        std::erase_if(FAppended, [Name](const auto& A) { return A.first == Name; });
    }
    // Name := the value of the store field Source rounded; without a number there is none.
    void SetRounded(int Field, std::string_view Name, int Source, int Decimals) {
        const std::optional<std::string_view> Text = Get(Source);
        TBcd Value;
        if (!Text)
            Remove(Field, Name);
        else if (std::string Shortest; ShortestAsStored(*Text, Decimals, Shortest))
            Set(Field, Name, std::move(Shortest));
        else if (ReadAmount(*Text, Value, FPoint))
            Set(Field, Name, AmountText(Value, Decimals));
        else
            Remove(Field, Name);
    }
    void SetRounded(int Field, std::string_view Name, const std::optional<TBcd>& Value,
                    int Decimals) {
        if (Value)
            Set(Field, Name, AmountText(*Value, Decimals));
        else
            Remove(Field, Name);
    }
    // The line element's XML text, appended to Out.
    void WriteTo(std::string& Out) const {
        Out += "<ZC_FFPGRANT_LINE";
        const TNFieldDefs& Defs = FStore.FieldDefs();
        for (size_t F = 0; F < FValues.size(); ++F)
            if (FValues[F]) {
                Out += ' ';
                XmlElement::AppendAttributeXml(Out, Defs[static_cast<int>(F)]->Name(), *FValues[F]);
            }
        for (const auto& [Name, Value] : FAppended) {
            Out += ' ';
            XmlElement::AppendAttributeXml(Out, Name, Value);
        }
        Out += "/>";
    }

private:
    const TNDataStore& FStore;
    const TFormatSettings FPoint = FormatSettingsWithPoint();
    // The row's values, which FValues views.
    std::vector<TFieldData> FRow;
    std::vector<std::optional<std::string_view>> FValues;
    std::vector<std::pair<std::string_view, std::string_view>> FAppended;
    std::deque<std::string> FTexts;
};

std::optional<TBcd> AsBcd(const std::optional<Currency>& Value) {
    return Value ? std::optional<TBcd>(CurrToBcd(*Value)) : std::nullopt;
}

std::string EditAmount(const TTzNumEdit* Edit) {
    return CurrToStr(Edit->Value());
}

} // namespace

void TfrmZCFFPGrantList::SaveData() {
    if (FLoadIncomplete)
        throw Exception("Данные рабочего места загружены не полностью. Обновите их перед сохранением.");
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

    // The lines, a thousand elements of hundreds of attributes, are written
    // as text: the request is their text, with no document to build first.
    std::string Lines = "<ZC_FFPGRANT_LINE>";
    AppendSavedLines(Lines);
    Lines += "</ZC_FFPGRANT_LINE>";

    std::string CalcTablesXml;
    if (IsCustomCalcEnabled()) {
        const XmlElement CalcTables = Xmlutils::CreateDocumentWithRoot("CALCTABLES");
        SetHelpersLink();
        for (TFFPGrantPiece Piece : CalcTableOrder) {
            IFFPGrantCalcSheet* Helper = SSHelper(Piece);
            if (Helper == nullptr || !Helper->HasLocalCalcBook())
                continue;
            if (const XmlElement Sheet = Helper->CalcBook())
                CalcTables.AppendChild(Sheet);
        }
        CalcTablesXml = CalcTables.Xml();
    }

    const std::string_view GrantContent[] = {Lines, CalcTablesXml};
    const std::string GrantXml = Grant.XmlAround(GrantContent);
    const std::string_view ReferenceContent[] = {GrantXml};
    const std::string ReferenceXml = Reference.XmlAround(ReferenceContent);
    const std::string_view TaskContent[] = {ReferenceXml};
    Servintf::ParseResult(Servintf::ExecXML(Task.XmlAround(TaskContent)));

    UpdateCalcForms(edtFundAmount, "FUNDAMOUNT_CALCFORM_ID");
    for (int P = 1; P <= PartCount; ++P)
        UpdateCalcForms(edtFund[P - 1], "PART" + IntToStr(P) + "_AMT_CALCFORM_ID");
    UpdateCalcFormDeleteButtons();
}

// Every line but the deleted ones, in store order, the filtered ones too.
// The calculated values come from each line's own store row: a line the
// budget filter hides is not in the data set, yet it is saved as complete
// as the lines shown (the store row is what the data set would show).
void TfrmZCFFPGrantList::AppendSavedLines(std::string& Container) {
    TfrZCFFPGrantEditor* F = frEditor;
    TNDataStore* Store = F->LinesDataStore;
    TNDataSet* Lines = F->cdsLines;
    if (Lines->Active())
        Lines->CheckBrowseMode();
    const TLineCalc Calc = LineCalc();

    // Every name the save sets, with its store field (-1 for none) and what it follows.
    const auto Column = [Store](const std::string& Name) { return Store->GetFieldIndex(Name); };
    struct TRounded {
        std::string Name;
        int Field;
        int Source;
        int Decimals;
        bool Shown = true;
    };
    const auto DecimalsOf = [Lines](const std::string& Name) {
        const TField* Field = Lines->FindField(Name);
        return Field != nullptr && Field->DataType() == ftFMTBcd
                   ? ZCFFPGrant_Form::FieldScale(Field)
                   : UnknownDecimals;
    };
    const auto Rounded = [&](const std::string& Name, int Decimals) {
        return TRounded{Name, Column(Name), Column(Name + "_TOTAL"), Decimals};
    };
    const auto Shown = [Lines](const std::string& Name) {
        const TField* Field = Lines->FindField(Name);
        return Field != nullptr && Field->Visible();
    };
    const TRounded Totals[] = {
        Rounded("BUDGCORRECT2", CentDecimals), Rounded("BUDGCORRECT3", CentDecimals),
        Rounded("ADITIONALNORM", CentDecimals), Rounded("NEGTRANSFERTAMOUNT", CentDecimals),
        Rounded("BUDGPROVISION", DecimalsOf("BUDGPROVISION_TOTAL"))};
    std::vector<TRounded> Bases;
    for (int N = 1; N <= 10 * PartCount; ++N) {
        const std::string Total = "PART" + IntToStr(N) + "_TOTAL";
        Bases.push_back(
            Rounded("PART" + IntToStr(N), N % 2 == 1 ? CentDecimals : DecimalsOf(Total)));
        Bases.back().Shown = Shown(Total);
    }
    for (int N = 1; N <= 20; ++N) {
        const std::string Total = "NORM" + IntToStr(N) + "_TOTAL";
        Bases.push_back(Rounded("NORM" + IntToStr(N), DecimalsOf(Total) + 2));
        Bases.back().Shown = Shown(Total);
    }
    for (int P = 1; P <= PartCount; ++P) {
        Bases.push_back(Rounded("LEVELLING" + IntToStr(P), CentDecimals));
        Bases.back().Shown = Shown(GetLevellingFieldName(P));
    }
    const int RelProvisionDecimals = DecimalsOf(F->cdsLinesRelBudgProvision_ARM_LU->FieldName());
    const int ProvisionCalcDecimals = DecimalsOf(F->cdsLinesBudgProvision_Calc->FieldName());
    const bool NormSumShown = Calc.NormSum != nullptr && Calc.NormSum->Visible();
    const int RelProvision = Column("RELBUDGPROVISION");
    const int FundAmount = Column("LINEFUNDAMOUNT");
    const int ExclAddNorm = Column("GRANTSUMEXCLADDNORM");
    const int ProvisionCalc = Column("BUDGPROVISION_CALC");
    const int AddNorm = Column("ADITIONALNORM");
    // The store columns the calculated values are computed from.
    std::unordered_map<const TField*, int> CalcColumns;
    const auto CalcColumn = [&](const TField* Field) {
        const auto [At, Added] = CalcColumns.try_emplace(Field, 0);
        if (Added)
            At->second = Column(Field->FieldName());
        return At->second;
    };

    TLineAttributes Attributes(*Store);
    for (int Row = 0; Row < Store->GetRecordCount(); ++Row) {
        if (F->IsRowDeleted(Row))
            continue;
        Attributes.Start(Row);
        for (const TRounded& Total : Totals)
            Attributes.SetRounded(Total.Field, Total.Name, Total.Source, Total.Decimals);

        const TLineValues Values = CalcLineValues(Calc, [&](const TField* Field) {
            TBcd Value;
            return Attributes.Amount(CalcColumn(Field), Value) ? Value : TBcd();
        });
        Attributes.SetRounded(RelProvision, "RELBUDGPROVISION", AsBcd(Values.RelBudgProvision),
                              RelProvisionDecimals);
        Attributes.SetRounded(FundAmount, "LINEFUNDAMOUNT", CurrToBcd(Values.LineFundAmount),
                              CentDecimals);
        Attributes.SetRounded(ExclAddNorm, "GRANTSUMEXCLADDNORM", AsBcd(Values.GrantSumExclAddNorm),
                              CentDecimals);
        Attributes.SetRounded(ProvisionCalc, "BUDGPROVISION_CALC", AsBcd(Values.BudgProvision),
                              ProvisionCalcDecimals);
        if (NormSumShown)
            Attributes.SetRounded(AddNorm, "ADITIONALNORM", Values.NormSum, CentDecimals);

        for (const TRounded& Base : Bases) {
            if (Base.Shown)
                Attributes.SetRounded(Base.Field, Base.Name, Base.Source, Base.Decimals);
            else
                Attributes.Remove(Base.Field, Base.Name);
        }
        Attributes.WriteTo(Container);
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
