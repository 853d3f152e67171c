// Calculation forms on the fund amount and the five part amounts: the two
// buttons of each edit, the task handed to the host's calculation-form
// document, the result coming back, deletion, and the checks of the amounts
// and of the formulas before a save.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace {

const char* const ChildPrefix = "pl_calcform_doc_";
const char* const GrantTable = "ZC_FFPGRANT";

// The mnemonics of the fund amount and of part p, and the negative transfer's.
std::string PartMnemonic(int PartNo) {
    return "B" + IntToStr(PartNo);
}
const char* const FundAmountMnemonic = "B0";
const char* const NegTransferMnemonic = "T0";

bool IsNameStart(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 0x80;
}

bool IsNamePart(unsigned char C) {
    return IsNameStart(C) || (C >= '0' && C <= '9') || C == '.';
}

// The names a formula refers to, read as the calculation form reads them:
// quoted texts and numbers are skipped, a name is a whole word ("B10" is
// not "B1").
std::set<std::string> FormulaNames(const std::string& Formula) {
    std::set<std::string> Names;
    size_t I = 0;
    while (I < Formula.size()) {
        const auto C = static_cast<unsigned char>(Formula[I]);
        if (C == '"') {
            const size_t End = Formula.find('"', I + 1);
            I = End == std::string::npos ? Formula.size() : End + 1;
        } else if (C >= '0' && C <= '9') {
            while (I < Formula.size() &&
                   (IsNamePart(static_cast<unsigned char>(Formula[I])) || Formula[I] == ','))
                ++I;
        } else if (IsNameStart(C)) {
            const size_t Start = I;
            while (I < Formula.size() && IsNamePart(static_cast<unsigned char>(Formula[I])))
                ++I;
            Names.insert(Formula.substr(Start, I - Start));
        } else {
            ++I;
        }
    }
    return Names;
}

} // namespace

// ---- The amount edits ----

std::string TfrmZCFFPGrantList::GetCalcFormMnemonic(const TTzNumEdit* Edit) const {
    if (Edit == edtFundAmount)
        return FundAmountMnemonic;
    for (int P = 0; P < PartCount; ++P)
        if (Edit == edtFund[static_cast<size_t>(P)])
            return PartMnemonic(P + 1);
    return {};
}

// A part tab's caption also shows the amount; the part's name is what
// names the amount.
std::string TfrmZCFFPGrantList::GetAmountCaption(const TTzNumEdit* Edit) const {
    if (Edit == edtFundAmount)
        return PlanningUtils::RemoveTrailingColon(lblFundAmount->Caption());
    for (int P = 0; P < PartCount; ++P)
        if (Edit == edtFund[static_cast<size_t>(P)])
            return PlanningUtils::RemoveTrailingColon(GetPartName(P + 1));
    return {};
}

std::string TfrmZCFFPGrantList::GetCalcFormFieldName(const TTzNumEdit* Edit) const {
    if (Edit == edtFundAmount)
        return "FUNDAMOUNT_CALCFORM_ID";
    for (int P = 0; P < PartCount; ++P)
        if (Edit == edtFund[static_cast<size_t>(P)])
            return "PART" + IntToStr(P + 1) + "_AMT_CALCFORM_ID";
    return {};
}

namespace {

// The grant record's field whose calculation reference an amount carries.
std::string CalcRefFieldName(const std::string& Mnemonic) {
    if (Mnemonic == FundAmountMnemonic)
        return "FUNDAMOUNT";
    if (Mnemonic == NegTransferMnemonic)
        return "NEGTRANSFERTAMOUNTSUM";
    return "PART" + Mnemonic.substr(1) + "_AMT";
}

} // namespace

bool TfrmZCFFPGrantList::IsAmountFromCalcSheet(TTzNumEdit* Edit) {
    if (!IsCustomCalcEnabled())
        return false;
    const std::string Mnemonic = GetCalcFormMnemonic(Edit);
    if (Mnemonic.empty())
        return false;
    const std::string Sheet = Mnemonic == FundAmountMnemonic
                                  ? std::string("ARM_FUNDAMOUNT")
                                  : "ARM_PART" + Mnemonic.substr(1) + "_SUM";
    IFFPGrantCalcSheet* Helper = GetSheetHelper(Sheet);
    if (Helper == nullptr)
        return false;
    SetHelpersLink();
    return Helper->HasCalcBook();
}

