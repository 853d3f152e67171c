/*
 * Fills the model's caches of values that come from outside the workbook: function results from
 * the server and custom values from the owner. Both methods walk Slots and Items, so these must be
 * in place first, and both empty their caches before refilling them. Results are kept under the
 * coordinate's index, not its sheet position. The server gets one XML request for all functions,
 * and its answers are matched to them by order alone.
 */
#include "platform/spreadsheet/SpreadsheetModel.h"

#include "platform/server/Servintf.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Key field and key names become attributes of a row: only XML names.
bool IsAttributeName(const std::string& Name) {
    // The first character must be a letter or underscore; digits, dots and hyphens pass from the
    // second on, so A1 is accepted and 1A is not. Non-ASCII letters are refused.
    if (Name.empty())
        return false;
    for (size_t I = 0; I < Name.size(); ++I) {
        const char C = Name[I];
        const bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
        const bool Digit = (C >= '0' && C <= '9') || C == '.' || C == '-';
        if (!Letter && !(I > 0 && Digit))
            return false;
    }
    return true;
}

void AppendParam(const XmlElement& Parent, const std::string& Name, const std::string& Value) {
    const XmlElement P = Parent.AppendElement("PARAM");
    P.SetAttribute("NAME", Name);
    P.SetAttribute("VALUE", Value);
}

void AppendFunction(const XmlElement& Request, const SsFormula::TFunction& F, bool Extra) {
    const XmlElement Func = Request.AppendElement("FUNC");
    Func.SetAttribute("NAME", F.Name);
    Func.SetAttribute("ID", F.ID);
    if (!F.Caption.empty())
        Func.SetAttribute("CAPTION", F.Caption);
    if (Extra)
        Func.SetAttribute("SECTION", "EXTRA");
    for (const auto& [Name, Value] : F.Params)
        AppendParam(Func, Name, Value);
}

calc::Value ReplyValue(const XmlElement& E) {
    if (!E.HasAttribute("VALUE"))
        return calc::Value();
    return SsValue::FromText(E.GetAttribute("VALUE"));
}

} // namespace

void TSpreadSheetModel::FetchServerValues() {
    // Cleared ahead of the early return below, so old results do not linger when no server
    // function is left to ask for.
    ServerMain.clear();
    ServerExtra.clear();
    std::vector<const TSlot*> MainFuncs;
    std::vector<const TItem*> ExtraFuncs;
    for (const TSlot& S : Slots)
        if (S.Func.IsServer())
            MainFuncs.push_back(&S);
    for (const TItem& I : Items)
        if (I.Func.IsServer())
            ExtraFuncs.push_back(&I);
    if (MainFuncs.empty() && ExtraFuncs.empty())
        return;

    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("FUNCTION");
    Request.SetAttribute("action", "calc_values");
    Request.SetAttribute("FACT_TABLE", Params.Values("FACT_TABLE"));
    TStringList Keys;
    for (const std::string& K : KeyFields)
        Keys.Add(K);
    Request.SetAttribute("KEY_FIELDS", Keys.CommaText());
    for (const auto& [Name, Value] : SheetParameters())
        AppendParam(Request, Name, Value);
    // Main functions go first, then extra ones. The reply is decoded by this same order, so a
    // change here must be made in both loops over Answers too.
    for (const TSlot* S : MainFuncs)
        AppendFunction(Request, S->Func, false);
    for (const TItem* I : ExtraFuncs)
        AppendFunction(Request, I->Func, true);

    std::vector<std::pair<std::string, int32_t>> KeyNames; // key name -> field in Data
    for (const TSlot& S : Slots)
        if (S.IsKey() && !S.Coord->KeyName().empty() && S.KeyField >= 0)
            KeyNames.emplace_back(S.Coord->KeyName(), S.KeyField);
    for (size_t R = 0; R < Rows.size(); ++R) {
        const XmlElement Row = Request.AppendElement("ROW");
        Row.SetAttribute("INDEX", std::to_string(R + 1));
        Row.SetAttribute("KEY", Rows[R].KeyText);
        for (size_t K = 0; K < KeyFields.size() && K < Rows[R].Keys.size(); ++K)
            if (IsAttributeName(KeyFields[K]))
                Row.SetAttribute(KeyFields[K], Rows[R].Keys[K]);
        // Key names are added after the key fields and never replace an attribute already set, so
        // a key field wins over a key name spelt the same. A record without a value leaves the
        // attribute out.
        for (const auto& [Name, Field] : KeyNames)
            if (IsAttributeName(Name) && !Row.HasAttribute(Name))
                if (const auto& V = Data.Value(R, Field))
                    Row.SetAttribute(Name, *V);
    }

    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    const std::vector<XmlElement> Answers =
        Xmlutils::GetChildElements(Reply.DocumentElement(), "FUNC");
    // With two main functions and one extra, answers 0 and 1 are main and answer 2 is extra. A
    // reply that is too short leaves the remaining functions without an entry.
    for (size_t F = 0; F < MainFuncs.size() && F < Answers.size(); ++F) {
        std::vector<calc::Value>& Values = ServerMain[MainFuncs[F]->Index];
        // Sized to the rows up front, so a row the reply leaves out keeps an empty value.
        Values.assign(Rows.size(), calc::Value());
        for (const XmlElement& Row : Xmlutils::GetChildElements(Answers[F], "ROW")) {
            const auto Index = Ssutils::ReadNumber(Row.GetAttribute("INDEX"));
            // INDEX counts from 1, as in the request: 3 fills Values[2]. The range is checked
            // before the cast, so 0, a number past the last row or unreadable text is skipped.
            if (Index && *Index >= 1 && *Index <= static_cast<double>(Rows.size()))
                Values[static_cast<size_t>(*Index) - 1] = ReplyValue(Row);
        }
    }
    for (size_t F = 0; F < ExtraFuncs.size() && MainFuncs.size() + F < Answers.size(); ++F)
        ServerExtra[ExtraFuncs[F]->Index] = ReplyValue(Answers[MainFuncs.size() + F]);
}

void TSpreadSheetModel::FetchCustomValues(ISpreadSheetCallback& Owner) {
    CustomMain.clear();
    CustomExtra.clear();
    auto Read = [](const std::string& Text) {
        if (const auto N = Ssutils::ReadAmount(Text))
            return calc::Value::FromNumber(*N);
        return Text.empty() ? calc::Value() : calc::Value::FromText(Text);
    };
    // The owner counts rows from 1 while the cache counts from 0: row 1's answer is stored under R
    // = 0. Number 0 is thereby free to ask for values of the extra section below.
    for (const TSlot& S : Slots)
        if (S.IsCustom())
            for (int32_t R = 0; R < static_cast<int32_t>(Rows.size()); ++R)
                CustomMain[{S.Index, R}] = Read(Owner.getCustomValues(R + 1, S.Coord->AmountField()));
    for (const TItem& I : Items)
        if (I.IsCustom())
            CustomExtra[I.Index] = Read(Owner.getCustomValues(0, I.Coord->AmountField()));
}
