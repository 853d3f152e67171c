// The sheet object: values moving between the cells and the lines of the
// document's data set, as the coordinates tie fields to dimensions.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCDataSetWalk.h"
#include "platform/db/DB.h"
#include "platform/host/Clientobj.h"
#include "platform/server/Nerror.h"
#include "platform/sys/Utils.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using CCDataSetWalk::TDataSetWalk;

// The document's callback, or null when the sheet has no document or the
// document offers none: the steps that would call it are then skipped.
ComPtr<ICellDataCallback> OfferedCallback(IClientObject* Document) {
    if (!Document)
        return nullptr;
    return ComPtr<IUnknown>(static_cast<IUnknown*>(Document)).As<ICellDataCallback>();
}

// Names in order of first use, each once.
class TMissingNames {
public:
    // Names that differ in case alone are reported separately.
    TMissingNames() { FNames.SetCaseSensitive(true); }
    void Add(const std::string& Name) {
        if (FNames.IndexOf(Name) < 0)
            FNames.Add(Name);
    }
    std::string CommaText() const { return FNames.CommaText(); }

private:
    TStringList FNames;
};

// A copy of the sheet dimension Name with Value; null when the sheet has none.
std::unique_ptr<TCCDimension> SheetDimensionCopy(const TCCDimensions& Sheet, const std::string& Name,
                                                 const std::string& Value) {
    // The copy takes the type and other properties from the sheet's dimension; setting the value
    // on the copy leaves the sheet's own dimension unchanged.
    const TCCDimension* Found = Sheet.findByName(Name);
    if (!Found)
        return nullptr;
    auto Copy = std::make_unique<TCCDimension>();
    Copy->Assign(Found);
    Copy->SetValue(Value);
    return Copy;
}

// The dimensions of an amount coordinate's lines; names the sheet lacks give
// nothing (and go to Missing when given).
std::unique_ptr<TCCDimensions> CoordDimensions(const TCCDimensions& Sheet, const TCCCalcSheetCoord& Coord,
                                               TMissingNames* Missing) {
    auto Result = std::make_unique<TCCDimensions>();
    TStringList Lines;
    Lines.SetCommaText(Coord.Lines());
    for (int I = 0; I < Lines.Count(); ++I) {
        const std::string& Line = Lines.Strings(I);
        // The split is at the first "=": "Item=ITEM_ID" gives a copy of Item with the value
        // "ITEM_ID", and a bare "Item" one with an empty value.
        const std::size_t Equals = Line.find('=');
        const std::string Name = Equals == std::string::npos ? Line : Line.substr(0, Equals);
        const std::string Value = Equals == std::string::npos ? std::string() : Line.substr(Equals + 1);
        if (auto Copy = SheetDimensionCopy(Sheet, Name, Value))
            Result->Add(std::move(Copy));
        else if (Missing)
            Missing->Add(Name);
    }
    return Result;
}

// One such dimension is enough to make the whole coordinate a constant, which is written once and
// not for each record.
bool HasExtraSectionDimension(const TCCDimensions& Dimensions) {
    for (int32_t I = 0; I < Dimensions.Count(); ++I)
        if (Dimensions.Get(I)->IsExtraSectionDimension())
            return true;
    return false;
}

// The message of a field that refused a cell's amount, as the host shows server errors.
std::string FieldWriteError(const std::string& DisplayName, const std::string& Amount) {
    // CDATA sections let the field's display name and the amount hold "<" or "&" without escaping.
    const XmlDocument Doc = XmlDocument::Create();
    const XmlElement Root = Doc.CreateElement("ERROR");
    Doc.AppendChild(Root);
    Root.AppendElement("MESSAGE").AppendChild(Doc.CreateCDATASection(
        "Произошла ошибка при попытке вставить значение ячейки в поле \"" + DisplayName +
        "\" документа.\r\nВозможно ячейка содержит слишком большое значение."));
    Root.AppendElement("ALTERMSG").AppendChild(Doc.CreateCDATASection(Amount));
    return Root.Xml();
}

// An amount coordinate being written: its dimensions, and the fields that
// give its row dimensions their values in each record.
struct TWriteCoord {
    // Borrowed from the sheet's amount coordinates, which must not change while the write runs.
    const TCCCalcSheetCoord* Coord;
    // Held by pointer so that the dimensions stay where they are when the structure moves into the
    // vector; RowFields points at them.
    std::unique_ptr<TCCDimensions> Dimensions;
    std::vector<std::pair<TField*, TCCDimension*>> RowFields;
};

