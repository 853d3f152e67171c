// Macros as registered behaviours, and failures injected per member.

#include "ExcelTestSupport.h"
#include "XlsxFixtures.h"

#include "platform/com/ComObject.h"
#include "platform/excel/ExcelMacros.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace Excel;

// Runs sheet macros whose bodies are C++ handlers. A sheet binds a procedure name to a behaviour
// name, a ScopedMacro registers the handler under that behaviour name, and Application.Run finds
// the sheet through the 'book'!codename.procedure text built here. Both halves are needed: with
// either one absent, Run throws EOleError. The last test arms failures by member name and checks
// that each strikes the chosen call and is then used up.
std::string MacroOf(const Workbook& W, const Worksheet& S) {
    return "'" + W.Name() + "'!" + S.CodeName() + ".Init";
}

TEST_F(ExcelTest, RunCallsTheBehaviourTheSheetBindsItsProcedureTo) {
    std::vector<std::string> Calls;
    ComPtr<TComObject> Host = MakeComObject<TComObject>();
    // The handler holds references to Calls and Host, both declared earlier, so they outlive the
    // registration.
    ExcelMacros::ScopedMacro Init("ГрантИнит", [&](const ExcelMacros::TMacroCall& Call) -> Variant {
        Calls.push_back(Call.Sheet.Name() + "." + Call.Procedure);
        EXPECT_EQ(Call.Arguments.size(), 1u);
        // The object is compared by its IUnknown pointer: the handler must get the very object
        // passed in, not an equivalent one.
        EXPECT_EQ(ExcelMacros::ArgumentObject(Call.Arguments[0]).Get(), static_cast<IUnknown*>(Host.Get()));
        Call.Sheet.Range("A1").SetValue("готово");
        return 1;
    });
    Worksheet S = Sheet();
    S.SetMacro("Init", "ГрантИнит");
    EXPECT_EQ(S.Macro("Init"), "ГрантИнит");
    const Variant Argument = ExcelMacros::ObjectArgument(Host.Get());
    // The span refers to the local Argument and owns nothing, so the variable has to live through
    // the call; it is used again after the reload.
    const Variant Result = Excel::Application().Run(MacroOf(Book(), S), std::span(&Argument, 1));
    EXPECT_EQ(Result.AsInteger(), 1);
    // The handler is told the procedure name, Init, not the behaviour name it was registered
    // under.
    EXPECT_EQ(Calls, std::vector<std::string>{"Лист1.Init"});
    EXPECT_EQ(VarToStr(At("A1").Value()), "готово");

    // The binding is a hidden name of the sheet, saved with the book.
    ASSERT_EQ(S.Names().Count(), 1);
    EXPECT_FALSE(S.Names().Item(1).Visible());
    Reload();
    EXPECT_EQ(Sheet().Macro("Init"), "ГрантИнит");
    EXPECT_FALSE(Sheet().Names().Item(1).Visible());
    // The address is built again from the loaded book. The second call shows that the binding read
    // from the file reaches the handler that is still registered.
    Excel::Application().Run(MacroOf(Book(), Sheet()), std::span(&Argument, 1));
    EXPECT_EQ(Calls.size(), 2u);
}

