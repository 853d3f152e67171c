// Operations of the groups that are still to come: the calculation
// commands, the calculation forms, the custom values and
// the rows handed to Excel books. Until a group brings its own file the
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

void TfrmZCFFPGrantList::mnuPart1Click(TObject*) {
    NotAvailable("Расчет части фонда");
}

void TfrmZCFFPGrantList::N7Click(TObject*) {
    NotAvailable("Расчет методом выравнивания до максимально возможного уровня");
}

void TfrmZCFFPGrantList::N8Click(TObject*) {
    NotAvailable("Расчет комбинированным методом");
}

void TfrmZCFFPGrantList::mnuAddNormClick(TObject*) {
    NotAvailable("Расчет средств по дополнительному нормативу");
}

void TfrmZCFFPGrantList::mnuFundAmountClick(TObject*) {
    NotAvailable("Расчет объема фонда");
}

void TfrmZCFFPGrantList::mnuNegTransClick(TObject*) {
    NotAvailable("Расчет отрицательного трансферта");
}

void TfrmZCFFPGrantList::mnuBudgProvisionClick(TObject*) {
    NotAvailable("Расчет бюджетной обеспеченности");
}

std::string TfrmZCFFPGrantList::GetCalcBook(const std::string&, const std::string&, bool) {
    NotAvailable("Расчетная таблица");
}

// Until the results of sheets and books are taken here, the children's
// events reach the form's base; a calculation form's result goes into its
// amount edit. The form taken is a change to save, whatever the amount.
void TfrmZCFFPGrantList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                     bool& Handled) {
    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Handled);
    TTzNumEdit* Edit = TakeCalcFormResult(Sender, EventCode);
    if (Edit == nullptr)
        return;
    frEditor->SetModified(true);
    UpdateCalcFormDeleteButtons();
    UpdateCalcFormButtons();
    if (Edit->CanFocus())
        Edit->SetFocus();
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

void TfrmZCFFPGrantList::GetHeadXML(const XmlElement&) {}

void TfrmZCFFPGrantList::GetDataXML(const XmlElement&) {}

void TfrmZCFFPGrantList::SetDataXML(const XmlElement&) {
    NotAvailable("Суммы книги Excel");
}
