// The sheet object: formula notation and the conversions between a formula's
// identifiers and the mnemonics its grid shows.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCFormula_Notation.h"
#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using CCFormula_Notation::TFormulaToken;

// What a mnemonic reads from the grid: a column's letters (its footer in
// the last footer row) and the data set's DATA_ID <-> ROW_ID pairs. Every
// lookup gives empty text when the grid, the column, the footer, an active
// data set or the record is missing.
class TGridView {
public:
    explicit TGridView(TNDBGrid* Grid)
        : FGrid(Grid), FFooterRow(Grid ? Grid->FooterRowCount() - 1 : -1) {
        if (TDataSet* DataSet = Grid ? Grid->DataSet() : nullptr; DataSet && DataSet->Active())
            FDataSet = DataSet;
    }

    std::string LettersOfField(const std::string& FieldName) const {
        if (!FGrid)
            return {};
        return Letters(FGrid->Columns().FindColumnByFieldName(FieldName));
    }

    // The first column in column order with these letters.
    const TColumnEh* ColumnOfLetters(const std::string& Letters) const {
        if (!FGrid || Letters.empty())
            return nullptr;
        const TDBGridColumnsEh& Columns = FGrid->Columns();
        for (int I = 0; I < Columns.Count(); ++I)
            if (this->Letters(Columns.Items(I)) == Letters)
                return Columns.Items(I);
        return nullptr;
    }

    std::string RowOfData(const std::string& Data_ID) const {
        return Find("DATA_ID", Data_ID, "ROW_ID");
    }
    std::string DataOfRow(const std::string& Row_ID) const {
        return Find("ROW_ID", Row_ID, "DATA_ID");
    }

private:
    std::string Letters(TColumnEh* Column) const {
        // Footers() would make the footer it is asked for: read only those there are.
        if (!Column || FFooterRow < 0 || FFooterRow >= Column->FooterCount())
            return {};
        return Column->Footers(FFooterRow)->Value();
    }

    std::string Find(const char* KeyField, const std::string& Key, const char* ResultField) const {
        // A data set of another shape has no row numbers rather than failing.
        if (!FDataSet || Key.empty() || !FDataSet->FindField(KeyField) ||
            !FDataSet->FindField(ResultField))
            return {};
        const Variant Found = FDataSet->Lookup(KeyField, Variant(Key), ResultField);
        return VarIsNull(Found) ? std::string() : VarToStr(Found);
    }

    TNDBGrid* FGrid;
    TDataSet* FDataSet = nullptr;
    int FFooterRow;
};

// The relation a user-notation token names, or null: a column by its
// letters and a data row by its ROW_ID for ordinary cells, a column and a
// footer row (1 when none is written) for totals, a number for constants.
TCCRelation* RelationOfMnemonic(const TCCRelations& Relations, const TGridView& View,
                                const std::string& Token) {
    // An identifier is no mnemonic, whatever letters and digits it holds: a
    // text in the stored notation names nothing to convert.
    if (Token.size() == CCFormula_Notation::IdentifierLength())
        return nullptr;
    std::string Letters;
    std::string Digits;
    CCFormula_Notation::getMnemonicParams(Token, Letters, Digits);
    const TCellType Kind = CCFormula_Notation::getMnemonicType(Token);
    if (Kind == ctExtraSection)
        return Digits.empty() ? nullptr : Relations.findByGrid(ctExtraSection, Digits, "");
    if (Letters.empty())
        return nullptr;
    const TColumnEh* Column = View.ColumnOfLetters(Letters);
    if (!Column)
        return nullptr;
    const std::string Key =
        Kind == ctTotal ? (Digits.empty() ? std::string("1") : Digits) : View.DataOfRow(Digits);
    return Relations.findByGrid(Kind, Key, Column->FieldName());
}

std::string MnemonicOf(const TCCCellData& Sheet, const TGridView& View, const std::string& GUID) {
    const TCCCell* Cell = Sheet.Cells().findByGUID(GUID);
    const TCCRelation* Relation = Cell ? Sheet.Relations().findByCell(Cell) : nullptr;
    if (!Relation)
        return {};
    if (Relation->CellType() == ctExtraSection)
        return "#" + Relation->Data_ID();
    // Without letters the rest would read as a number or a malformed total
    // (12 for B12): no mnemonic, so the reference shows as unknown instead.
    const std::string Letters = View.LettersOfField(Relation->FieldName());
    if (Letters.empty())
        return {};
    if (Relation->CellType() == ctTotal)
        return "@" + Letters + (Relation->Data_ID() == "1" ? std::string() : Relation->Data_ID());
    return Letters + View.RowOfData(Relation->Data_ID());
}

} // namespace

std::string TCCCellData::getFormulaParams(const std::string& Formula) {
    return CCFormula_Notation::getFormulaParams(Formula);
}

TCellType TCCCellData::getMnemonicType(const std::string& Mnemonic) {
    return CCFormula_Notation::getMnemonicType(Mnemonic);
}

void TCCCellData::getMnemonicParams(const std::string& Mnemonica, std::string& m_footer,
                                    std::string& m_row) {
    CCFormula_Notation::getMnemonicParams(Mnemonica, m_footer, m_row);
}

std::string TCCCellData::getMnemonicByGUID(const std::string& GUID, TNDBGrid* Grid) const {
    return MnemonicOf(*this, TGridView(Grid ? Grid : FGrid), GUID);
}

std::string TCCCellData::getMnemonicByFormula(const std::string& Formula, TNDBGrid* Grid) const {
    const TGridView View(Grid ? Grid : FGrid);
    const std::size_t Length = CCFormula_Notation::IdentifierLength();
    return CCFormula_Notation::ReplaceTokens(Formula, CCFormula_Notation::getFormulaTokens(Formula),
                                             [&](const TFormulaToken& T, std::string& With) {
                                                 if (T.Token.size() != Length)
                                                     return false;
                                                 With = MnemonicOf(*this, View, T.Token);
                                                 if (With.empty())
                                                     With = "<?>";
                                                 return true;
                                             });
}

std::string TCCCellData::getFormulaByMnemonic(const std::string& Mnemonic, TNDBGrid* Grid) const {
    const TGridView View(Grid ? Grid : FGrid);
    return CCFormula_Notation::ReplaceTokens(
        Mnemonic, CCFormula_Notation::getFormulaTokens(Mnemonic),
        [&](const TFormulaToken& T, std::string& With) {
            const TCCRelation* Relation = RelationOfMnemonic(*FRelations, View, T.Token);
            if (!Relation || !Relation->Cell())
                return false;
            With = Relation->Cell()->CC_GUID();
            return true;
        });
}

std::unique_ptr<TStringList> TCCCellData::getFormulaRelations(const std::string& Formula) const {
    auto Result = std::make_unique<TStringList>(true);
    if (Formula.empty() || Formula.front() != '=')
        return Result;
    const TGridView View(FGrid);
    const std::vector<TFormulaToken> Tokens = CCFormula_Notation::getFormulaTokens(Formula);
    for (auto It = Tokens.rbegin(); It != Tokens.rend(); ++It) {
        const std::string Entry = std::to_string(It->Position) + "=" + It->Token;
        // A token is one comma-text item: token characters never need quoting.
        TCCRelation* Relation = RelationOfMnemonic(*FRelations, View, It->Token);
        if (!Relation)
            continue;
        auto Inner = std::make_unique<TStringList>();
        Inner->AddObject(Entry, Relation);
        Result->AddObject(Entry, Inner.get());
        Inner.release();
    }
    return Result;
}