// One reading template: the cell every record of its coordinate is made
// from, and the document fields that give its row dimensions.
struct TReadTemplate {
    // Its amount holds the name of the field to read, not a number, until a cell is made from it.
    std::unique_ptr<TCCCell> Cell = std::make_unique<TCCCell>();
    // The strings are field names, and the object beside each is the dimension of Cell that
    // receives the field's value. The list does not own these objects, so it is usable only as
    // long as Cell keeps its dimensions.
    TStringList Fields;
    bool ExtraSection = false;
};

} // namespace

// Prepares the amount and header coordinates first, then visits the records. For each record and
// coordinate it assembles the dimensions the cell must have, looks the cell up and puts its amount
// into the coordinate's field. Constants belong to no record and are written during the
// preparation.
void TCCCellData::CellDataToDocDataSet(TDataSet* DataSet) {
    if (!DataSet || FSheetDimensions->Count() == 0)
        return;
    TDataSetWalk Walk(*DataSet, false);
    // Built once for all lookups, as this method changes no cells.
    const std::unique_ptr<TIndexStringList> Table = FCells->getCellsTable();
    const ComPtr<ICellDataCallback> Callback = OfferedCallback(FDocumentClientObject);

    std::vector<TWriteCoord> Lines;
    for (int32_t I = 0; I < FAmountCoords->Count(); ++I) {
        const TCCCalcSheetCoord* Coord = FAmountCoords->Get(I);
        if (Coord->FieldName().empty())
            continue;
        TWriteCoord Line{Coord, CoordDimensions(*FSheetDimensions, *Coord, nullptr), {}};
        // None of the coordinate's dimensions is known to the sheet, so there is nothing to search
        // by. The null above means such names are not reported when writing; reading reports them.
        if (Line.Dimensions->Count() == 0)
            continue;
        const bool Constant = HasExtraSectionDimension(*Line.Dimensions);
        // As reading made them: a row dimension names the field that gives
        // its value, and a constant has none.
        for (int32_t J = 0; J < Line.Dimensions->Count(); ++J) {
            TCCDimension* D = Line.Dimensions->Get(J);
            if (D->DimensionType() != dtRow || D->IsExtraSectionDimension() || D->IsTotalDimension())
                continue;
            // For "Item=ITEM_ID,Year=2", with Item a row dimension and Year a column one, the
            // field ITEM_ID is remembered for Item, while Year keeps "2" as a fixed value to
            // search by.
            if (TField* Field = (Constant || D->Value().empty()) ? nullptr : DataSet->FindField(D->Value()))
                Line.RowFields.emplace_back(Field, D);
            // The field's name must not remain as a value, or the search would compare it with the
            // values in the cells.
            D->SetValue(std::string());
        }
        if (!Constant) {
            Lines.push_back(std::move(Line));
            continue;
        }
        // A constant is searched by its own dimensions alone, without the header's, and reaches
        // the document through the callback even if the data set has a field of that name.
        const TCCCell* Cell = FCells->getSimilarCellByDimensions(*Line.Dimensions, *Table);
        if (Cell && Callback)
            Callback->SetFieldValue(Coord->FieldName(), Cell->Amount());
    }
    // The dimensions here are the sheet's own and are only read; the record loop works on copies.
    // A coordinate without a matching field or dimension is left out.
    std::vector<std::pair<TField*, const TCCDimension*>> Header;
    for (int32_t I = 0; I < FHeaderCoords->Count(); ++I) {
        const TCCCalcSheetCoord* Coord = FHeaderCoords->Get(I);
        TField* Field = DataSet->FindField(Coord->FieldName());
        const TCCDimension* Dimension = FSheetDimensions->findByName(Coord->Lines());
        if (Field && Dimension)
            Header.emplace_back(Field, Dimension);
    }

    // The positions are collected before the first edit, so a write that changes the order of the
    // records neither skips nor repeats one.
    std::vector<TBookmark> Records;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Records.push_back(DataSet->GetBookmark());
    TCCDimensions RecordHeader;
    TCCDimensions Search;
    for (const TBookmark& Record : Records) {
        DataSet->GotoBookmark(Record);
        // Header values belong to one record and are made anew for the next.
        RecordHeader.Clear();
        for (const auto& [Field, Dimension] : Header) {
            auto Copy = std::make_unique<TCCDimension>();
            Copy->Assign(Dimension);
            Copy->SetValue(Field->AsString());
            RecordHeader.Add(std::move(Copy));
        }
        for (const TWriteCoord& Line : Lines) {
            // The row dimensions are shared by all records, so they need the current record's
            // values before the search is put together.
            for (const auto& [Field, Dimension] : Line.RowFields)
                Dimension->SetValue(Field->AsString());
            Search.Clear();
            Search.Add(RecordHeader);
            Search.Add(*Line.Dimensions);
            const TCCCell* Cell = FCells->getSimilarCellByDimensions(Search, *Table);
            // Without a cell the field keeps its value, and the record is not opened for editing
            // on this coordinate's account.
            if (!Cell)
                continue;
            const std::string& FieldName = Line.Coord->FieldName();
            TField* Field = DataSet->FindField(FieldName);
            // A field outside the data set is offered to the callback, once for each record that
            // has a matching cell.
            if (!Field) {
                if (Callback)
                    Callback->SetFieldValue(FieldName, Cell->Amount());
                continue;
            }
            // Comes round again for further coordinates of the same record; a data set already in
            // edit mode stays in it.
            DataSet->Edit();
            try {
                Field->SetAsString(Cell->Amount());
            } catch (const EAbort&) {
                throw;
            } catch (const Exception&) {
                throw ENError(FieldWriteError(Field->DisplayName(), Cell->Amount()));
            }
        }
    }
    // The loop has no Post of its own: moving to the next record closes the edit of the one
    // before, and the last one edited is closed here.
    if (DataSet->Editing())
        DataSet->Post();
    Walk.End();
}

