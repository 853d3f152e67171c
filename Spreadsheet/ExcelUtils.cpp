// ExcelUtils: cell ID texts, the reference-column list, the calc sheet and
// its book, numbered names, range shapes and the book error.

#include "Spreadsheet/ExcelUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace ExcelUtils {

namespace {

// Column numbers ride in a string list's objects as the runtime does it.
TObject* NumberObject(int32_t Number) {
    // The number is widened to pointer width before the cast, and RefColumnNumber undoes it in
    // reverse order. The result is never a real object, so a list holding it must not own or
    // dereference its objects.
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(Number));
}

// "'<sheet>'!<name>": how a sheet-level name lists, quotes in the sheet's
// name doubled.
std::string SheetLevelName(const std::string& SheetName, std::string_view Name) {
    // A sheet called O'Neil gives 'O''Neil'!name. IsCalcSheet compares this text exactly, so
    // without the doubling such a sheet would not be recognised.
    return "'" + StringReplace(SheetName, "'", "''", {rfReplaceAll}) + "'!" + std::string(Name);
}

// The number n of Prefix<n> (decimal, no leading zero); 0 when Name is not one.
int32_t NameNumber(std::string_view Name, std::string_view Prefix) {
    // Rejecting a name no longer than Prefix also guarantees at least one character after it,
    // which the front() call below relies on. The prefix is compared without regard to case.
    if (Name.size() <= Prefix.size() || !SameText(Name.substr(0, Prefix.size()), Prefix))
        return 0;
    const std::string_view Digits = Name.substr(Prefix.size());
    // With prefix CALCULATED, "CALCULATED12" goes on to give 12, while "CALCULATED012" and
    // "CALCULATED1A" give 0. Signs and spaces are refused here, before the conversion could accept
    // them.
    if (Digits.front() == '0' ||
        !std::all_of(Digits.begin(), Digits.end(), [](char C) { return C >= '0' && C <= '9'; }))
        return 0;
    int32_t N = 0;
    // Digits too large for 32 bits also end as 0, so callers can treat 0 as "not a numbered name".
    return TryStrToInt(Digits, N) ? N : 0;
}

} // namespace

// ---- Cell ID texts ----

std::string GetRangeIDValue(const Excel::Range& Range, const std::string& Name) {
    TStringList Pairs;
    Pairs.SetCommaText(Range.ID());
    return Pairs.Values(Name);
}

void SetRangeIDValue(const Excel::Range& Range, const std::string& Name, const std::string& Value) {
    TStringList Pairs;
    Pairs.SetCommaText(Range.ID());
    // The ID is one string, so a change to one key means parsing all pairs and writing them back.
    // CommaText quotes a pair containing commas, which lets a REFSID value be a comma text itself.
    Pairs.SetValues(Name, Value);
    Range.SetID(Pairs.CommaText());
}

// ---- Reference-data columns ----

void GetRefColumns(const Excel::Worksheet& Sheet, TStringList& List) {
    List.Clear();
    // Duplicate handling takes effect only on a sorted list. As the columns are read left to
    // right, a text found in columns 4 and 6 keeps 4.
    List.SetDuplicates(dupIgnore);
    List.SetCaseSensitive(true);
    List.SetSorted(true);
    // The intersection keeps the loop from walking a whole 256-column header row. It is null when
    // the two do not overlap, and the list then stays empty.
    const Excel::Range Header =
        Sheet.Application().Intersect(Sheet.Range(HeaderRangeName), Sheet.UsedRange());
    if (Header.IsNull())
        return;
    const int32_t Count = Header.Columns().Count();
    for (int32_t I = 1; I <= Count; ++I) {
        const Excel::Range Cell = Header.Cells(1, I);
        const std::string RefsID = GetRangeIDValue(Cell, std::string(RefsIDKey));
        // The cell's own column: the used range need not begin in column A.
        if (!RefsID.empty())
            List.AddObject(RefsID, NumberObject(Cell.Column()));
    }
}

int32_t RefColumnNumber(const TStrings& List, int Index) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(List.Objects(Index)));
}

void SetRefColumnNumber(TStrings& List, int Index, int32_t Column) {
    // The text, and with it the sort position, is untouched, so indexes into the list remain
    // valid.
    List.SetObjects(Index, NumberObject(Column));
}

