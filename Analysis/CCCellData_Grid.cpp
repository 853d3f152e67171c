// The sheet object: its main table and its extra section in the host's grids.

#include "Analysis/CCCellData_Object.h"

#include "platform/db/Dbutils.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// The "ROW_ID" of a row whose first cell has no framework row: after all others.
const char* const kNoFrameworkRow = "2147483647";

TNDBGrid& GridOf(TNDBGrid* Grid) {
    if (!Grid)
        throw EInvalidOperation("No grid to show the sheet in");
    return *Grid;
}

TNDataSet& DataSetOf(const TNDBGrid& Grid) {
    auto* DataSet =
        Grid.DataSource() ? dynamic_cast<TNDataSet*>(Grid.DataSource()->DataSet()) : nullptr;
    if (!DataSet || !DataSet->DataStore())
        throw EDatabaseError("The grid shows no data set over a data store");
    return *DataSet;
}

// A length-prefixed part, so that no name or value runs into the next: the
// keys of one run tell every two different sets apart.
void AppendPart(std::string& Key, std::string_view Part) {
    Key += std::to_string(Part.size());
    Key += ':';
    Key += Part;
}

int32_t OrderOf(const std::string& Text) {
    return StrToIntDef(Text, 0);
}

using TGridEntry = TCCCellData::TGridEntry;
using TGridField = TCCCellData::TGridField;
using TGridLayout = TCCCellData::TGridLayout;
using TRows = std::vector<std::vector<std::string>>;

// The fields of one run in the order they are made, with what ordering them
// and building the rows needs besides.
struct TFieldsInWork {
    std::vector<TGridField> Fields;
    // Per field, per entry: the row key of the entry's cell.
    std::vector<std::vector<int32_t>> EntryKeys;
    // Per field its framework column ("" for none); the fields in the order they got one.
    std::vector<std::string> Positions;
    std::vector<int32_t> Positioned;

    int32_t Add(TGridField Field) {
        Fields.push_back(std::move(Field));
        EntryKeys.emplace_back();
        Positions.emplace_back();
        return static_cast<int32_t>(Fields.size() - 1);
    }
    void Append(int32_t Field, TCCCell* Cell, std::string Text, int32_t Key) {
        Fields[static_cast<std::size_t>(Field)].Entries.push_back({Cell, std::move(Text), 0});
        EntryKeys[static_cast<std::size_t>(Field)].push_back(Key);
    }
    void SetPosition(int32_t Field, const std::string& Col) {
        std::string& Position = Positions[static_cast<std::size_t>(Field)];
        if (!Position.empty() || Col.empty())
            return;
        Position = Col;
        Positioned.push_back(Field);
    }

    // The places of the positioned fields go to them in the order of their
    // positions; the others stay where they were made.
    void Order() {
        std::stable_sort(Positioned.begin(), Positioned.end(), [&](int32_t A, int32_t B) {
            return OrderOf(Positions[static_cast<std::size_t>(A)]) <
                   OrderOf(Positions[static_cast<std::size_t>(B)]);
        });
        std::vector<TGridField> Ordered;
        std::vector<std::vector<int32_t>> OrderedKeys;
        Ordered.reserve(Fields.size());
        OrderedKeys.reserve(Fields.size());
        auto Next = Positioned.begin();
        for (std::size_t F = 0; F < Fields.size(); ++F) {
            const std::size_t Take = Positions[F].empty() ? F : static_cast<std::size_t>(*Next++);
            Ordered.push_back(std::move(Fields[Take]));
            OrderedKeys.push_back(std::move(EntryKeys[Take]));
        }
        Fields = std::move(Ordered);
        EntryKeys = std::move(OrderedKeys);
    }
};

// The text a cell shows for Value: formatted by the cell's format binding
// when it has one.
std::string ShownText(const TCCCellProperties& Bindings, const TCCCell& Cell,
                      const std::string& Value) {
    const TCCCellProperty* Binding = Bindings.findByCell(&Cell);
    return Binding ? Binding->PropertyRec().CellFormat().FormatString(Value) : Value;
}

