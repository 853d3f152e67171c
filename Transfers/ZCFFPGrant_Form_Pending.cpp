// Operations of the groups that are still to come: the sheet bridge's
// opening of a sheet, the custom values and the conversion-result
// interface. Until a group brings its own file the
// workstation runs without it: reads answer empty, steps that only follow
// the data do nothing, and a command that would change or save data refuses
// with an error instead of pretending to have done it.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Exceptions.h"

namespace {

[[noreturn]] void NotAvailable(const std::string& What) {
    throw EInvalidOperation(What + ": в этой сборке рабочего места недоступно");
}

} // namespace

std::string TfrmZCFFPGrantList::GetCalcBook(const std::string&, const std::string&, bool) {
    NotAvailable("Расчетная таблица");
}

std::string TfrmZCFFPGrantList::GetCustomParams(const std::string&) {
    return {};
}

std::string TfrmZCFFPGrantList::getCustomValues(int32_t, const std::string&) {
    return {};
}

void TfrmZCFFPGrantList::setCustomValues(const std::string& FieldName, const std::string&) {
    NotAvailable("Значение " + FieldName + " расчетного листа");
}

std::string TfrmZCFFPGrantList::getCalcBook(const std::string&, const std::string&) {
    return {};
}

void TfrmZCFFPGrantList::setCalcBook(const std::string&, const std::string&) {
    NotAvailable("Расчетный лист из книги Excel");
}

std::string TfrmZCFFPGrantList::getTemplate(const std::string&) {
    return {};
}

std::string TfrmZCFFPGrantList::getDocumentHead() {
    return GetObj() != nullptr ? GetObj()->Name() : std::string();
}
