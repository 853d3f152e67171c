// The application: its settings, Intersect and the running of macros.

#include "platform/excel/Excel.h"

#include "platform/excel/ExcelBook.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/rtl/StrUtils.h"

namespace Excel {

using namespace Detail;

std::string Application::Version() const {
    ExcelFaults::Check("Application.Version");
    return ApplicationData().Version;
}

void Application::SetVersion(std::string Value) const {
    ApplicationData().Version = std::move(Value);
}

bool Application::ScreenUpdating() const {
    ExcelFaults::Check("Application.ScreenUpdating");
    return ApplicationData().ScreenUpdating;
}

void Application::SetScreenUpdating(bool Value) const {
    ExcelFaults::Check("Application.ScreenUpdating=");
    ApplicationData().ScreenUpdating = Value;
}

bool Application::Interactive() const {
    ExcelFaults::Check("Application.Interactive");
    return ApplicationData().Interactive;
}

void Application::SetInteractive(bool Value) const {
    ExcelFaults::Check("Application.Interactive=");
    ApplicationData().Interactive = Value;
}

Range Application::Intersect(const Range& R1, const Range& R2) const {
    ExcelFaults::Check("Application.Intersect");
    const TRangeAt A = Locate(R1);
    const TRangeAt B = Locate(R2);
    // Books are compared by identity and sheets by calc id, so equal addresses on two sheets are
    // refused, not intersected.
    if (&A.Book != &B.Book || A.Calc != B.Calc)
        Fail("Метод Intersect: диапазоны лежат на разных листах");
    const auto Common = calc::Intersect(A.Cells, B.Cells);
    // Ranges that do not meet are no failure: the result is a Range without state, which Locate
    // refuses if it is used further.
    if (!Common)
        return Range();
    return MakeRange(R1.State()->Book, A.Calc, *Common);
}

std::vector<Workbook> Application::Workbooks() const {
    std::vector<Workbook> Out;
    // The list holds weak references, so a book may be gone or already closed; both are passed
    // over, and the rest keep their order.
    for (const auto& W : ApplicationData().Books)
        if (const auto Book = W.lock(); Book && Book->Open())
            Out.emplace_back(Book);
    return Out;
}

namespace {

// "'Книга1'!Лист1.Init" taken apart: book (may be empty), module (may be
// empty), procedure.
struct TMacroName {
    std::string Book;
    std::string Module;
    std::string Procedure;
};

// Cuts from the left, book first and then module. "'Книга1'!Лист1.Init" gives "Книга1", "Лист1"
// and "Init"; a bare "Init" leaves book and module empty.
TMacroName ParseMacroName(std::string_view Text) {
    TMacroName N;
    std::string_view Rest = Text;
    if (!Rest.empty() && Rest.front() == '\'') {
        std::string Book;
        std::size_t P = 1;
        while (P < Rest.size()) {
            if (Rest[P] == '\'') {
                // A doubled apostrophe stands for one inside the name: "'It''s'!Init" gives the
                // book It's.
                if (P + 1 < Rest.size() && Rest[P + 1] == '\'') {
                    Book += '\'';
                    P += 2;
                    continue;
                }
                break;
            }
            Book += Rest[P++];
        }
        // P is at the closing apostrophe. Unless "!" follows it, the quoted part is not taken as a
        // book and Rest stays the full text.
        if (P + 1 < Rest.size() && Rest[P + 1] == '!') {
            N.Book = std::move(Book);
            Rest = Rest.substr(P + 2);
        }
    } else if (const std::size_t Bang = Rest.find('!'); Bang != std::string_view::npos) {
        N.Book = std::string(Rest.substr(0, Bang));
        Rest = Rest.substr(Bang + 1);
    }
    // The last dot divides, so "A.B.Init" has the module "A.B". The book is already cut off, and
    // dots in its name do not count.
    if (const std::size_t Dot = Rest.rfind('.'); Dot != std::string_view::npos) {
        N.Module = std::string(Rest.substr(0, Dot));
        Rest = Rest.substr(Dot + 1);
    }
    N.Procedure = std::string(Rest);
    return N;
}

} // namespace

Variant Application::Run(std::string_view Macro, std::span<const Variant> Arguments) const {
    ExcelFaults::Check("Application.Run");
    const auto Missing = [&]() -> Variant {
        Fail("Невозможно выполнить макрос \"" + std::string(Macro) +
             "\". Возможно, этот макрос отсутствует в этой книге или все макросы отключены.");
    };
    const TMacroName N = ParseMacroName(Macro);
    if (N.Procedure.empty())
        return Missing();
    // The first open book that fits both book and module decides: if the procedure is not bound
    // there, Run fails without trying later books. With neither given, that is the first open
    // book.
    for (const Workbook& W : Workbooks()) {
        TBookData& Book = *W.Book();
        if (!N.Book.empty() && !AnsiSameText(Book.Name, N.Book))
            continue;
        ExcelMacros::TMacroCall Call{W, Worksheet(), N.Procedure, Arguments};
        calc::SheetId Scope = calc::NoSheet;
        // No module, or the workbook's own code name, means the workbook's module: Scope stays
        // NoSheet, Call.Sheet stays null and the sheets are not searched.
        bool Found = N.Module.empty() || AnsiSameText(Book.Shell().CodeName, N.Module);
        for (std::size_t I = 0; I < Book.SheetCount() && !Found; ++I)
            if (Book.IsWorksheet(I) && AnsiSameText(Book.ShellSheet(I).CodeName, N.Module)) {
                Scope = Book.Entry(I).Calc;
                Call.Sheet = Worksheet(W.Book(), Book.Entry(I).Key);
                Found = true;
            }
        if (!Found)
            continue;
        // Two steps: the book turns the procedure into a behaviour's name, and the registry turns
        // that into code. A break in either ends in the same message.
        const std::string Behaviour = Book.BoundMacro(N.Procedure, Scope);
        const ExcelMacros::TMacro* Body = Behaviour.empty() ? nullptr : ExcelMacros::Find(Behaviour);
        if (!Body)
            return Missing();
        // Arguments is a span over the caller's values, so a behaviour that needs them after it
        // returns has to copy them.
        return (*Body)(Call);
    }
    return Missing();
}

} // namespace Excel