// The column field of a cell's column dimensions (in key order); an empty
// field name when no column dimension has a value.
TGridField NewColumnField(const std::vector<const TCCDimension*>& Columns,
                          const std::string& Width) {
    TCCDimensions Set;
    TGridField Field;
    for (const TCCDimension* D : Columns) {
        auto Copy = std::make_unique<TCCDimension>();
        Copy->Assign(D);
        Set.Add(std::move(Copy));
        if (D->Value().empty())
            continue;
        if (!Field.Caption.empty())
            Field.Caption += '|';
        Field.Caption += D->Value();
    }
    Field.FieldName = Set.getFieldName();
    Set.getGridFlags(Field.ReadOnly, Field.Visible);
    Field.Width = Width;
    return Field;
}

// The rows of the ordered fields, sorted by their framework rows, each entry
// given its final row number. FrameworkRow gives a cell's "ROW_ID".
template <class F> TRows BuildRows(TFieldsInWork& Work, std::size_t KeyCount, F&& FrameworkRow) {
    std::vector<TGridField>& Fields = Work.Fields;
    TRows Rows;
    std::vector<int32_t> RowOfKey(KeyCount, -1);
    const std::size_t RowWidth = Fields.size() + 2;
    // Rows in the order their keys are met field by field; an entry's Row is
    // its row's creation index until the rows are sorted.
    for (std::size_t Field = 0; Field < Fields.size(); ++Field) {
        std::vector<TGridEntry>& Entries = Fields[Field].Entries;
        for (std::size_t E = 0; E < Entries.size(); ++E) {
            int32_t& R = RowOfKey[static_cast<std::size_t>(Work.EntryKeys[Field][E])];
            if (R < 0) {
                R = static_cast<int32_t>(Rows.size());
                std::vector<std::string>& New = Rows.emplace_back(RowWidth);
                New[0] = IntToStr(R + 1);
                New[1] = FrameworkRow(*Entries[E].Cell);
                if (New[1].empty())
                    New[1] = kNoFrameworkRow;
            }
            Rows[static_cast<std::size_t>(R)][Field + 2] = Entries[E].Text;
            Entries[E].Row = R;
        }
    }

    std::vector<int32_t> Sorted(Rows.size());
    std::iota(Sorted.begin(), Sorted.end(), 0);
    std::stable_sort(Sorted.begin(), Sorted.end(), [&](int32_t A, int32_t B) {
        return OrderOf(Rows[static_cast<std::size_t>(A)][1]) <
               OrderOf(Rows[static_cast<std::size_t>(B)][1]);
    });
    TRows Result;
    Result.reserve(Rows.size());
    std::vector<int32_t> FinalOf(Rows.size());
    for (std::size_t K = 0; K < Sorted.size(); ++K) {
        FinalOf[static_cast<std::size_t>(Sorted[K])] = static_cast<int32_t>(K + 1);
        Result.push_back(std::move(Rows[static_cast<std::size_t>(Sorted[K])]));
        Result.back()[0] = IntToStr(static_cast<int64_t>(K) + 1);
    }
    for (TGridField& Field : Fields)
        for (TGridEntry& E : Field.Entries)
            E.Row = FinalOf[static_cast<std::size_t>(E.Row)];
    return Result;
}

// One run of laying the main-group cells out as a table: the fields met so
// far and the hashed lists that find a cell's fields, row and framework
// entry. Points at the sheet's cells; lives for one getGridLayout.
class TLayoutRun {
public:
    explicit TLayoutRun(const TCCCellData& Sheet) : FSheet(Sheet) {
        FFramework.SetCommaText(Sheet.FrameworkRows());
    }