// Builds the new cells aside in four steps: cells from the document, old cells of rows that still
// exist, fillers for empty pairs, then constants and totals. Each later step adds only what a
// lookup in the new cells does not find, so the document's values take precedence. The lookup
// table is rebuilt for each step to include the cells added before it.
void TCCCellData::DocDataSetToCellData(TDataSet* DataSet) {
    if (!DataSet || FSheetDimensions->Count() == 0)
        return;
    std::string Missing;
    std::unique_ptr<TCCCells> New = getCellsFromDocDataSet(*DataSet, Missing);
    syncDimensions(New.get(), true);
    // Taken before old cells are added, so these are the rows the document itself gave.
    const std::unique_ptr<TCCCells> Rows = New->getUniqueCells(dtRow);

    // Cells of the rows still in the document that the document does not hold.
    {
        const std::unique_ptr<TIndexStringList> Table = New->getCellsTable();
        for (int32_t I = 0; I < FCells->Count(); ++I) {
            const TCCCell* Cell = FCells->Get(I);
            if (!Cell->IsMainGroupCell())
                continue;
            // Suppose the document gives row A in column Sum, and the old sheet has A/Sum, A/Note
            // and B/Sum. B/Sum goes with its row, A/Sum is already there, and A/Note is copied.
            if (!New->getSimilarCellByDimensions(Cell->Dimensions().RowDims(), *Table) ||
                New->getSimilarCellByDimensions(Cell->Dimensions(), *Table))
                continue;
            // A copy, because the old list still owns its cells and is replaced as a whole further
            // down.
            auto Copy = std::make_unique<TCCCell>();
            Copy->Assign(Cell);
            New->Add(std::move(Copy));
        }
    }
    // Every row in every column.
    {
        const std::unique_ptr<TIndexStringList> Table = New->getCellsTable();
        // Columns come from the old sheet, so one that the document does not fill still appears.
        // With 3 rows and 4 columns, 12 pairs are looked up.
        const std::unique_ptr<TCCCells> Columns = FCells->getUniqueCells(dtColumn);
        for (int32_t R = 0; R < Rows->Count(); ++R) {
            for (int32_t K = 0; K < Columns->Count(); ++K) {
                // No cell, and so no identifier, is made for a pair that has one.
                auto Dimensions = std::make_unique<TCCDimensions>();
                Dimensions->Add(Rows->Get(R)->Dimensions().RowDims());
                Dimensions->Add(Columns->Get(K)->Dimensions().ColDims());
                if (New->getSimilarCellByDimensions(*Dimensions, *Table))
                    continue;
                auto Filler = std::make_unique<TCCCell>();
                Filler->SetDimensions(std::move(Dimensions));
                Filler->SetCalculatedValue("-");
                New->Add(std::move(Filler));
            }
        }
    }
    // Constants and totals; totals only beside lines.
    {
        // Stays true for an empty list too, so totals are also dropped when the document gave no
        // cells. It is settled before the loop below adds constants.
        bool OnlyExtraSection = true;
        for (int32_t I = 0; I < New->Count() && OnlyExtraSection; ++I)
            OnlyExtraSection = New->Get(I)->IsExtraSectionCell();
        const std::unique_ptr<TIndexStringList> Table = New->getCellsTable();
        for (int32_t I = 0; I < FCells->Count(); ++I) {
            const TCCCell* Cell = FCells->Get(I);
            if (Cell->IsMainGroupCell() || (Cell->IsTotalCell() && OnlyExtraSection))
                continue;
            if (New->getSimilarCellByDimensions(Cell->Dimensions(), *Table))
                continue;
            auto Copy = std::make_unique<TCCCell>();
            Copy->Assign(Cell);
            New->Add(std::move(Copy));
        }
    }

    // The relations naming the cells freed here go with them; the grid makes
    // them anew when the sheet is shown. The rest is made from the new cells.
    SetCells(std::move(New));
    // Must follow the replacement of the cells, as it works on the sheet's current ones.
    syncExtraSectionCells(nullptr);
    syncCellProperties(nullptr);

    // A warning only: the sheet has already been replaced, and unknown dimensions were left out of
    // it.
    if (!Missing.empty())
        Utils::ShowMessage("Предупреждение. Попытка использовать в расчетном листе несуществующие измерения: " +
                           Missing + ".");
}

