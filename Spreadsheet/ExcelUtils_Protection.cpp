// ExcelUtils: protecting and unprotecting a calculation book, sheet by sheet.

#include "Spreadsheet/ExcelUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Sys_dm.h"
#include "platform/vcl/Forms.h"

#include <string>

namespace ExcelUtils {

namespace {

// The books of earlier installations are protected with it, so it stays the
// default for as long as such books exist.
constexpr std::string_view DefaultProtectPassword = "qzpk%&*%mnbvT%&*&%7";

// The extended protection came with Excel 10 (XP).
constexpr int32_t ExtendedProtectionVersion = 10;

// A failure of this sheet's Work reaches the user with Fmt, whose first "%s"
// takes the sheet's name and the second the error's text.
template <class F> void WithSheetError(const Excel::Sheet& Sheet, const char* Fmt, F&& Work) {
    try {
        Work();
    } catch (const std::exception& E) {
        std::string Name;
        try {
            Name = Sheet.Name();
        } catch (const std::exception&) {
        }
        // The name goes through Format twice: a "%" in it must stay one.
        RaiseBookError(E, Format(Fmt, {StringReplace(Name, "%", "%%", rfReplaceAll), "%s"}));
    }
}

// One sheet's step of a book routine: its failure is shown and the book goes
// on with the next sheet; an abort ends the book routine.
template <class F> void ShownOnFailure(F&& Step) {
    try {
        Step();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& E) {
        Application()->HandleException(E);
    }
}

// Changes of locks never stop the locking of the other ranges.
template <class F> void Quietly(F&& Change) {
    try {
        Change();
    } catch (const std::exception&) {
    }
}

void SetRangeLocked(const Excel::Worksheet& Sheet, std::string_view Name, bool Locked) {
    Quietly([&] {
        if (const Excel::Range Range = Sheet.Range(Name); !Range.IsNull())
            Range.Cells().SetLocked(Locked);
    });
}

// Step(sheet, chart) for every worksheet, then every chart, of the
// container's workbook; nothing for an empty container. A failing sheet is
// shown and the others go on; an abort ends the walk.
template <class F> void EverySheet(const TNOleContainer& Container, F&& Step) {
    if (IsContainerEmpty(Container))
        return;
    const Excel::Workbook Book = Container.OleObject();
    const Excel::Worksheets Worksheets = Book.Worksheets();
    for (int32_t I = 1, Count = Worksheets.Count(); I <= Count; ++I)
        ShownOnFailure([&] { Step(Worksheets.Item(I), false); });
    const Excel::Charts Charts = Book.Charts();
    for (int32_t I = 1, Count = Charts.Count(); I <= Count; ++I)
        ShownOnFailure([&] { Step(Charts.Item(I), true); });
}

bool Extended(const TNOleContainer& Container) {
    return GetExcelVersion(Container) >= ExtendedProtectionVersion;
}

} // namespace

std::string GetProtectPassword() {
    return SysDM().GetSysParamValue(std::string(ProtectPasswordParam), false,
                                    std::string(DefaultProtectPassword));
}

void ProtectBook(TNOleContainer& Container, bool DoProtect, uint8_t State,
                 [[maybe_unused]] TObject* Sender, const std::string& Password) {
    if (!DoProtect)
        return;
    WithBookError("Ошибка при защите книги: \"%s\".\rВозможна некорректная работа.", [&] {
        EverySheet(Container, [&](const Excel::Sheet& Sheet, bool Chart) {
            LockAndProtectSheet(Sheet, Chart, State == 2, Container, Password);
        });
    });
}

void UnprotectBook(TNOleContainer& Container, uint8_t State, const std::string& Password,
                   const std::string& Ranges, bool FullyUnprotect,
                   [[maybe_unused]] TObject* Sender) {
    WithBookError("Ошибка при снятии защиты с книги: \"%s\".\rВозможна некорректная работа.", [&] {
        EverySheet(Container, [&](const Excel::Sheet& Sheet, bool Chart) {
            UnprotectSheetForEdit(Sheet, Chart, State == 2, Ranges, FullyUnprotect, Container,
                                  Password);
        });
    });
}

void ProtectSheet(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                  const TNOleContainer& Container, const std::string& Password, bool AllowColumns) {
    WithSheetError(Sheet,
                   "Ошибка при защите листа \"%s\": \"%s\".\rВозможна некорректная работа. Если "
                   "лист уже защищен, снимите защиту с листа вручную или удалите этот лист.",
                   [&] {
                       if (Chart || !Extended(Container)) {
                           Sheet.Protect({.Password = Password,
                                          .DrawingObjects = ReadOnly,
                                          .Contents = true,
                                          .Scenarios = ReadOnly});
                           return;
                       }
                       Sheet.Protect({.Password = Password,
                                      .DrawingObjects = ReadOnly,
                                      .Contents = true,
                                      .Scenarios = ReadOnly,
                                      .AllowSorting = !ReadOnly,
                                      .AllowFiltering = !ReadOnly,
                                      .AllowFormattingCells = !ReadOnly,
                                      .AllowFormattingColumns = !ReadOnly,
                                      .AllowInsertingColumns = AllowColumns && !ReadOnly,
                                      .AllowDeletingColumns = AllowColumns && !ReadOnly});
                   });
}

void LockAndProtectSheet(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                         const TNOleContainer& Container, const std::string& Password) {
    Sheet.Unprotect(Password);
    if (!Chart && Extended(Container))
        SetSheetLocking(Sheet.AsWorksheet(), true, true, std::string());
    ProtectSheet(Sheet, Chart, ReadOnly, Container, Password, false);
}

void UnprotectSheetForEdit(const Excel::Sheet& Sheet, bool Chart, bool ReadOnly,
                           const std::string& Ranges, bool FullyUnprotect,
                           const TNOleContainer& Container, const std::string& Password) {
    WithSheetError(Sheet,
                   "Ошибка при снятии защиты с листа \"%s\": \"%s\".\rВозможна некорректная "
                   "работа. Снимите защиту с листа вручную или удалите этот лист.",
                   [&] {
                       Sheet.Unprotect(Password);
                       if (FullyUnprotect || Chart || !Extended(Container))
                           return;
                       const Excel::Worksheet Worksheet = Sheet.AsWorksheet();
                       SetSheetLocking(Worksheet, false, true, std::string());
                       SetSheetLocking(Worksheet, true, false, Ranges);
                       ProtectSheet(Sheet, false, ReadOnly, Container, Password, true);
                   });
}

void SetSheetLocking(const Excel::Worksheet& Sheet, bool Locked, bool AllCells,
                     const std::string& Ranges) {
    if (Sheet.IsNull())
        return;
    if (AllCells) {
        Quietly([&] { Sheet.Cells().SetLocked(Locked); });
        return;
    }
    SetNumberedNamesLocked(Sheet, UndeletablePrefix, Locked);
    SetNumberedNamesLocked(Sheet, CalculatedPrefix, Locked);
    TStringList Lines;
    Lines.SetText(Ranges);
    for (int I = 0; I < Lines.Count(); ++I)
        if (const std::string Name = Lines.Names(I); !Name.empty())
            SetRangeLocked(Sheet, Name, Locked);
    // The total row stays open to the user whatever else is locked.
    SetRangeLocked(Sheet, TotalRangeName, false);
}

void SetNumberedNamesLocked(const Excel::Worksheet& Sheet, std::string_view Prefix, bool Locked) {
    Quietly([&] {
        for (const int32_t N : NumberedNames(Sheet, Prefix))
            SetRangeLocked(Sheet, std::string(Prefix) + std::to_string(N), Locked);
    });
}

} // namespace ExcelUtils