    // The cell's texts into its row fields and its column field.
    void AddCell(TCCCell& Cell) {
        FRowKey.clear();
        FColumnKey.clear();
        FColumns.clear();
        FRowEntries.clear();
        for (const TCCDimension* D : Cell.Dimensions().SortedDimensions()) {
            if (D->DimensionType() == dtColumn) {
                FColumns.push_back(D);
                AppendPart(FColumnKey, D->Name());
                AppendPart(FColumnKey, D->Value());
            } else if (!D->Value().empty()) {
                const int32_t RowField = RowFieldOf(Cell, *D);
                FRowEntries.emplace_back(RowField, &CaptionOf(*D));
                AppendPart(FRowKey, D->Name());
                AppendPart(FRowKey, D->Value());
            }
        }
        const int32_t Key =
            FRowKeys.try_emplace(FRowKey, static_cast<int32_t>(FRowKeys.size())).first->second;
        for (const auto& [RowField, Text] : FRowEntries)
            FWork.Append(RowField, &Cell, *Text, Key);

        std::string Row, Col, Width;
        FSheet.getRowColFromFramework(Cell.CC_GUID(), Row, Col, Width, FFramework);
        const int32_t Field = ColumnFieldOf(Width);
        if (Field < 0)
            return;
        FWork.SetPosition(Field, Col);
        FWork.Append(Field, &Cell, ShownText(FSheet.CellProperties(), Cell, Cell.Amount()), Key);
    }

    // The fields in grid order and the rows they give.
    TGridLayout Finish() {
        FWork.Order();
        TGridLayout Layout;
        Layout.Rows = BuildRows(FWork, FRowKeys.size(), [&](const TCCCell& Cell) {
            return FSheet.getRowFromFramework(Cell.CC_GUID(), FFramework);
        });
        Layout.Fields = std::move(FWork.Fields);
        return Layout;
    }

private:
    // The row field of a dimension's name, made with its flags on first meeting.
    int32_t RowFieldOf(const TCCCell& Cell, const TCCDimension& D) {
        const auto [Found, New] = FRowFieldByName.try_emplace(D.Name(), -1);
        if (New) {
            TGridField Field;
            Field.FieldName = Cell.Dimensions().getFieldName(D);
            Field.ReadOnly = D.ReadOnlyDimension();
            Field.Visible = D.Visible();
            Field.Caption = D.Name();
            Found->second = FWork.Add(std::move(Field));
        }
        return Found->second;
    }

    // The column field of the current column key; -1 when the set gives no
    // field name. Width is that of the cell that meets the key first.
    int32_t ColumnFieldOf(const std::string& Width) {
        const auto [ByKey, NewKey] = FFieldByColumnKey.try_emplace(FColumnKey, -1);
        if (!NewKey)
            return ByKey->second;
        TGridField Field = NewColumnField(FColumns, Width);
        // By field name, which tells sets apart exactly: sets that differ
        // only in columns without a value share one field.
        if (!Field.FieldName.empty()) {
            const auto [ByName, NewName] = FColumnFieldByName.try_emplace(Field.FieldName, -1);
            if (NewName)
                ByName->second = FWork.Add(std::move(Field));
            ByKey->second = ByName->second;
        }
        return ByKey->second;
    }

    // Display captions by dimension identifier and value, each looked up once.
    const std::string& CaptionOf(const TCCDimension& D) {
        std::string Key;
        AppendPart(Key, D.DimensionID());
        AppendPart(Key, D.Value());
        const auto Found = FCaptions.find(Key);
        if (Found != FCaptions.end())
            return Found->second;
        return FCaptions.emplace(std::move(Key), D.Caption()).first->second;
    }

