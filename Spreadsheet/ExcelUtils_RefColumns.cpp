// ExcelUtils: adding, rewriting and deleting reference-data columns, the
// screen frozen while a sheet is rebuilt, and the PARAMS text that carries
// the sheet's ID texts while the book is stored.

#include "Spreadsheet/ExcelUtils.h"

#include "platform/rtl/ScopeGuards.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace ExcelUtils {

namespace {

// The largest column number of a reference-column list; 0 when it is empty.
int32_t LastRefColumn(const TStrings& List) {
    int32_t Last = 0;
    for (int I = 0; I < List.Count(); ++I)
        Last = std::max(Last, RefColumnNumber(List, I));
    return Last;
}

// Whether the column parameter text is a REFSID of the list, as given or as
// the header cell would keep it.
bool HasRefColumn(const TStringList& List, const std::string& Params, const std::string& Stored) {
    int Index = 0;
    return List.Find(Params, Index) || List.Find(Stored, Index);
}

// The caption and REFSID of a reference-data column's header cell from its
// parameter text.
void WriteRefHeader(const Excel::Range& Cell, const TStringList& Params) {
    Cell.SetValue("'" + Params.Values("CAPTION"));
    SetRangeIDValue(Cell, std::string(RefsIDKey), Params.CommaText());
}

// The first free CALCULATED number above the highest in use: a name that
// lost its range still holds its number.
int32_t NextCalculatedNumber(const Excel::Worksheet& Sheet) {
    const std::vector<int32_t> Used = NumberedNames(Sheet, CalculatedPrefix);
    return Used.empty() ? 1 : Used.back() + 1;
}

void AddRefColumn(const Excel::Worksheet& Sheet, const std::string& Text) {
    TStringList Params;
    Params.SetCommaText(Text);
    const std::string Stored = Params.CommaText();
    // A column without a REFSID could never be found, rewritten or deleted.
    if (Stored.empty())
        return;

    TStringList Columns;
    GetRefColumns(Sheet, Columns);
    if (HasRefColumn(Columns, Text, Stored))
        return;
    int32_t C = LastRefColumn(Columns);
    if (C == 0)
        C = Sheet.Range(AmountRangeName).Column();

    Sheet.Cells(1, C + 1).EntireColumn().Insert();
    const Excel::Range Added = Sheet.Cells(1, C + 1).EntireColumn();
    const int32_t Column = Added.Column();
    Sheet.Range(Sheet.Cells(Sheet.Range(HeaderRangeName).Row(), Column), Sheet.Cells(GridRows, Column))
        .SetName(std::string(CalculatedPrefix) + std::to_string(NextCalculatedNumber(Sheet)));

    // The new column takes the formats of the one to its left, not its content.
    const Excel::Range Previous = Sheet.Cells(1, C).EntireColumn();
    Previous.SetColumnWidth(16.86);
    Previous.AutoFill(Sheet.Range(Previous, Added));
    Added.ClearContents();

    WriteRefHeader(Sheet.Application().Intersect(Sheet.Range(HeaderRangeName), Added), Params);
    const std::string Address = Added.Address();
    Sheet.Range(Address + " " + std::string(TotalRangeName))
        .SetValue("=SUM(" + Address + " " + std::string(RowsRangeName) + ")");
    Sheet.Range(HeaderRangeName).EntireRow().AutoFit();
}

} // namespace

TScreenFreeze::TScreenFreeze(const Excel::Application& App)
    : FApp(App), FScreenUpdating(App.ScreenUpdating()), FInteractive(App.Interactive()) {
    // A failure half way puts back what was already changed.
    TScopeFailure Back([this] { Restore(); });
    FApp.SetScreenUpdating(false);
    FApp.SetInteractive(false);
}

TScreenFreeze::~TScreenFreeze() {
    // Never throws out of a destructor: a failure here leaves the flags as they are.
    try {
        Restore();
    } catch (...) {
    }
}

void TScreenFreeze::Restore() const {
    FApp.SetInteractive(FInteractive);
    FApp.SetScreenUpdating(FScreenUpdating);
}