// ---- Buttons ----

void TfrmZCFFPGrantList::CreateCalcFormButtons() {
    for (TTzNumEdit* Edit : FFundEditArray) {
        PlanningUtils::AddCalcFormButtons(
            Edit, [this](TObject* S) { CalcFormButtonClick(S); },
            [this](TObject* S) { DeleteCalcFormButtonClick(S); });
        CalcFormHelperList.Add(Edit);
    }
    UpdateCalcFormDeleteButtons();
    UpdateCalcFormButtons();
}

namespace {

// A levelling criterion is editable exactly when its part amount is.
void FollowPartEdit(const TTzNumEdit* Part, TTzNumEdit* Levelling) {
    Levelling->SetReadOnly(Part->ReadOnly());
    Levelling->SetColor(Part->ReadOnly() ? clBtnFace : clWindow);
}

} // namespace

// A form made in this session and not saved yet can be deleted as well as
// a stored one: it is discarded locally.
void TfrmZCFFPGrantList::UpdateCalcFormDeleteButtons() {
    for (size_t I = 0; I < FFundEditArray.size(); ++I) {
        TTzNumEdit* Edit = FFundEditArray[I];
        const TCalcFormHelperItem* Item = CalcFormHelperList.GetByObj(Edit);
        TEditButton* Button = PlanningUtils::GetDeleteCalcFormButton(Edit);
        Button->SetEnabled(Item->calcform_id > 0 || !Item->CalcFormEmpty());
        LayoutCalcFormButtons(Edit, Button);
        if (I < PartCount)
            FollowPartEdit(Edit, edtLevelling[I]);
    }
}

void TfrmZCFFPGrantList::UpdateCalcFormButtons() {
    for (size_t I = 0; I < FFundEditArray.size(); ++I) {
        TTzNumEdit* Edit = FFundEditArray[I];
        TEditButton* Button = PlanningUtils::GetCalcFormButton(Edit);
        PlanningUtils::SetCalcFormButtonState(Button,
                                              CalcFormHelperList.GetByObj(Edit)->IsCalculated());
        LayoutCalcFormButtons(Edit, Button);
        if (I < PartCount)
            FollowPartEdit(Edit, edtLevelling[I]);
    }
}

// The buttons live inside the edit box here, so hiding them leaves the
// edit's width as it is.
void TfrmZCFFPGrantList::LayoutCalcFormButtons(TTzNumEdit* Edit, TEditButton* Button) {
    const bool FromSheet = IsAmountFromCalcSheet(Edit);
    Button->SetVisible(!FromSheet);
    Edit->SetReadOnly(FromSheet);
    if (FromSheet) {
        Edit->SetColor(clBtnFace);
        Edit->OnDblClick = nullptr;
    } else {
        Edit->SetColor(clWindow);
        Edit->OnDblClick = [this](TObject* S) { CalcFormButtonClick(S); };
    }
}

void TfrmZCFFPGrantList::CalcFormButtonClick(TObject* Sender) {
    TObject* Edit = Sender;
    if (auto* Button = dynamic_cast<TControl*>(Sender);
        Button != nullptr && Client_utils::GetButtonEditEditor(Button) != nullptr)
        Edit = Client_utils::GetButtonEditEditor(Button);
    if (auto* NumEdit = dynamic_cast<TTzNumEdit*>(Edit);
        NumEdit != nullptr && !GetCalcFormMnemonic(NumEdit).empty())
        OpenCalcForm(NumEdit, false);
}

void TfrmZCFFPGrantList::DeleteCalcFormButtonClick(TObject* Sender) {
    auto* Edit = dynamic_cast<TTzNumEdit*>(
        Client_utils::GetButtonEditEditor(dynamic_cast<TControl*>(Sender)));
    const std::string FieldName = GetCalcFormFieldName(Edit);
    if (FieldName.empty())
        return;
    DeleteCalcForm(Edit, FieldName);
}

// ---- Opening ----

