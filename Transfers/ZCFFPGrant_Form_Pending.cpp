// Operations of the groups that are still to come: the calculation
// commands and the rows handed to Excel books. Until a group brings its own file the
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

void TfrmZCFFPGrantList::GetHeadXML(const XmlElement&) {}

void TfrmZCFFPGrantList::GetDataXML(const XmlElement&) {}

void TfrmZCFFPGrantList::SetDataXML(const XmlElement&) {
    NotAvailable("Суммы книги Excel");
}