// Turns each amount coordinate into a template cell, then makes one cell per constant and one per
// record for the rest. It changes the sheet as well: the row numbers of the cells are merged into
// FFrameworkRows.
std::unique_ptr<TCCCells> TCCCellData::getCellsFromDocDataSet(TDataSet& DataSet, std::string& Missing) {
    Missing.clear();
    TDataSetWalk Walk(DataSet, true);

    // Maps a cell's identifier to its row entry. Main group cells of the old sheet start with an
    // empty entry, are given their stored one below, and get a new one when a record matches them.
    TIndexListWithValue Framework;
    for (int32_t I = 0; I < FCells->Count(); ++I)
        if (FCells->Get(I)->IsMainGroupCell())
            Framework.Add(FCells->Get(I)->CC_GUID(), std::string());
    {
        TStringList Entries;
        Entries.SetCommaText(FFrameworkRows);
        for (int I = 0; I < Entries.Count(); ++I) {
            // A stored entry has two "=": in "<identifier>=ROW_ID=3" the name is the identifier
            // and the value is "ROW_ID=3". Entries of cells no longer in the sheet are not found
            // and so drop out.
            const std::string Text = Entries.ValueFromIndex(I);
            if (Text.empty())
                continue;
            const int Found = Framework.IndexOf(Entries.Names(I));
            if (Found >= 0)
                Framework.setStringValue(Found, Text);
        }
    }

    TMissingNames MissingNames;
    TCCDimensions Header;
    for (int32_t I = 0; I < FHeaderCoords->Count(); ++I) {
        const TCCCalcSheetCoord* Coord = FHeaderCoords->Get(I);
        if (Coord->FieldName().empty())
            continue;
        // The field name goes in as the value, giving header dimensions the same form as an amount
        // line "Item=ITEM_ID"; the template loop below can then treat both alike.
        if (auto Copy = SheetDimensionCopy(*FSheetDimensions, Coord->Lines(), Coord->FieldName()))
            Header.Add(std::move(Copy));
        else
            MissingNames.Add(Coord->Lines());
    }

    std::vector<std::unique_ptr<TReadTemplate>> Templates;
    for (int32_t I = 0; I < FAmountCoords->Count(); ++I) {
        const TCCCalcSheetCoord* Coord = FAmountCoords->Get(I);
        const std::unique_ptr<TCCDimensions> Dimensions = CoordDimensions(*FSheetDimensions, *Coord, &MissingNames);
        if (Dimensions->Count() == 0)
            continue;
        auto Template = std::make_unique<TReadTemplate>();
        TCCDimensions& Mine = Template->Cell->Dimensions();
        Mine.Add(Header);
        Mine.Add(*Dimensions);
        // Parks the field name in the amount, where getCellFromRecord looks for it.
        Template->Cell->SetAmount(Coord->FieldName());
        // A row dimension's value names the field that gives it in each record.
        for (int32_t J = 0; J < Mine.Count(); ++J) {
            TCCDimension* D = Mine.Get(J);
            if (D->DimensionType() != dtRow || D->IsExtraSectionDimension() || D->IsTotalDimension())
                continue;
            // The name moves to the list together with its dimension, and the value is cleared to
            // await a record. If the data set lacks that field, the value stays empty.
            Template->Fields.AddObject(D->Value(), D);
            D->SetValue(std::string());
        }
        Template->ExtraSection = Template->Cell->IsExtraSectionCell();
        Templates.push_back(std::move(Template));
    }

    // Indexes the old cells, so that a record whose cell already exists can take over its
    // identifier and properties.
    const std::unique_ptr<TIndexStringList> Table = FCells->getCellsTable();
    auto Result = std::make_unique<TCCCells>();
    // Constants come first and once, with row 0. No field value is read for them, so the position
    // of the data set does not matter.
    for (const auto& Template : Templates)
        if (Template->ExtraSection)
            Result->Add(getCellFromRecord(DataSet, *Template->Cell, Template->Fields, Framework, 0, *Table, *FCells));
    int32_t Row = 0;
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        // Counted from 1, since row 0 stands for the constants. With 10 records and 2 line
        // templates, 20 cells result.
        ++Row;
        for (const auto& Template : Templates)
            if (!Template->ExtraSection)
                Result->Add(
                    getCellFromRecord(DataSet, *Template->Cell, Template->Fields, Framework, Row, *Table, *FCells));
    }
    Walk.End();

    TStringList Entries;
    // Cells that no record matched keep their earlier entry.
    for (int I = 0; I < Framework.Count(); ++I)
        Entries.Add(Framework.Strings(I) + "=" + Framework.getStringValue(I));
    FFrameworkRows = Entries.CommaText();
    Missing = MissingNames.CommaText();
    return Result;
}