TEST_F(ExcelTest, RunOfAMacroThatIsNotThereFails) {
    // The behaviour is registered but the sheet binds nothing to it yet, so the first Run fails
    // for want of a binding.
    ExcelMacros::ScopedMacro Init("ГрантИнит", [](const ExcelMacros::TMacroCall&) { return Variant(); });
    Worksheet S = Sheet();
    const std::string Name = MacroOf(Book(), S);
    try {
        Excel::Application().Run(Name);
        FAIL() << "ran";
    } catch (const EOleError& E) {
        EXPECT_EQ(E.Message(), "Невозможно выполнить макрос \"" + Name +
                                   "\". Возможно, этот макрос отсутствует в этой книге или все макросы отключены.");
    }
    struct Case {
        const char* name;
        std::string macro;
    };
    // Now the other half is absent: the sheet has a binding, but to a name nobody registered. The
    // same macro text therefore fails for a different reason in the first case below.
    S.SetMacro("Init", "НеЗарегистрирован");
    const Case cases[] = {
        {"bound to a behaviour not registered", Name},
        {"another procedure", "'" + Book().Name() + "'!Лист1.Done"},
        {"a module that is not there", "'" + Book().Name() + "'!Лист9.Init"},
        {"a book that is not open", "'Нет такой'!Лист1.Init"},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(Excel::Application().Run(c.macro), EOleError);
    }
    // An empty behaviour name removes the binding together with the hidden name that stored it, so
    // the count goes back to 0.
    S.SetMacro("Init", "");
    EXPECT_EQ(S.Macro("Init"), "");
    EXPECT_EQ(S.Names().Count(), 0);
}

TEST_F(ExcelTest, AMacroProjectOfTheFileIsCarriedAndNeverRun) {
    const std::string Bytes = PackParts(FixtureParts("excel_book"));
    Container.LoadFromVariant(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    // The project stored in the file gives the sheet no registered behaviour, so Run fails, while
    // saving still writes the project back.
    EXPECT_THROW(Excel::Application().Run(MacroOf(Book(), Sheet())), EOleError);
    EXPECT_TRUE(Saved().HasMacros());
}

TEST_F(ExcelTest, InjectedFailuresStrikeTheNthCallOnce) {
    ExcelFaults::ScopedFaults Faults;
    // The 2 lets the first assignment through and fails the second: A1 is written, A2 throws, A3
    // is written again.
    Faults.Inject("Range.Value=", "Ошибка автоматизации", 2);
    EXPECT_TRUE(ExcelFaults::Pending());
    At("A1").SetValue(1);
    try {
        At("A2").SetValue(2);
        FAIL() << "no failure";
    } catch (const EOleError& E) {
        EXPECT_EQ(E.Message(), "Ошибка автоматизации");
    }
    At("A3").SetValue(3);
    EXPECT_FALSE(ExcelFaults::Pending());
    // The failure strikes before the write, so A2 keeps its empty value.
    EXPECT_TRUE(VarIsEmpty(At("A2").Value()));

    struct Case {
        const char* member;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Range.Value", [&] { At("A1").Value(); }},
        {"Range.ID=", [&] { At("A1").SetID("x"); }},
        {"Worksheet.Unprotect", [&] { Sheet().Unprotect("x"); }},
        {"Worksheet.Protect", [&] { Sheet().Protect(); }},
        {"Worksheet.Range", [&] { Sheet().Range("A1"); }},
        {"Application.Run", [&] { Excel::Application().Run("x"); }},
        {"Application.Intersect", [&] { Excel::Application().Intersect(At("A1"), At("A1")); }},
        {"Range.EntireColumn", [&] { At("A1").EntireColumn(); }},
        {"Range.Insert", [&] { At("A1").EntireRow().Insert(); }},
        {"Workbook.LinkSources", [&] { Book().LinkSources(1); }},
        {"TNOleContainer.SaveToVariant", [&] { Container.SaveToVariant(); }},
        {"TNOleContainer.LoadFromVariant", [&] { Container.LoadFromVariant({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // Without a count the failure strikes the next call of the member.
        Faults.Inject(c.member, std::string("сбой ") + c.member);
        try {
            c.call();
            // ADD_FAILURE records the miss and lets the loop go on to the other members, where
            // FAIL would leave the test.
            ADD_FAILURE() << "no failure";
        } catch (const EOleError& E) {
            // The text has to be compared because some calls, such as running the macro "x", would
            // throw EOleError by themselves.
            EXPECT_EQ(E.Message(), std::string("сбой ") + c.member);
        }
        EXPECT_FALSE(ExcelFaults::Pending());
    }
}

} // namespace