void TfrmZCFFPGrantList::OpenCalcForm(TTzNumEdit* Edit, bool Automatic) {
    TCalcFormHelperItem* Item = CalcFormHelperList.GetByObj(Edit);
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;

    const std::string ChildName = ChildPrefix + Edit->Name();
    ComPtr<IDocument> Child = Obj->Get_Children(ChildName).As<IDocument>();
    if (!Child) {
        Child = Obj->Kernel().CreateObject("PL_CALCFORM", Obj, ChildName, "");
        Child->SetOwner(Obj);
    }

    const XmlDocument Task =
        PlanningUtils::MakeCalcFormResultXML(CurrToStr(Edit->Value()), Item->calcform_id);
    const XmlElement Root = Task.DocumentElement();
    Root.SetAttribute("FORM_CAPTION",
                      GetAmountCaption(Edit) + " (" + GetCalcFormMnemonic(Edit) + ")");
    Root.SetAttribute("FORM_LINES_ENABLED", "0");
    Root.SetAttribute("ACCURACY", IntToStr(Edit->Decimals()));
    if (Automatic)
        Root.SetAttribute("AUTOCALCULATE", "1");
    const XmlDocument Stored = Item->XML();
    if (const XmlElement Form = Stored.DocumentElement())
        PlanningUtils::AppendToCalcFormRoot(Task, Form);
    else
        Root.AppendElement("PL_CALCFORM");

    // The calculation references the host left empty are read from the server.
    TRefDataModule::RefetchEmptyStores({PlanningDM().ndsPlCalcRef});
    const TInt64Array Records = {StrToInt64Def(VarToStr(edtZCFund->Value()), 0),
                                 StrToInt64Def(VarToStr(edtZCVer->Value()), 0)};
    const auto AddLine = [&](const std::string& Mnemonic, Currency Value,
                             const std::string& Caption) {
        PlanningUtils::AddCalcFormLine(
            Task, Records, Mnemonic,
            PlanningUtils::GetCalcRefID(GrantTable, CalcRefFieldName(Mnemonic)), Value, Caption);
    };
    for (TTzNumEdit* Other :
         {edtFundAmount, edtFund[0], edtFund[1], edtFund[2], edtFund[3], edtFund[4]}) {
        const std::string Mnemonic = GetCalcFormMnemonic(Other);
        if (Other == Edit || !Other->Visible() ||
            PlanningUtils::GetCalcRefID(GrantTable, CalcRefFieldName(Mnemonic)) == 0)
            continue;
        AddLine(Mnemonic, Other->Value(), GetAmountCaption(Other));
    }
    AddLine(NegTransferMnemonic, FNegTransfertAmountSum, "Отрицательный трансферт");

    Child->SetXMLData(Task.Xml());
    if (!Automatic) {
        Child->Show();
        return;
    }
    Edit->SetText(Item->SetXML(Child->XMLData()));
    PlanningUtils::SetCalcFormButtonState(PlanningUtils::GetCalcFormButton(Edit),
                                          Item->IsCalculated());
}

TTzNumEdit* TfrmZCFFPGrantList::TakeCalcFormResult(IClientObject* Sender, int EventCode) {
    if (Sender == nullptr || EventCode != hecResult)
        return nullptr;
    const std::string Name = Sender->Name();
    // The child's own name, not one that merely holds the prefix.
    const size_t At = Name.find(ChildPrefix);
    if (At != 0)
        return nullptr;
    auto* Edit = dynamic_cast<TTzNumEdit*>(FindComponent(Name.substr(At + 16)));
    if (Edit == nullptr || GetCalcFormMnemonic(Edit).empty())
        return nullptr;
    const ComPtr<IDocument> Document = ComPtr<IClientObject>(Sender).As<IDocument>();
    if (!Document)
        return nullptr;
    Edit->SetText(CalcFormHelperList.GetByObj(Edit)->SetXML(Document->XMLData()));
    return Edit;
}

// ---- Deleting ----