Excel::Range RefColumnHeader(const Excel::Worksheet& Sheet, int32_t Column) {
    // Row 1 merely picks out the column; the header range decides which row the resulting cell is
    // in.
    return Sheet.Application().Intersect(Sheet.Range(HeaderRangeName),
                                         Sheet.Cells(1, Column).EntireColumn());
}

// ---- The calc sheet and its book ----

bool IsCalcSheet(const Excel::Worksheet& Sheet) {
    // The marker includes the sheet's current name, so a workbook-level name with the same bare
    // text does not make a sheet a calc sheet.
    const std::string Marker = SheetLevelName(Sheet.Name(), CalcSheetName);
    const Excel::Names Own = Sheet.Names();
    const int32_t Count = Own.Count();
    for (int32_t I = 1; I <= Count; ++I)
        if (Own.Item(I).Name() == Marker)
            return true;
    return false;
}

Excel::Worksheet GetCalcSheet(const TNOleContainer& Container) {
    return WithBookError("Ошибка при работе с книгой: \"%s\".\rВозможна некорректная работа.", [&] {
        // Emptiness is tested before OleObject is used, so an empty container yields a null sheet
        // instead of an error message.
        if (IsContainerEmpty(Container))
            return Excel::Worksheet();
        const Excel::Worksheets Sheets = Container.OleObject().Worksheets();
        const int32_t Count = Sheets.Count();
        for (int32_t I = 1; I <= Count; ++I) {
            const Excel::Worksheet Sheet = Sheets.Item(I);
            if (IsCalcSheet(Sheet))
                return Sheet;
        }
        return Excel::Worksheet();
    });
}

bool IsContainerEmpty(const TNOleContainer& Container) {
    return Container.State() == osEmpty;
}

int32_t GetExcelVersion(const TNOleContainer& Container) {
    const std::string Version = Container.OleObject().Application().Version();
    const size_t Dot = Version.find('.');
    int32_t Major = 0;
    if (Dot == std::string::npos || !TryStrToInt(std::string_view(Version).substr(0, Dot), Major))
        return -1;
    return Major;
}

std::string GetUniqueSheetName(const Excel::Workbook& Book, const std::string& Name) {
    constexpr int MaxSheetName = 31;
    // Sheets covers chart sheets as well as worksheets, and the two kinds share one set of names.
    const Excel::Sheets Sheets = Book.Sheets();
    std::vector<std::string> Taken;
    const int32_t Count = Sheets.Count();
    for (int32_t I = 1; I <= Count; ++I)
        Taken.push_back(Sheets.Item(I).Name());
    std::string Suffix;
    for (int N = 1;; ++N) {
        if (N > 1)
            Suffix = " (" + std::to_string(N) + ")";
        // The name gives way to the suffix: if a 31-character name is taken, " (2)" leaves 27 of
        // its characters and " (10)" leaves 26. Lengths are in characters, not bytes, which
        // matters for Cyrillic names. Suffixes differ on each pass, so the loop ends once the
        // taken names run out.
        const std::string Candidate =
            Utf8Copy(Name, 0, MaxSheetName - Utf8Length(Suffix)) + Suffix;
        // Excel refuses a name that another sheet has in any case.
        if (std::none_of(Taken.begin(), Taken.end(),
                         [&](const std::string& T) { return AnsiSameText(T, Candidate); }))
            return Candidate;
    }
}

int32_t CountNumberedNames(const Excel::Worksheet& Sheet, const std::string& Prefix) {
    int32_t Count = 0;
    for (;; ++Count) {
        try {
            // A name that does not resolve may come back as a null range or as an exception, and
            // both end the count. With numbers 1, 2 and 4 present the result is 2, whereas
            // NumberedNames would list all three.
            if (Sheet.Range(Prefix + std::to_string(Count + 1)).IsNull())
                return Count;
        } catch (const std::exception&) {
            return Count;
        }
    }
}

