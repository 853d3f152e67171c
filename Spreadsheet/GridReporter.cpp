/*
 * Prints a grid into XML by reading the grid and its data set live. The header is written first
 * and in full, because the choice of columns is made from it, and the resulting list of columns
 * then drives the record rows and the totals row alike. A column's number is its position among
 * the visible ones in every section, so leaving columns out makes gaps and renumbers nothing.
 * Footer totals build up in the same pass over the records that writes the rows, so they can be
 * read only once it has ended.
 */
#include "Spreadsheet/GridReporter.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <optional>

namespace GridReporter {

std::vector<std::vector<const TTitleNodeEh*>> TitleLevels(const TDBGridEh& Grid) {
    const std::vector<TColumnEh*> Columns = Grid.VisibleColumns();
    std::vector<const TTitleNodeEh*> Node(Columns.size());
    std::vector<int> Acc(Columns.size());
    for (size_t C = 0; C < Columns.size(); ++C) {
        Node[C] = Grid.LeafTitleNode(Columns[C]);
        Acc[C] = Node[C]->Height();
    }
    std::vector<std::vector<const TTitleNodeEh*>> Levels;
    if (Columns.empty())
        return Levels;
    // Columns climb together by title rows: those at the lowest reached row
    // move up, so nodes spanning several rows stay put on the levels between.
    for (;;) {
        Levels.push_back(Node);
        // Acc is the height each column's title has reached so far. Say leaf A is 2 high and
        // leaves B and C are 1 high under a group G of height 1: Acc is 2, 1, 1, so B and C climb
        // to G while A stays, which gives the levels A B C and A G G. Now all three stand at 2 and
        // climb together.
        const int M = *std::min_element(Acc.begin(), Acc.end());
        bool Moved = false;
        for (size_t C = 0; C < Columns.size(); ++C) {
            if (Acc[C] != M || Node[C]->Host() == nullptr)
                continue;
            Node[C] = Node[C]->Host();
            Acc[C] += Node[C]->Height();
            Moved = true;
        }
        if (!Moved) {
            // The pass that moves nothing has already pushed its row, in which the lowest columns
            // have no host left; in the example above that is the node over A and G, which is not
            // a title row. A lone level is the leaves themselves and is kept.
            if (Levels.size() > 1)
                Levels.pop_back();
            break;
        }
    }
    return Levels;
}

} // namespace GridReporter

XmlElement TGridReporter::GetPrintData(const std::string& RootName) const {
    const XmlElement Root = XmlDocument::Create().CreateElement(RootName);
    GetPrintData(Root);
    return Root;
}

void TGridReporter::GetPrintData(const XmlElement& XML) const {
    if (FGrid == nullptr)
        throw Exception("TGridReporter: the grid to print is not set");
    const XmlElement Header = XML.AppendElement("HEADER");
    WriteHeader(Header);
    // The header must be complete before SelectColumns shows it to the handler and removes cells
    // from it. The two arguments may be evaluated in either order, so the handler cannot count on
    // ROWS being present or absent.
    WriteRows(XML.AppendElement("ROWS"), SelectColumns(Header));
    WriteParams(XML.AppendElement("PARAMS"));
}

std::vector<TGridReporter::TPrinted> TGridReporter::SelectColumns(const XmlElement& Header) const {
    const std::vector<TColumnEh*> Visible = FGrid->VisibleColumns();
    const std::vector<bool> Selected =
        FOnSelectGridColumns ? FOnSelectGridColumns(Header) : std::vector<bool>();
    auto Printed = [&Selected](size_t C) { return C >= Selected.size() || Selected[C]; };
    std::vector<TPrinted> Columns;
    for (size_t C = 0; C < Visible.size(); ++C)
        if (Printed(C))
            Columns.push_back({Visible[C], IntToStr(static_cast<int64_t>(C))});
    // With three visible columns and the answer {true, false}, column 2 lies past the end and
    // prints: the list is numbered 0 and 2, and the cells with COLUMN 1 go from all title rows.
    if (Columns.size() < Visible.size())
        for (const XmlElement& Cell : Xmlutils::GetChildElements(Header, "CELL"))
            if (!Printed(static_cast<size_t>(StrToInt(Cell.GetAttribute("COLUMN")))))
                Header.RemoveChild(Cell);
    return Columns;
}