// The server's answer is read: a refusal leaves the form, its buttons and
// the amount as they were.
void TfrmZCFFPGrantList::DeleteCalcForm(TTzNumEdit* Edit, const std::string& FieldName) {
    if (Utils::ShowMessage(Format("Удалить расчетную форму \"%s\"?", {GetAmountCaption(Edit)}),
                           MB_OKCANCEL) != IDOK)
        return;
    TCalcFormHelperItem* Item = CalcFormHelperList.GetByObj(Edit);
    if (FieldName.empty())
        return;
    if (Item->calcform_id > 0) {
        const XmlElement Request = Xmlutils::CreateDocumentWithRoot(GrantTable);
        Request.SetAttributes({{"action", "delete_calcform"},
                               {"zc_fund_id", VarToStr(FOldFundValue)},
                               {"zc_ver_id", VarToStr(FOldVerValue)},
                               {"period", VarToStr(FOldPeriodValue)},
                               {"update_field", FieldName},
                               {"calcform_id", IntToStr(Item->calcform_id)}});
        Servintf::ParseResult(Servintf::ExecXML(Request));
    } else if (Item->CalcFormEmpty()) {
        return;
    }
    Item->DeleteCalcForm();
    UpdateCalcFormDeleteButtons();
    UpdateCalcFormButtons();
    Edit->SetValue(Currency());
}

// ---- Checks before a save ----

// Every part the fund has counts, whichever tab is on display.
void TfrmZCFFPGrantList::CheckAmountsPositive() {
    for (size_t I = 0; I < FFundEditArray.size(); ++I) {
        TTzNumEdit* Edit = FFundEditArray[I];
        const bool Shown = I < PartCount ? tsFund[I]->TabVisible() && pcFund->Visible()
                                         : Edit->Parent() != nullptr && Edit->Parent()->Visible();
        if (!Edit->Visible() || !Shown || Edit->Value() >= Currency())
            continue;
        if (Edit == edtFundAmount)
            throw Exception("Поле \"Объем фонда\" должно иметь положительное значение");
        throw Exception(std::string("Поля с суммами ") +
                        (FDistributionOnStage ? "этапов" : "частей") +
                        " должны иметь положительное значение");
    }
}

// Formulas refer to each other by the mnemonics they name as whole words; a
// form that reaches itself, directly or over a ring of any length, is
// refused with the forms of the ring in the order they refer.
void TfrmZCFFPGrantList::CheckCalcFormCycles() {
    struct TNode {
        TTzNumEdit* Edit;
        std::string Mnemonic;
        std::string Formula;
        std::set<std::string> Refers;
    };
    std::vector<TNode> Nodes;
    std::map<std::string, size_t> ByMnemonic;
    for (TTzNumEdit* Edit : FFundEditArray) {
        const std::string Formula = CalcFormHelperList.GetByObj(Edit)->GetFormula();
        ByMnemonic[GetCalcFormMnemonic(Edit)] = Nodes.size();
        Nodes.push_back({Edit, GetCalcFormMnemonic(Edit), Formula, FormulaNames(Formula)});
    }

    enum TMark { White, Grey, Black };
    std::vector<TMark> Marks(Nodes.size(), White);
    std::vector<size_t> Path;
    std::optional<std::vector<size_t>> Ring;
    const std::function<void(size_t)> Visit = [&](size_t N) {
        Marks[N] = Grey;
        Path.push_back(N);
        for (const TNode& Target : Nodes) {
            if (Ring || !Nodes[N].Refers.contains(Target.Mnemonic))
                continue;
            const size_t T = ByMnemonic[Target.Mnemonic];
            if (Marks[T] == Grey)
                Ring.emplace(std::find(Path.begin(), Path.end(), T), Path.end());
            else if (Marks[T] == White)
                Visit(T);
        }
        Path.pop_back();
        Marks[N] = Black;
    };
    for (size_t N = 0; N < Nodes.size() && !Ring; ++N)
        if (Marks[N] == White)
            Visit(N);
    if (!Ring)
        return;

    std::string Message = "Обнаружена цикличность в расчетных формулах: ";
    for (size_t N : *Ring)
        Message += "\r\n" + Nodes[N].Mnemonic + "=" + Nodes[N].Formula + " (" +
                   GetAmountCaption(Nodes[N].Edit) + ")";
    throw Exception(Message);
}
