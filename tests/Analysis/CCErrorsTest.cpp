/*
 * Builds exceptions through the CCErrors factory functions and compares them with the user-facing
 * texts and codes they must carry. One table covers the factories: a row holds an error already
 * built, its expected code, its Russian message and the data string that names the offending
 * object. A second test throws one of these errors, throws it again from its own getters and
 * catches it through the base class, the path an error takes when a handler passes it on. Nothing
 * is shared between the two tests.
 */
#include "Analysis/CCErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CCErrors, CodeTable) {
    struct Case {
        const char* name;
        TCCException error;
        int code;
        std::string text;
        std::string data;
    };
    // UserFunctionNameTaken is run with three flag pairs: the first flag words what is being
    // created, the last what already holds the name. So (false, "C", true) reads as a column
    // refused because of a constant. Data holds the bare name, "name=value" for the input mapping,
    // or nothing where no object is named.
    const std::vector<Case> cases = {
        {"user column", CCErrors::UserDimensionExists("Сумма"), 1001,
         "Невозможно создать произвольную колонку с именем \"Сумма\", т.к. уже существует измерение с таким именем.",
         "Сумма"},
        {"function constant over a constant", CCErrors::UserFunctionNameTaken(true, "K", true), 1001,
         "Невозможно создать константу с именем \"K\", т.к. уже существует константа с таким именем.", "K"},
        {"function column over a column", CCErrors::UserFunctionNameTaken(false, "C", false), 1001,
         "Невозможно создать колонку с именем \"C\", т.к. уже существует колонка с таким именем.", "C"},
        {"function column over a constant", CCErrors::UserFunctionNameTaken(false, "C", true), 1001,
         "Невозможно создать колонку с именем \"C\", т.к. уже существует константа с таким именем.", "C"},
        {"input mapping", CCErrors::InputMappingParamNotFound("Бюджет", "17"), 1011,
         "Невозможно создать входящий мапинг, т.к. не найден параметр функции, соответствующий измерению с "
         "именем \"Бюджет\" и значением \"17\"",
         "Бюджет=17"},
        {"relations", CCErrors::RelationsAssignMismatch(), 1021,
         "Ошибка при попытке выполнить метод Assign для связей. Количество ячеек у исходного объекта CellData "
         "не равно количеству ячеек у нового объекта CellData.",
         ""},
        {"cell properties", CCErrors::CellPropertiesAssignMismatch(), 1031,
         "Ошибка при попытке выполнить метод Assign для связей свойств. Количество ячеек у исходного объекта "
         "CellData не равно количеству ячеек у нового объекта CellData.",
         ""},
        {"parameter exists", CCErrors::ExtraSectionCellExists("П1"), 1091,
         "Невозможно создать параметр с именем \"П1\", т.к. уже существует параметр с таким именем.", "П1"},
        {"parameter missing", CCErrors::ExtraSectionCellMissing("П1"), 1101,
         "Невозможно удалить параметр с именем \"П1\", т.к. параметр с таким именем не существует.", "П1"},
        {"parameter without name", CCErrors::ExtraSectionCellWithoutName(), 1201,
         "Невозможно создать параметр без названия", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.ErrorType(), etError);
        EXPECT_EQ(c.error.ErrorCode(), c.code);
        EXPECT_EQ(c.error.Text(), c.text);
        // Text and Message must agree, so a handler that knows just the base Exception shows the
        // same wording.
        EXPECT_EQ(c.error.Message(), c.text);
        EXPECT_EQ(c.error.Data(), c.data);
    }
}

TEST(CCErrors, RaisedAgainWithTheSameValues) {
    try {
        try {
            throw CCErrors::ExtraSectionCellMissing("X");
        } catch (const TCCException& E) {
            throw TCCException(E.ErrorType(), E.ErrorCode(), E.Text(), E.Data());
        }
    } catch (const Exception& E) {
        // Caught by reference to the base, the object keeps its dynamic type, so the cast still
        // reaches code and data. Catching by value would slice them off.
        const auto* CC = dynamic_cast<const TCCException*>(&E);
        ASSERT_NE(CC, nullptr);
        EXPECT_EQ(CC->ErrorCode(), 1101);
        EXPECT_EQ(CC->Data(), "X");
    }
    const TCCException Warning(etWarning, 7, "w", "d");
    EXPECT_EQ(Warning.ErrorType(), etWarning);
}

} // namespace