    const TCCCellData& FSheet;
    TIndexStringList FFramework;
    TFieldsInWork FWork;
    std::unordered_map<std::string, int32_t> FRowFieldByName;
    std::unordered_map<std::string, int32_t> FColumnFieldByName;
    // Column keys to their field (-1: none).
    std::unordered_map<std::string, int32_t> FFieldByColumnKey;
    std::unordered_map<std::string, int32_t> FRowKeys;
    std::unordered_map<std::string, std::string> FCaptions;
    // Working room of AddCell.
    std::string FRowKey;
    std::string FColumnKey;
    std::vector<const TCCDimension*> FColumns;
    std::vector<std::pair<int32_t, const std::string*>> FRowEntries;
};

} // namespace

std::string TCCCellData::TGridLayout::LayoutText() const {
    TStringList Lines;
    TStringList Parts;
    for (const TGridField& F : Fields) {
        Parts.Clear();
        Parts.Add(CCUtils::BoolTo01(F.ReadOnly));
        Parts.Add(CCUtils::BoolTo01(F.Visible));
        Parts.Add(F.Width);
        Parts.Add(F.Caption);
        Lines.Add(F.FieldName + "=" + Parts.CommaText());
    }
    return Lines.Text();
}

TCCCellData::TGridLayout TCCCellData::getGridLayout() const {
    TLayoutRun Run(*this);
    for (int32_t I = 0; I < FCells->Count(); ++I)
        if (TCCCell* Cell = FCells->Get(I); Cell->IsMainGroupCell())
            Run.AddCell(*Cell);
    return Run.Finish();
}

void TCCCellData::rebuildGridRelations(const TGridLayout& Layout) {
    FRelations->Clear();
    for (const TGridField& F : Layout.Fields) {
        if (!F.FieldName.starts_with("FC_"))
            continue;
        for (const TGridEntry& E : F.Entries)
            FRelations->Add(E.Cell, ctStandart, IntToStr(E.Row), F.FieldName);
    }
    syncFooterCellsRelations();
    if (isTotalCellTable()) {
        TStringList GUIDs;
        for (const TGridField& F : Layout.Fields) {
            GUIDs.SetCommaText(FFooterCellsRelations->getCellsByFieldName(F.FieldName));
            for (int I = 0; I < GUIDs.Count(); ++I)
                if (TCCCell* Total = FCells->findByGUID(GUIDs[I]))
                    FRelations->Add(Total, ctTotal, Total->getTotalRow(), F.FieldName);
        }
    }
    syncExtraRelations();
}

void TCCCellData::CellDataToGrid(TNDBGrid* Grid) {
    TNDBGrid& Target = GridOf(Grid ? Grid : FGrid);
    TNDataSet& DataSet = DataSetOf(Target);
    TNDataStore& Store = *DataSet.DataStore();
    Store.SetActive(false);

    const TGridLayout Layout = getGridLayout();
    createGridColumns(Layout.LayoutText(), &Target);
    rebuildGridRelations(Layout);

    Store.SetActive(true);
    Store.Clear();
    // Each text into its field's column, found by name: a layout line the
    // columns skipped must not shift the texts after it.
    std::vector<int> Columns;
    Columns.reserve(Layout.Fields.size() + 2);
    Columns.push_back(Store.GetFieldIndex("DATA_ID"));
    Columns.push_back(Store.GetFieldIndex("ROW_ID"));
    for (const TGridField& F : Layout.Fields)
        Columns.push_back(Store.GetFieldIndex(F.FieldName));
    std::vector<std::string> Items;
    for (const std::vector<std::string>& Row : Layout.Rows) {
        Items.assign(static_cast<std::size_t>(Store.FieldDefs().Count()), std::string());
        for (std::size_t I = 0; I < Row.size(); ++I)
            if (Columns[I] >= 0)
                Items[static_cast<std::size_t>(Columns[I])] = Row[I];
        Store.AddRow(Items);
    }
    if (Store.GetRecordCount() > 0) {
        DataSet.SetIndexFields("DATA_ID");
        Target.SetMainIndex(DataSet.IndexFields());
    }
    // Fields change only on a closed data set; open, the grid shows the rows
    // and the framework rows can be read back from it.
    DataSet.Open();
}