void TGridReporter::WriteHeader(const XmlElement& Header) const {
    const std::vector<TColumnEh*> Columns = FGrid->VisibleColumns();
    auto Levels = GridReporter::TitleLevels(*FGrid);
    const int LevelCount = static_cast<int>(Levels.size());
    const int ColumnCount = static_cast<int>(Columns.size());
    // Levels run bottom first while ROW counts from the top, so going down from the last level
    // meets a title at its top left corner. The corner takes the caption and the spans. Positions
    // it covers become nullptr in this local copy and still get a cell, with an empty caption and
    // spans of 1.
    for (int L = LevelCount - 1; L >= 0; --L) {
        for (int C = 0; C < ColumnCount; ++C) {
            int RowSpan = 1;
            int ColumnSpan = 1;
            std::string Caption;
            if (const TTitleNodeEh* Node = Levels[L][C]) {
                Caption = Node->Text();
                for (int K = L - 1; K >= 0 && Levels[K][C] == Node; --K) {
                    ++RowSpan;
                    Levels[K][C] = nullptr;
                }
                for (int D = C + 1; D < ColumnCount && Levels[L][D] == Node; ++D) {
                    ++ColumnSpan;
                    Levels[L][D] = nullptr;
                }
                // The two loops above cleared the left and top edges of the block, this one clears
                // its inside. For a title of 2 rows by 2 columns that is the single position
                // diagonal to the corner.
                for (int K = L - 1; K > L - RowSpan; --K)
                    for (int D = C + 1; D < C + ColumnSpan; ++D)
                        Levels[K][D] = nullptr;
            }
            Header.AppendElement("CELL").SetAttributes({{"ROW", IntToStr(LevelCount - 1 - L)},
                                                        {"COLUMN", IntToStr(C)},
                                                        {"WIDTH", IntToStr(Columns[C]->Width())},
                                                        {"ROW_SPAN", IntToStr(RowSpan)},
                                                        {"COLUMN_SPAN", IntToStr(ColumnSpan)},
                                                        {"CAPTION", Caption}});
        }
    }
    Header.SetAttributes({{"COLUMN_COUNT", IntToStr(ColumnCount)}, {"ROW_COUNT", IntToStr(LevelCount)}});
}

void TGridReporter::WriteRows(const XmlElement& Rows, const std::vector<TPrinted>& Columns) const {
    TDataSet* DataSet = FGrid->DataSet();
    if (DataSet == nullptr)
        return;
    // Declared in this order so that, on the way out, the handler comes back
    // first, then the controls, then the record (with controls on again the
    // grid shows it).
    TCursorKeeper<TDataSet> Position(*DataSet);
    TControlsDisabled<TDataSet> Controls(*DataSet);
    TRestoreValue<TDataSetNotifyEvent> Scroll(DataSet->AfterScroll, nullptr);

    // A printed column's total is the footer of the first column showing its
    // field; those footers come from this walk rather than one of their own.
    std::vector<TColumnEh*> Footed;
    for (const TPrinted& Printed : Columns) {
        TColumnEh* Column = FGrid->FindFieldColumn(Printed.Column->FieldName());
        // Footed gets exactly one entry per printed column, since the totals loop pairs the two
        // lists by position.
        Footed.push_back(Column != nullptr ? Column : Printed.Column);
    }
    std::optional<TDBGridEh::TFooterWalk> Totalled;
    if (FShowTotals)
        Totalled.emplace(*FGrid, std::vector<const TColumnEh*>(Footed.begin(), Footed.end()));
    int Index = 0;
    DataSet->First();
    while (!DataSet->Eof()) {
        // Next runs when the body is left, after the row is written, so the display texts and the
        // parameter handler all see the record the row is for.
        TScopeExit Advance([DataSet] { DataSet->Next(); });
        if (Totalled)
            Totalled->Add();
        const XmlElement Row = Rows.AppendElement("ROW");
        Row.SetAttribute("INDEX", IntToStr(Index++));
        for (const TPrinted& Printed : Columns)
            Row.AppendElement("COLUMN").SetAttributes(
                {{"INDEX", Printed.Index},
                 {"VALUE", Printed.Column->DisplayText()},
                 {"PARAMS", FOnGetGridCellParams ? FOnGetGridCellParams(Printed.Column->FieldName())
                                                 : std::string()}});
    }
    if (!Totalled)
        return;
    Totalled->Finish();
    const XmlElement Totals = Rows.AppendElement("ROW");
    // Index has grown by one per record: after three records the rows are 0 to 2 and the totals
    // row is 3, and with no records the totals row is 0.
    Totals.SetAttribute("INDEX", IntToStr(Index));
    for (size_t C = 0; C < Columns.size(); ++C) {
        const std::string& FieldName = Columns[C].Column->FieldName();
        const std::string Value = FGrid->GetFooterValue(0, Footed[C]);
        Totals.AppendElement("COLUMN").SetAttributes(
            {{"INDEX", Columns[C].Index},
             {"VALUE", Value},
             {"PARAMS", FOnGetGridFooterParams ? FOnGetGridFooterParams(FieldName, Value) : ""}});
    }
}

void TGridReporter::WriteParams(const XmlElement& Params) const {
    TStringList Items;
    Items.SetCommaText(FHeaderParams);
    for (int I = 0; I < Items.Count(); ++I)
        Params.AppendElement("PARAM").SetAttributes({{"INDEX", IntToStr(I)}, {"VALUE", Items[I]}});
}
