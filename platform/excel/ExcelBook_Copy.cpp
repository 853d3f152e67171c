// Copying a sheet into a workbook, from the same workbook or another one.

#include "platform/excel/ExcelBook.h"

#include "platform/excel/XlsxSheetCopy.h"
#include "platform/rtl/ScopeGuards.h"

#include <map>

namespace Excel::Detail {

std::size_t TBookData::CopySheetFrom(TBookData& From, std::size_t Index, std::size_t Position) {
    CheckOpen();
    From.CheckOpen();
    Position = std::min(Position, FEntries.size());
    const bool SameBook = &From == this;
    // Taken before the shell moves: From's entries still stand as they were.
    const calc::SheetId SourceId = From.FEntries[Index].Calc;
    const std::size_t CalcAt = CalcPosition(Position);

    // The shell's copy brings the parts, rows, columns, merges, protection,
    // code name and the names the engine does not hold; the engine's brings
    // the cells and names.
    XlsxSheet& Placed = XlsxSheetCopy::Copy(FShell, From.FShell, Index, Position);
    TScopeExit Undo([&] { FShell.RemoveSheet(Position); });
    calc::SheetId Id = calc::NoSheet;
    if (SourceId != calc::NoSheet)
        Id = Calc.CopySheet(*From.Calc.SheetById(SourceId), CalcAt, Placed.Name).Id();
    Undo.Dismiss();
    InsertEntry(Position, Id);
    if (Id == calc::NoSheet)
        return Position;

    if (!SameBook) {
        // The cells' formats come into this book's styles, what rides beside
        // them into its extras.
        std::map<uint32_t, uint32_t> Styles;
        calc::Sheet& Copy = *Calc.SheetById(Id);
        std::vector<std::pair<calc::CellAddress, calc::CellAttributes>> Cells;
        Copy.ForEachCell(calc::RangeAddress::Rows(0, calc::MaxRows - 1),
                         [&](calc::CellAddress A, const calc::CellView& V) {
                             if (V.Attributes.Style != 0 || V.Attributes.Tag != 0)
                                 Cells.emplace_back(A, V.Attributes);
                         });
        for (auto& [A, Attr] : Cells) {
            if (Attr.Style != 0) {
                auto [It, New] = Styles.try_emplace(Attr.Style, 0);
                if (New)
                    It->second = FShell.Styles.Import(From.FShell.Styles, Attr.Style);
                Attr.Style = It->second;
            }
            if (Attr.Tag != 0 && Attr.Tag != PinTag)
                Attr.Tag = From.Extra(Attr.Tag) ? AddExtra(From.FExtras[Attr.Tag - 1]) : 0;
            Copy.SetAttributes(A, Attr);
        }
    }

    // Hidden names (macro bindings among them) stay hidden in the copy.
    std::vector<std::pair<std::pair<std::string, calc::SheetId>, TNameExtra>> Extras;
    for (const auto& [Key, Extra] : From.FNameExtras) {
        if (Key.second == SourceId)
            Extras.push_back({{Key.first, Id}, Extra});
        else if (Key.second == calc::NoSheet && !SameBook && !FNameExtras.contains(Key))
            Extras.push_back({Key, Extra});
    }
    for (auto& [Key, Extra] : Extras)
        FNameExtras[Key] = std::move(Extra);
    return Position;
}

} // namespace Excel::Detail