std::vector<int32_t> NumberedNames(const Excel::Worksheet& Sheet, std::string_view Prefix) {
    // The set gives the ascending order and merges a number found at both sheet and workbook
    // level.
    std::set<int32_t> Numbers;
    auto Take = [&](std::string_view Bare) {
        if (const int32_t N = NameNumber(Bare, Prefix))
            Numbers.insert(N);
    };
    // The sheet's own names list as '<sheet>'!<name>; the workbook's bare.
    const Excel::Names Own = Sheet.Names();
    for (int32_t I = 1, Count = Own.Count(); I <= Count; ++I) {
        const std::string Listed = Own.Item(I).Name();
        // The last '!' is used because a sheet name may contain one itself. For a bare name rfind
        // gives npos, and adding 1 wraps to 0, so the whole text is taken.
        Take(std::string_view(Listed).substr(Listed.rfind('!') + 1));
    }
    const Excel::Names All = Sheet.Parent().Names();
    for (int32_t I = 1, Count = All.Count(); I <= Count; ++I) {
        const std::string Listed = All.Item(I).Name();
        // The workbook's collection also lists sheet-level names, other sheets' included. Those
        // carry a '!' and are skipped, since this sheet's own were taken above.
        if (Listed.find('!') == std::string::npos)
            Take(Listed);
    }
    return {Numbers.begin(), Numbers.end()};
}

void CheckCalcSheetRange(const Excel::Worksheet& Sheet, const std::string& Name, uint8_t Kind) {
    Excel::Range Range;
    try {
        Range = Sheet.Range(Name);
    } catch (const std::exception&) {
    }
    // A failed lookup leaves Range null, so a raised error and a null result lead to the same
    // message.
    if (Range.IsNull())
        throw Exception(Format("Некорректный расчетный лист.\rРасчетный лист не содержит "
                               "необходимого именованного диапазона \"%s\"",
                               {Name}));
    auto Shape = [&](const char* Fmt) {
        throw Exception(Format(Fmt, {Name}));
    };
    // Rows and columns are measured against the fixed grid: a single row must be 256 by 1 and a
    // single column 1 by 65536. The plural kinds test one dimension, so a block of 5 whole rows
    // passes as rkRows but fails as rkRow.
    switch (Kind) {
    case rkCell:
        if (Range.Columns().Count() != 1 || Range.Rows().Count() != 1)
            Shape("Некорректный расчетный лист.\rИменованный диапазон \"%s\" должен быть отдельной "
                  "ячейкой.");
        break;
    case rkRow:
        if (Range.Columns().Count() != GridColumns || Range.Rows().Count() != 1)
            Shape("Некорректный расчетный лист.\rИменованный диапазон \"%s\" должен быть строкой.");
        break;
    case rkColumn:
        if (Range.Columns().Count() != 1 || Range.Rows().Count() != GridRows)
            Shape("Некорректный расчетный лист.\rИменованный диапазон \"%s\" должен быть колонкой.");
        break;
    case rkRows:
        if (Range.Columns().Count() != GridColumns)
            Shape("Некорректный расчетный лист.\rИменованный диапазон \"%s\" должен быть набором "
                  "строк.");
        break;
    case rkColumns:
        if (Range.Rows().Count() != GridRows)
            Shape("Некорректный расчетный лист.\rИменованный диапазон \"%s\" должен быть набором "
                  "колонок.");
        break;
    default:
        break;
    }
}

void RaiseBookError(const std::exception& E, std::string_view Fmt) {
    // The abort test comes first so that a silent cancel is not turned into a visible error. A new
    // EAbort is thrown because E arrives as a plain reference, which does not depend on an active
    // handler.
    if (const auto* Abort = dynamic_cast<const EAbort*>(&E))
        throw EAbort(Abort->Message());
    const auto* Known = dynamic_cast<const Exception*>(&E);
    const std::string Message = Known != nullptr ? Known->Message() : std::string(E.what());
    throw Exception(Format(Fmt, {Message}));
}

void HandOverToChild(IClientObject& Owner, const std::string& ChildName, const std::function<void()>& Work) {
    try {
        Work();
    } catch (const EAbort&) {
        // The child already exists under ChildName when Work runs, so it has to be released before
        // the abort travels on.
        Owner.Set_Children(ChildName, nullptr);
        throw;
    } catch (const std::exception& E) {
        // The second button, No, is the default, so pressing Enter does not keep a child whose
        // content failed to load.
        const int Answer = Utils::ShowMessage(std::string("Ошибка при открытии расчетной книги:\r\"") + E.what() +
                                                  "\"\rПродолжить открытие?",
                                              MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
        if (Answer != IDYES) {
            Owner.Set_Children(ChildName, nullptr);
            // Abort raised inside this handler is not caught by the EAbort clause above, so the
            // child is released once. After Yes the function returns normally, and the caller gets
            // no sign that Work stopped partway.
            Abort();
        }
    }
}

} // namespace ExcelUtils
