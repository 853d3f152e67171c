// Results coming back: a child the workstation opened (a calculation sheet,
// an Excel calculation book, a calculation form of an amount edit) reports
// that the user closed it, and its result goes to the helper or the edit of
// its piece, recognised by the child's name.

#include "Transfers/ZCFFPGrant_Form.h"

#include "Spreadsheet/ExcelUtils.h"
#include "platform/host/Clientobj.h"

#include <algorithm>

namespace {

constexpr std::string_view SheetPrefix = "ZC_FFPGRANT";
constexpr std::string_view BookPrefix = "CalcBook";

// The sheet name a sheet child's name carries after "ZC_FFPGRANT:".
std::string SheetNameOf(const std::string& ObjectName) {
    std::string Rest = ObjectName;
    if (Rest.starts_with(SheetPrefix))
        Rest = Rest.substr(std::min<size_t>(Rest.size(), SheetPrefix.size() + 1));
    if (Rest.find(':') != std::string::npos)
        Rest = Rest.substr(Rest.find('_') + 1);
    return Rest;
}

} // namespace

void TfrmZCFFPGrantList::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                     bool& Handled) {
    const std::string Name = Sender != nullptr ? Sender->Name() : std::string();

    // Sheets.
    if (IFFPGrantCalcSheet* Sheet = GetSheetHelper(SheetNameOf(Name));
        Sheet != nullptr && Name.starts_with(SheetPrefix)) {
        if (EventCode == hecResult) {
            Sheet->XLEditClosed(XmlElement());
            frEditor->SetModified(true);
            UpdateCalcFormDeleteButtons();
            UpdateCalcFormButtons();
        } else if (EventCode == hecCancelled) {
            Sheet->CloseCancel();
        }
        if (Sheet == BudgProvisionSSHelper.get())
            FHasBudgProvisionCalcBook = Sheet->HasCalcBook();
        RecalcFooterSums();
    }

    // Excel books, known by the parameter their own XML names.
    if (Name.starts_with(BookPrefix) && EventCode == hecResult) {
        const ComPtr<IPlanInCalcBook> Book = ComPtr<IClientObject>(Sender).As<IPlanInCalcBook>();
        const ComPtr<IDocument> Document = ComPtr<IClientObject>(Sender).As<IDocument>();
        const XmlDocument Returned = XmlDocument::Create();
        if (Book && Document && Book->IsModified() && Returned.LoadXML(Document->XMLData())) {
            std::string ParamID = Returned.DocumentElement().GetAttribute("PARAM_ID");
            if (ParamID.empty())
                ParamID = "0";
            struct TBookRow {
                std::string ParamID;
                TExcelHelper* Helper;
                TTzNumEdit* Levelling;
            };
            const TBookRow Books[] = {
                {"ARM_PART1_SUM", Part1XLHelper.get(), edtLevelling[0]},
                {"ARM_BUDGCORRECT2", BudgCorrect2XLHelper.get(), nullptr},
                {"ARM_BUDGCORRECT3", BudgCorrect3XLHelper.get(), nullptr},
                {"ARM_PART2_SUM", Part2XLHelper.get(), edtLevelling[1]},
                {"ARM_PART3_SUM", Part3XLHelper.get(), edtLevelling[2]},
                {"ARM_PART4_SUM", Part4XLHelper.get(), edtLevelling[3]},
                {"ARM_PART5_SUM", Part5XLHelper.get(), edtLevelling[4]},
                {"ARM_ADITIONALNORM", AddNormXLHelper.get(), nullptr},
                {"ARM_NEGTRANSFERT", NegTransXLHelper.get(), nullptr},
                {"BUDGPROVISION", BudgProvisionXLHelper.get(), nullptr},
            };
            // A book of no piece of ours changes nothing: handed to the
            // budget provision's helper it would zero that column on every line.
            const auto Row = std::find_if(std::begin(Books), std::end(Books),
                                          [&](const TBookRow& R) { return R.ParamID == ParamID; });
            if (Row != std::end(Books) && Row->Helper != nullptr) {
                if (Row->Levelling != nullptr && !Book->CanCalc())
                    Row->Levelling->SetAsCurrency(Currency());
                Row->Helper->XLEditClosed(Sender, true);
                frEditor->SetModified(true);
            }
        }
    }

    TStdCustomForm::NotifyEvent(Sender, EventCode, Data, Handled);

    // Calculation forms of the amount edits.
    if (TTzNumEdit* Edit = TakeCalcFormResult(Sender, EventCode)) {
        edtFundAmountExit(Edit);
        // The form taken is a change to save, whatever the amount.
        frEditor->SetModified(true);
        UpdateCalcFormDeleteButtons();
        UpdateCalcFormButtons();
        if (Edit->CanFocus())
            Edit->SetFocus();
    }
}
