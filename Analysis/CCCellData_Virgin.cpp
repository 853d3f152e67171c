// The sheet object: as-loaded values, the change test, the caption and the
// parameter values the document answers.

#include "Analysis/CCCellData_Object.h"

#include "platform/host/Clientobj.h"
#include "platform/rtl/Exceptions.h"

#include <string_view>

std::string TCCCellData::VirginCells() const {
    return FVirginCells->CommaText();
}

void TCCCellData::SetVirginCells(const std::string& Value) {
    FVirginCells->SetCommaText(Value);
}

// Writes one "GUID=Amount;Formula" entry per cell, such as "G1=12.5;A+B". SetVirginValues takes
// the same layout apart, so the two must change together. Comma text quotes entries with commas or
// spaces, which keeps such formulas whole.
std::string TCCCellData::createVirginCells() const {
    TStringList List;
    for (int32_t I = 0; I < FCells->Count(); ++I) {
        const TCCCell* Cell = FCells->Get(I);
        List.Add(Cell->CC_GUID() + "=" + Cell->Amount() + ";" + Cell->Formula());
    }
    return List.CommaText();
}

// Hands the stored entries to the cells by GUID. Entries whose cell is no longer in the sheet are
// skipped, and cells without an entry keep the as-loaded values they have.
void TCCCellData::SetVirginValues() {
    for (int I = 0; I < FVirginCells->Count(); ++I) {
        TCCCell* Cell = FCells->findByGUID(FVirginCells->Names(I));
        if (!Cell)
            continue;
        const std::string Value = FVirginCells->ValueFromIndex(I);
        // The first semicolon ends the amount, so a formula may contain more of them: "5;F(a;b)"
        // gives amount "5" and formula "F(a;b)". A value without one is taken as a formula with an
        // empty amount.
        const std::size_t Semicolon = Value.find(';');
        if (Semicolon == std::string::npos) {
            Cell->SetVirginAmount({});
            Cell->SetVirginFormula(Value);
            continue;
        }
        Cell->SetVirginAmount(Value.substr(0, Semicolon));
        Cell->SetVirginFormula(Value.substr(Semicolon + 1));
    }
}

// Formulas are compared as text, amounts through the number comparison. The first difference ends
// the search, and a sheet without cells counts as unchanged.
bool TCCCellData::IsChanged() const {
    for (int32_t I = 0; I < FCells->Count(); ++I) {
        const TCCCell* Cell = FCells->Get(I);
        if (Cell->Formula() != Cell->VirginFormula() ||
            CCUtils::CompareNumberStrings(Cell->Amount(), Cell->VirginAmount()) != 0)
            return true;
    }
    return false;
}

ComPtr<ICellDataCallback> TCCCellData::Callback() const {
    ComPtr<IUnknown> Object(static_cast<IUnknown*>(FDocumentClientObject));
    ComPtr<ICellDataCallback> Result = Object.As<ICellDataCallback>();
    if (!Result)
        throw EInvalidCast("Interface not supported: the document's client object offers no ICellDataCallback");
    return Result;
}

// Asks for all parameter names in one call and reads the answer as "name=value" lines. Without a
// client object the parameters keep their values.
void TCCCellData::getCallBackDimensions() {
    if (!FDocumentClientObject)
        return;
    TStringList Names;
    for (int32_t I = 0; I < FParamsCoords->Count(); ++I)
        Names.Add(FParamsCoords->Get(I)->FieldName());
    TStringList Answer;
    Answer.SetCommaText(Callback()->GetParamValues(Names.CommaText()));
    for (int32_t I = 0; I < FParamsCoords->Count(); ++I) {
        const TCCCalcSheetCoord* Coord = FParamsCoords->Get(I);
        const int Found = Answer.IndexOfName(Coord->FieldName());
        // A parameter missing from the answer is set to an empty value, not left at its old one.
        const std::string Value = Found < 0 ? std::string() : Answer.ValueFromIndex(Found);
        changeDimensionValue(Coord->Lines(), Value, {}, true);
    }
}

namespace {

// The names between the first and second "%", the third and fourth, ...
std::vector<std::string> Placeholders(const std::string& Rule) {
    std::vector<std::string> Names;
    std::size_t From = 0;
    for (;;) {
        const std::size_t Open = Rule.find('%', From);
        if (Open == std::string::npos)
            break;
        const std::size_t Close = Rule.find('%', Open + 1);
        if (Close == std::string::npos)
            break;
        Names.push_back(Rule.substr(Open + 1, Close - Open - 1));
        // Continues behind the closing sign, so that it cannot open the next name: "%A% - %B%"
        // gives "A" and "B". A last sign without a partner is ignored.
        From = Close + 1;
    }
    return Names;
}

} // namespace

// Fills FCaptionRule with the values the document answers. Without a client object there is nobody
// to ask, and the stored caption is returned.
std::string TCCCellData::getAutoCaption() const {
    if (!FDocumentClientObject)
        return FCaption;
    TStringList Names;
    for (const std::string& Name : Placeholders(FCaptionRule))
        Names.Add(Name);
    TStringList Answer;
    Answer.SetCommaText(Callback()->GetParamValues(Names.CommaText()));
    std::string Result = FCaptionRule;
    for (int I = 0; I < Answer.Count(); ++I) {
        const std::string Placeholder = "%" + Answer.Names(I) + "%";
        // Each answered line fills the leftmost occurrence still present. A placeholder without an
        // answer stays in the caption with its percent signs.
        const std::size_t At = Result.find(Placeholder);
        if (At != std::string::npos)
            Result.replace(At, Placeholder.size(), Answer.ValueFromIndex(I));
    }
    std::string Caption;
    Caption.reserve(Result.size());
    // Line breaks are made after the values are filled in, so a "|" inside an answered value
    // breaks the line as well: "A|B" becomes two lines.
    for (const char C : Result)
        if (C == '|')
            Caption += "\r\n";
        else
            Caption += C;
    return Caption;
}
