/*
 * Builds the exceptions for failed sheet operations, putting a Russian sentence in the text and
 * the bare offending name, where there is one, in the data. The functions return the exception and
 * throw nothing, so a caller has to write the throw itself; a bare call reports nothing. Two of
 * them share ecNameTaken, so the code alone does not separate a dimension clash from a constant or
 * column clash.
 */
#include "Analysis/CCErrors.h"

#include <utility>

// The base is initialised before the members, so it must copy Text; moving it there would leave
// FText with a moved-from string.
TCCException::TCCException(TErrorType ErrorType, int32_t ErrorCode, std::string Text, std::string Data)
    : Exception(Text), FErrorType(ErrorType), FErrorCode(ErrorCode), FText(std::move(Text)),
      FData(std::move(Data)) {}

namespace CCErrors {

namespace {

// Adds the quotes only; quotes already inside S are not escaped.
std::string Quoted(const std::string& S) { return "\"" + S + "\""; }

} // namespace

TCCException UserDimensionExists(const std::string& Name) {
    return TCCException(etError, ecNameTaken,
                        "Невозможно создать произвольную колонку с именем " + Quoted(Name) + ", " +
                            "т.к. уже существует измерение с таким именем.",
                        Name);
}

// The two flags are independent: IsConstant picks the noun for what is being created,
// TakenByConstant the one for what holds the name. With true, "K", false the text says that
// constant "K" cannot be created because a column has that name.
TCCException UserFunctionNameTaken(bool IsConstant, const std::string& Name, bool TakenByConstant) {
    std::string Text = "Невозможно создать ";
    Text += IsConstant ? "константу" : "колонку";
    Text += " с именем " + Quoted(Name) + ", ";
    Text += TakenByConstant ? "т.к. уже существует константа с таким именем."
                            : "т.к. уже существует колонка с таким именем.";
    return TCCException(etError, ecNameTaken, std::move(Text), Name);
}

// The data joins both arguments, so "Region" and "North" give "Region=North".
TCCException InputMappingParamNotFound(const std::string& DimensionName, const std::string& Value) {
    return TCCException(etError, ecInputMappingParam,
                        std::string("Невозможно создать входящий ") +
                            "мапинг, т.к. не найден параметр функции, соответствующий " +
                            "измерению с именем " + Quoted(DimensionName) + " и значением " +
                            Quoted(Value),
                        DimensionName + "=" + Value);
}

// No single name is at fault here, so the data stays empty.
TCCException RelationsAssignMismatch() {
    return TCCException(etError, ecRelationsAssign,
                        "Ошибка при попытке выполнить метод Assign для связей. Количество ячеек у "
                        "исходного объекта CellData не равно количеству ячеек у нового объекта "
                        "CellData.",
                        "");
}

TCCException CellPropertiesAssignMismatch() {
    return TCCException(etError, ecCellPropertiesAssign,
                        "Ошибка при попытке выполнить метод Assign для связей свойств. Количество "
                        "ячеек у исходного объекта CellData не равно количеству ячеек у нового "
                        "объекта CellData.",
                        "");
}

TCCException ExtraSectionCellExists(const std::string& Name) {
    return TCCException(etError, ecParamExists,
                        "Невозможно создать параметр с именем " + Quoted(Name) + ", " +
                            "т.к. уже существует параметр с таким именем.",
                        Name);
}

TCCException ExtraSectionCellMissing(const std::string& Name) {
    return TCCException(etError, ecParamMissing,
                        "Невозможно удалить параметр с именем " + Quoted(Name) + ", " +
                            "т.к. параметр с таким именем не существует.",
                        Name);
}

TCCException ExtraSectionCellWithoutName() {
    return TCCException(etError, ecParamWithoutName, "Невозможно создать параметр без названия", "");
}

} // namespace CCErrors
