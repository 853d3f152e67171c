// The calculation menu: each piece's item lists the calculation-sheet
// templates the server offers for its sheet, every time the menu drops down.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Analysis/CCUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/Xmlutils.h"

#include <memory>

namespace {

// What an item of the calculation menu calculates.
struct TCalcMenuRow {
    // These are member pointers, so one constant table serves any instance of the form;
    // CalcMenuRowOf applies them to the form it is given.
    TMenuItem* TfrmZCFFPGrantList::*Item;
    TFFPGrantPiece Piece;
    // When false, FillCalcMenuItem does not ask XLHelper for a book, and no current-sheet entry is
    // added here.
    bool HasExcelBook;
    const char* SheetName;
    void (TfrmZCFFPGrantList::*Click)(TObject*);
};

// The five part items share mnuPart1Click. The Sender it receives is a sub-item, which carries the
// tag of the part item it hangs under.
const TCalcMenuRow CalcMenuRows[] = {
    {&TfrmZCFFPGrantList::N7, TFFPGrantPiece::BudgCorrect2, true, "", &TfrmZCFFPGrantList::N7Click},
    {&TfrmZCFFPGrantList::N8, TFFPGrantPiece::BudgCorrect3, true, "", &TfrmZCFFPGrantList::N8Click},
    {&TfrmZCFFPGrantList::mnuAddNorm, TFFPGrantPiece::AddNorm, true, "ARM_ADITIONALNORM",
     &TfrmZCFFPGrantList::mnuAddNormClick},
    {&TfrmZCFFPGrantList::mnuFundAmount, TFFPGrantPiece::FundAmount, false, "ARM_FUNDAMOUNT",
     &TfrmZCFFPGrantList::mnuFundAmountClick},
    {&TfrmZCFFPGrantList::mnuNegTrans, TFFPGrantPiece::NegTrans, true, "ARM_NEGTRANSFERT",
     &TfrmZCFFPGrantList::mnuNegTransClick},
    {&TfrmZCFFPGrantList::mnuBudgProvision, TFFPGrantPiece::BudgProvision, true, "BUDGPROVISION",
     &TfrmZCFFPGrantList::mnuBudgProvisionClick},
    {&TfrmZCFFPGrantList::mnuPart1, TFFPGrantPiece::Part1, true, "ARM_PART1_SUM",
     &TfrmZCFFPGrantList::mnuPart1Click},
    {&TfrmZCFFPGrantList::mnuPart2, TFFPGrantPiece::Part2, true, "ARM_PART2_SUM",
     &TfrmZCFFPGrantList::mnuPart1Click},
    {&TfrmZCFFPGrantList::mnuPart3, TFFPGrantPiece::Part3, true, "ARM_PART3_SUM",
     &TfrmZCFFPGrantList::mnuPart1Click},
    {&TfrmZCFFPGrantList::mnuPart4, TFFPGrantPiece::Part4, true, "ARM_PART4_SUM",
     &TfrmZCFFPGrantList::mnuPart1Click},
    {&TfrmZCFFPGrantList::mnuPart5, TFFPGrantPiece::Part5, true, "ARM_PART5_SUM",
     &TfrmZCFFPGrantList::mnuPart1Click},
};

const TCalcMenuRow* CalcMenuRowOf(const TfrmZCFFPGrantList& Form, const TMenuItem* Item) {
    for (const TCalcMenuRow& Row : CalcMenuRows)
        if (Form.*Row.Item == Item)
            return &Row;
    return nullptr;
}

} // namespace

void TfrmZCFFPGrantList::XLMenuPopup(TObject*) {
    SetHelpersLink();
    TMenuItem* Items = XLMenu->Items();
    for (int I = 0; I < Items->Count(); ++I)
        FillCalcMenuItem(Items->Items(I));
}

// The old sub-items go before the row is looked up, so an item without a row, or whose piece has
// no helper, ends up with an empty submenu.
void TfrmZCFFPGrantList::FillCalcMenuItem(TMenuItem* Item) {
    Item->Clear();
    const TCalcMenuRow* Row = CalcMenuRowOf(*this, Item);
    if (Row == nullptr)
        return;
    IFFPGrantCalcSheet* Sheet = SSHelper(Row->Piece);
    if (Sheet == nullptr)
        return;
    const XmlElement Request = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANTLIST");
    Request.SetAttribute("SHEETNAME", Row->SheetName);
    TStringList Templates;
    Templates.SetCommaText(Sheet->GetMenuTemplates(Request.Xml()));

    // A piece calculated in an Excel book before offers that book as its current sheet.
    TExcelHelper* Book = Row->HasExcelBook ? XLHelper(Row->Piece) : nullptr;
    // The entry is added here only while the custom current-sheet setting is off for this sheet
    // and a calculated book exists.
    if (!IsCustomCalcCurrentSheetEnabled(Row->SheetName) && Book != nullptr &&
        Book->HasCalcBook()) {
        // The list holds name=text pairs. An entry named 2 from the server is replaced in place,
        // otherwise this one goes to the top, so the list gains no second entry of that name.
        const std::string Current = "2=Текущий лист ранее произведенных расчетов";
        const int At = Templates.IndexOfName("2");
        if (At >= 0)
            Templates.SetStrings(At, Current);
        else
            Templates.Insert(0, Current);
    }

    // The lambda outlives this call, so it captures the handler by value and not the local Row.
    const auto Click = Row->Click;
    auto Built = std::make_unique<TPopupMenu>(nullptr);
    CCUtils::FillCalcTemplatesMenu(Built.get(), Templates.CommaText(), false,
                                   [this, Click](TObject* Sender) { (this->*Click)(Sender); });
    TMenuItem* Source = Built->Items();
    // Delete takes the item out of the temporary menu without freeing it. It must leave that
    // parent before Add, and the loop ends once the source is empty.
    while (Source->Count() > 0) {
        TMenuItem* Sub = Source->Items(0);
        Source->Delete(0);
        Sub->SetTag(Item->Tag());
        Item->Add(Sub);
    }
}