// Works on the template itself: its dimensions are overwritten with the values of the current
// record and then serve as the search key. The cell returned is a separate copy, so the template
// can be used again for the next record.
std::unique_ptr<TCCCell> TCCCellData::getCellFromRecord(TDataSet& DataSet, TCCCell& Template,
                                                        const TStrings& FieldList,
                                                        TIndexListWithValue& FrameworkHash, int32_t RowNumber,
                                                        const TIndexStringList& CellsTable,
                                                        const TCCCells& Cells) const {
    const bool ExtraSection = Template.IsExtraSectionCell();
    for (int I = 0; I < FieldList.Count(); ++I) {
        const std::string& Name = FieldList.Strings(I);
        if (Name.empty())
            continue;
        if (const TField* Field = DataSet.FindField(Name))
            static_cast<TCCDimension*>(FieldList.Objects(I))
                ->SetValue(ExtraSection ? std::string() : Field->AsString());
    }

    // The values must be in the template by now, as they are what the old cell is found by.
    const TCCCell* Similar = Cells.getSimilarCellByDimensions(Template.Dimensions(), CellsTable);
    auto Cell = std::make_unique<TCCCell>();
    Cell->Assign(Similar ? Similar : &Template);
    // Without a new identifier, cells made from one template would share the template's.
    if (!Similar)
        Cell->regenGUID();
    const std::string Entry = "ROW_ID=" + std::to_string(RowNumber);
    // A new cell cannot be in the list yet. A matched one may be missing too, since only main
    // group cells were entered, hence the test of Found and not of Similar.
    const int Found = Similar ? FrameworkHash.IndexOf(Cell->CC_GUID()) : -1;
    if (Found < 0)
        FrameworkHash.Add(Cell->CC_GUID(), Entry);
    else
        FrameworkHash.setStringValue(Found, Entry);

    const std::string& FieldName = Template.Amount();
    // Without a field name a matched cell keeps the amount it had.
    if (!FieldName.empty()) {
        std::string Value;
        const TField* Field = DataSet.FindField(FieldName);
        // Lines read their field directly. Constants, and lines whose field the data set lacks,
        // ask the callback: a constant RATE calls GetFieldValue(0, "RATE"). With no callback or an
        // empty answer the amount becomes "0".
        if (Field && !ExtraSection)
            Value = Field->AsString();
        else if (const ComPtr<ICellDataCallback> Callback = OfferedCallback(FDocumentClientObject))
            Value = Callback->GetFieldValue(RowNumber, FieldName);
        Cell->SetAmount(Value.empty() ? "0" : Value);
    }
    // A new cell shows "-" even when it has an amount, as the fillers do; a matched one shows the
    // amount just read.
    Cell->SetCalculatedValue(Similar ? Cell->Amount() : "-");
    return Cell;
}