void TCCCellData::createGridColumns(const std::string& Fields, TNDBGrid* Grid) {
    TNDBGrid& Target = GridOf(Grid ? Grid : FGrid);
    TNDataSet& DataSet = DataSetOf(Target);
    TNDataStore& Store = *DataSet.DataStore();
    TDataSource* Source = Target.DataSource();
    Source->SetDataSet(nullptr);
    // However the build ends, the grid sees its data set again, then its new columns at once.
    TUpdateBracket Update(Target.Columns());
    TScopeExit Reconnect([&] { Source->SetDataSet(&DataSet); });
    DataSet.Close();
    DataSet.Fields().Clear();
    Store.FieldDefs().Clear();
    DataSet.SetIndexFields("");
    Target.SetMainIndex("");
    Target.Columns().Clear();

    Dbutils::AddFieldDef(&Store, "DATA_ID", Dbutils::ndtInt64);
    Dbutils::AddLargeintField(&DataSet, "DATA_ID");
    Dbutils::AddFieldDef(&Store, "ROW_ID", Dbutils::ndtInt64);
    Dbutils::AddLargeintField(&DataSet, "ROW_ID", " ");
    TColumnEh* RowColumn = Dbutils::AddColumn(&Target, "ROW_ID");
    RowColumn->SetColor(clGray);
    RowColumn->Font()->SetColor(clBlack);
    RowColumn->Title()->SetTitleButton(false);
    RowColumn->SetKernelVisible(false);
    RowColumn->SetReadOnly(true);

    TStringList Lines;
    Lines.SetText(Fields);
    TStringList Parts;
    for (int I = 0; I < Lines.Count(); ++I) {
        Parts.SetCommaText(Lines.ValueFromIndex(I));
        if (Parts.Count() < 4)
            continue;
        const std::string Name = Lines.Names(I);
        const bool ReadOnly = Parts[0] == "1";
        const bool Visible = Parts[1] == "1";
        TColumnEh* Column = FSheetDimensions->addToGrid(&Target, &DataSet, Name, Parts[3],
                                                        ReadOnly, Visible);
        Column->SetKernelVisible(Visible);
        Column->SetKernelRowHeader(ReadOnly && Name.starts_with("FR_"));
        int32_t Width = 0;
        if (TryStrToInt(Parts[2], Width) && Width != -1)
            Column->SetWidth(Width);
    }
    Target.SetMainIndex(DataSet.IndexFields());
    Target.SetKernelMultiColumn(Target.Columns().Count() > 1);
}

void TCCCellData::ExtraSectionToGrid(TNDBGrid* Grid) {
    TNDBGrid& Target = GridOf(Grid ? Grid : FGridExtraSection);
    TNDataSet& DataSet = DataSetOf(Target);
    TNDataStore& Store = *DataSet.DataStore();
    DataSet.Close();
    Store.SetActive(false);
    {
        TUpdateBracket Update(Store);
        TControlsDisabled Disabled(DataSet);
        std::vector<std::vector<std::string>> Rows;
        std::string Name, Value;
        for (int32_t I = 0; I < FCells->Count(); ++I) {
            const TCCCell* Cell = FCells->Get(I);
            if (!Cell->IsExtraSectionCell())
                continue;
            getExtraSectionNameValue(*Cell, Name, Value);
            if (Name.empty())
                continue;
            Rows.push_back({IntToStr(static_cast<int64_t>(Rows.size()) + 1), Name,
                            ShownText(*FCellProperties, *Cell, Value)});
        }
        Store.SetActive(true);
        Store.Clear();
        for (const std::vector<std::string>& Row : Rows)
            Store.AddRow(Row);
        if (Store.GetRecordCount() > 0) {
            DataSet.SetIndexFields("ID");
            Target.SetMainIndex(DataSet.IndexFields());
        }
    }
    if (!DataSet.IndexFields().empty())
        DataSet.Open();
}