void AddRefColumns(const Excel::Worksheet& Sheet, const TStrings& Params) {
    WithBookError("Ошибка при добавление справочных данных: \"%s\".\rВозможна некорректная работа.", [&] {
        const TScreenFreeze Frozen(Sheet.Application());
        for (int I = 0; I < Params.Count(); ++I)
            AddRefColumn(Sheet, Params[I]);
    });
}

void UpdateRefColumns(const Excel::Worksheet& Sheet, const TStrings& OldIDs,
                      const TStrings& NewParams) {
    WithBookError("Ошибка при изменении справочных данных: \"%s\".\rВозможна некорректная работа.", [&] {
        TStringList Columns;
        GetRefColumns(Sheet, Columns);
        for (int I = OldIDs.Count() - 1; I >= 0; --I) {
            int Index = 0;
            if (!Columns.Find(OldIDs[I], Index))
                continue;
            TStringList Params;
            Params.SetCommaText(NewParams[I]);
            // An empty text would leave the column without its REFSID.
            if (Params.Count() == 0)
                continue;
            WriteRefHeader(RefColumnHeader(Sheet, RefColumnNumber(Columns, Index)), Params);
        }
    });
}

void DeleteRefColumns(const Excel::Worksheet& Sheet, const TStrings& IDs) {
    WithBookError("Ошибка при удалении справочных данных: \"%s\".\rВозможна некорректная работа.", [&] {
        TStringList Columns;
        GetRefColumns(Sheet, Columns);
        for (int I = IDs.Count() - 1; I >= 0; --I) {
            int Index = 0;
            if (!Columns.Find(IDs[I], Index))
                continue;
            const int32_t Deleted = RefColumnNumber(Columns, Index);
            Sheet.Cells(1, Deleted).EntireColumn().Delete();
            Columns.Delete(Index);
            // The columns right of it moved one to the left.
            for (int J = 0; J < Columns.Count(); ++J)
                if (const int32_t C = RefColumnNumber(Columns, J); C > Deleted)
                    SetRefColumnNumber(Columns, J, C - 1);
        }
    });
}

// ---- The PARAMS text ----

std::string GetBookRangeIDs(const Excel::Worksheet& Sheet, bool WithRows,
                            const std::string& TemplateID) {
    return WithBookError("Ошибка при сохранении книги: \"%s\".", [&] {
        TStringList Pairs;
        // A later cell of the same address takes the earlier one's place.
        std::unordered_map<std::string, int> Index;
        auto Keep = [&](const Excel::Range& Cell) {
            const std::string ID = Cell.ID();
            if (ID.empty())
                return;
            const std::string Address = Cell.Address();
            if (const auto It = Index.find(Address); It != Index.end())
                Pairs.SetStrings(It->second, Address + "=" + ID);
            else
                Index.emplace(Address, Pairs.Add(Address + "=" + ID));
        };
        if (WithRows) {
            const Excel::Range Rows = Sheet.Range(RowsRangeName).Rows();
            const int32_t Count = Rows.Count();
            for (int32_t I = 1; I <= Count; ++I)
                Keep(Rows.Cells(I, 1));
        }
        TStringList Columns;
        GetRefColumns(Sheet, Columns);
        for (int I = 0; I < Columns.Count(); ++I)
            Keep(RefColumnHeader(Sheet, RefColumnNumber(Columns, I)));
        Pairs.Add(std::string(TemplateParam) + "=" + TemplateID);
        return Pairs.CommaText();
    });
}

void SetBookRangeIDs(const Excel::Worksheet& Sheet, const std::string& Params) {
    WithBookError("Ошибка при чтении книги: \"%s\".", [&] {
        TStringList Pairs;
        Pairs.SetCommaText(Params);
        for (int I = 0; I < Pairs.Count(); ++I) {
            const std::string Name = Pairs.Names(I);
            // Only address=ID text pairs carry IDs.
            if (Name.empty() || Name == TemplateParam)
                continue;
            Sheet.Range(Name).SetID(Pairs.ValueFromIndex(I));
        }
    });
}

} // namespace ExcelUtils
