// The calculation-book document's reference-data columns: the add-reference
// menu, the column dialog and column list results, the synchronisation of
// the calc sheet's rows with the opener's rows (one server request for every
// column and row), the clipboard kept over the row insertion, and the
// dispatch of the results of the form's children.

#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "Analysis/CCConversionResult.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZCExcelDocument_Form {

namespace {

// Whether an entry name of a column parameter text can be an XML attribute:
// the dialogs write identifiers; anything else (the bare class name entry,
// a stray blank) cannot be sent.
bool IsAttributeName(const std::string& Name) {
    if (Name.empty())
        return false;
    const auto NameChar = [](unsigned char C, bool First) {
        if (C >= 0x80 || C == '_' || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'))
            return true;
        return !First && ((C >= '0' && C <= '9') || C == '-' || C == '.');
    };
    for (std::size_t I = 0; I < Name.size(); ++I)
        if (!NameChar(static_cast<unsigned char>(Name[I]), I == 0))
            return false;
    return Name.find(':') == std::string::npos;
}

} // namespace

XmlElement RefsAmountRequest(const TStrings& RefsIDs, const XmlElement& Rows, const std::string& KDCode) {
    const XmlElement Request = RequestXML::Processor("EXCELREFCALC", "get_refs_amount");
    const XmlElement Refs = Request.AppendElement("REFS");
    const bool DocumentCode = !KDCode.empty() && KDCode != "0";
    for (int I = 0; I < RefsIDs.Count(); ++I) {
        TStringList Entries;
        Entries.SetCommaText(RefsIDs[I]);
        const XmlElement Ref = Refs.AppendElement("REFSID");
        for (int J = 0; J < Entries.Count(); ++J)
            if (const std::string Name = Entries.Names(J); IsAttributeName(Name))
                Ref.SetAttribute(Name, Entries.ValueFromIndex(J));
        if (const std::string Own = Ref.GetAttribute("KD_CODE"); DocumentCode && (Own.empty() || Own == "0"))
            Ref.SetAttribute("KD_CODE", KDCode);
    }
    if (!Rows.IsNull())
        Request.AppendChild(Request.OwnerDocument().ImportNode(Rows, true));
    return Request;
}

} // namespace ZCExcelDocument_Form

using namespace ZCExcelDocument_Form;

namespace {

constexpr std::string_view FillError =
    "Ошибка при заполнении расчетного листа: \"%s\".\rВозможна некорректная работа.";

struct TRefSource {
    const char* ClientObjectName;
    const char* Caption;
};

// The sources of reference-data columns, numbered from 1 as the menus list them.
constexpr TRefSource RefSources[] = {
    {"PARAMVAL_XL_REF", "Добавить из справочников подсистемы \"Межбюджетные отношения\""},
    {"SRCPARAMVAL_XL_REF", "Добавить из справочника показателей исходных данных"},
    {"PLPFP_SED_XL_REF", "Добавить из справочника показателей социально-экономического развития"},
    {"PL_FINLASTYEAR_XL_REF", "Добавить из справочника данных для расчета планируемых расходов"},
    {"ZC_INVPROJ_XL_REF", "Добавить из справочника \"Инвестиционные проекты\""},
    {"ARM_FFP_XL_REF", "Добавить колонки из АРМ \"Расчет дотаций из ФФП\""},
    {"PLANINREF_XL_REF",
     "Добавить колонку из справочника \"Отчетные данные и иные сведения для прогноза доходов\""},
    {"PLANINDOCUMENT_XL_REF", "Добавить данные из ЭД \"Прогноз по доходам\""},
    {"ZC_SUBVENTION_XL_REF", "Добавить данные из ЭД \"Субвенции\""},
    {"ZC_SUBSIDY_XL_REF", "Добавить данные из ЭД \"Субсидии\""},
    {"ZC_ASSREQ_XL_REF", "Добавить данные из ЭД \"Бюджетная заявка\""},
    {"ZC_ASSREF_XL_REF", "Добавить данные из ЭД \"Справка об ассигнованиях\""},
    {"PLANINDOC_XL_REF",
     "Добавить колонку из справочника \"Отчетные данные и иные сведения для прогноза доходов\""},
    {"PLANINNORMASSIGN_XL_REF", "Добавить из справочника Нормативы отчислений"},
    {"TAXRATESPEC_XL_REF", "Добавить из справочника Ставки налогов"},
};

std::string FieldText(IReference& Sender, const std::string& Field) {
    return VarToStr(Sender.Get_FieldValues(Field));
}

// The first ROWS element of the reply document (the root itself included).
XmlElement ReplyRows(const XmlDocument& Reply) {
    const XmlElement Root = Reply.DocumentElement();
    if (!Root.IsNull() && Root.TagName() == "ROWS")
        return Root;
    return Root.IsNull() ? XmlElement() : Root.FirstElementByTagName("ROWS");
}

// The text that redefines "Строки" in its own scope: a sheet-level name
// stays the sheet's.
std::string RowsNameText(const Excel::Worksheet& Sheet) {
    const std::string Bare(ExcelUtils::RowsRangeName);
    const Excel::Names Own = Sheet.Names();
    for (int32_t I = 1; I <= Own.Count(); ++I)
        if (const std::string Name = Own.Item(I).Name(); Name.ends_with("!" + Bare))
            return Name;
    return Bare;
}

// The fill-down carries formats and formulas onto the new rows, and the old
// rows' values with them: those go, or the amounts copied would stand for
// the new rows' own, which are written only into empty cells.
void ClearCopiedValues(const Excel::Worksheet& Sheet, int32_t First, int32_t Last) {
    const Excel::Range Used = Sheet.UsedRange();
    const int32_t Columns = Used.Column() + Used.Columns().Count() - 1;
    for (int32_t R = First; R <= Last; ++R)
        for (int32_t C = 1; C <= Columns; ++C) {
            const Excel::Range Cell = Sheet.Cells(R, C);
            const Variant Formula = Cell.HasFormula();
            if (!((VarType(Formula) & varTypeMask) == varBoolean && Formula.AsBoolean()))
                Cell.ClearContents();
        }
}

std::vector<XmlElement> RowElements(const XmlElement& Rows) {
    std::vector<XmlElement> Out;
    for (XmlElement E = Rows.FirstChildElement("ROW"); !E.IsNull(); E = E.NextSiblingElement("ROW"))
        Out.push_back(E);
    return Out;
}

} // namespace

// ---- The add-reference menu ----

void TfrmZCExcelDocument::FillAddRefMenu() {
    mnuAddRef->Items()->Clear();
    const auto Add = [this](int Number) {
        const TRefSource& S = RefSources[Number - 1];
        std::string Params;
        if (Number == 13)
            Params = "ПрогнозированиеДоходов";
        else if (Number == 14 || Number == 15)
            Params = "KD_CODE=" + FKD_CODE;
        AddRefMenuItem(S.Caption, S.ClientObjectName, Params);
    };
    // Sources 5, 6 and 7 of a transfer-planning book are left out by its flags (0).
    const int Investment = FAddInvestmentProject ? 5 : 0;
    const int Grant = FHideBudgProvision ? 0 : 6;
    const int Forecast = FHideBudgProvision ? 0 : 7;
    std::vector<int> Items;
    switch (FSubsystem) {
    case 1:
        Items = {2, 3, 13, 14, 15};
        break;
    case 2:
        Items = {1, 2, 3, Investment, Grant, Forecast, 8, 9, 10, 11, 12};
        break;
    case 3:
        Items = {2, 4};
        break;
    default:
        Items = {1, 2, 3, 4, 6, 7, 8};
    }
    for (const int N : Items)
        if (N != 0)
            Add(N);
}

void TfrmZCExcelDocument::AddRefMenuItem(const std::string& Caption, const std::string& ClientObjectName,
                                         const std::string& Params) {
    auto* Item = NewComponent<TAddRefMenuItem>(this);
    Item->SetName("miAddRef_" + ClientObjectName);
    Item->SetCaption(Caption);
    Item->ClientObjectName = ClientObjectName;
    Item->Params = Params;
    Item->OnClick = [this](TObject* Sender) { AddRefMenuItemClick(Sender); };
    mnuAddRef->Items()->Add(Item);
}

void TfrmZCExcelDocument::AddRefMenuItemClick(TObject* Sender) {
    const auto* Item = dynamic_cast<const TAddRefMenuItem*>(Sender);
    if (Item == nullptr)
        return;
    std::string Params = "_" + Item->ClientObjectName + ",DOCUMENTCLASS_ID=" + FDocumentClassID;
    if (!Item->Params.empty())
        Params += "," + Item->Params;
    ExcelUtils::ShowChildObject(GetObj(), Item->ClientObjectName, Params, "NewRef");
}

// ---- Adding, editing and deleting columns ----

void TfrmZCExcelDocument::AddDialogRefColumns(IReference& Dialog) {
    TStringList Added;
    Added.SetCommaText(FieldText(Dialog, std::string(ExcelUtils::RefsIDKey)));
    const Excel::Worksheet Sheet = GetCalcSheet();
    UnprotectCalcBook(true);
    // Whatever fails, the book is not left open to the user.
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    ExcelUtils::AddRefColumns(Sheet, Added);
    InvalidateRangeColumns();
    // The columns go again when they cannot be filled; the modified mark is
    // what it was before them, so that earlier changes still ask to be saved.
    const bool WasModified = GetIsModified();
    TScopeFailure RollBack([&] {
        ExcelUtils::DeleteRefColumns(Sheet, Added);
        InvalidateRangeColumns();
        SetIsModified(WasModified);
    });
    SetIsModified(true);
    FillRefColumns();
}

void TfrmZCExcelDocument::actDelRefColExecute(TObject*) {
    const Excel::Worksheet Sheet = GetCalcSheet();
    UnprotectCalcBook(true);
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    ExcelUtils::GetRefColumnsXML(GetObj(), Sheet, "ZCEXCELREFREFERENCE", "DelRef");
}

void TfrmZCExcelDocument::EditRefColumns(IReference& List) {
    TStringList Deleted;
    Deleted.SetCommaText(FieldText(List, "DELETED"));
    TStringList Modified;
    Modified.SetCommaText(FieldText(List, "MODIFIED"));
    TStringList NewParams;
    NewParams.SetCommaText(FieldText(List, "ID_MODIFIED"));
    // A short list of new texts changes only the columns it has texts for.
    while (NewParams.Count() < Modified.Count())
        NewParams.Add("");
    const Excel::Worksheet Sheet = GetCalcSheet();
    UnprotectCalcBook(true);
    TScopeExit Reprotect([this] { ProtectCalcBook(); });
    ExcelUtils::DeleteRefColumns(Sheet, Deleted);
    InvalidateRangeColumns();
    ExcelUtils::UpdateRefColumns(Sheet, Modified, NewParams);
    SetIsModified(true);
    FillRefColumns();
}

// ---- Row synchronisation ----

void TfrmZCExcelDocument::FillRefColumns() {
    const Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(*XLContainer);
    if (FRowsLastXml.IsNull() || Sheet.IsNull())
        return;
    const ExcelUtils::TScreenFreeze Frozen(Sheet.Application());
    UnprotectCalcBook(true);
    ExcelUtils::WithBookError(FillError, [&] { SynchroniseRows(Sheet); });
    ProtectCalcBook();
}

void TfrmZCExcelDocument::SynchroniseRows(const Excel::Worksheet& Sheet) {
    InvalidateRangeColumns();
    FillHeaderRanges(Sheet, FRowsLastXml);

    TStringList Refs;
    ExcelUtils::GetRefColumns(Sheet, Refs);
    std::vector<int32_t> RefColumns;
    for (int I = 0; I < Refs.Count(); ++I)
        RefColumns.push_back(ExcelUtils::RefColumnNumber(Refs, I));
    XmlElement Source = FRowsLastXml;
    XmlDocument Reply;
    if (Refs.Count() > 0) {
        Reply = Servintf::ParseResult(Servintf::ExecXML(RefsAmountRequest(Refs, FRowsLastXml, FKD_CODE)));
        Source = ReplyRows(Reply);
        if (Source.IsNull())
            throw Exception("Ответ сервера не содержит строк (ROWS)");
    }

    const auto Lines = [&Sheet] { return Sheet.Range(ExcelUtils::RowsRangeName).Rows(); };
    const auto RowAt = [&Lines](int32_t I) { return Lines().Cells(I, 1).EntireRow(); };
    const std::string RowsID(ExcelUtils::RowsIDKey);

    // The sheet's keyed rows by key. Deleting a row lowers every position
    // below it; rows are scanned from the bottom, so an entry's position is
    // where it was found less the rows deleted above it since.
    struct TKnown {
        int32_t Found;
        int32_t DeletedBefore;
    };
    std::map<std::string, TKnown> Known;
    int32_t Deleted = 0;
    const auto DeleteRow = [&](int32_t I) {
        RowAt(I).Delete();
        SetIsModified(true);
        ++Deleted;
    };
    for (int32_t I = Lines().Count(); I >= 1; --I) {
        const std::string Id = ExcelUtils::GetRangeIDValue(RowAt(I).Cells(1, 1), RowsID);
        if (!Id.empty() && Known.find(Id) == Known.end()) {
            Known.emplace(Id, TKnown{I, Deleted});
            continue;
        }
        // A row without a key, or one whose key a lower row has: a repeated
        // key would be matched once and counted twice in the totals.
        if (Lines().Count() > 1)
            DeleteRow(I);
    }
    const auto Position = [&Deleted](const TKnown& K) { return K.Found - (Deleted - K.DeletedBefore); };
    const bool NoKeyed = Known.empty();

    std::vector<XmlElement> Left;
    for (const XmlElement& N : RowElements(Source)) {
        const auto It = Known.find(GetRowsIDFromKeys(N));
        if (It == Known.end()) {
            Left.push_back(N);
            continue;
        }
        FillRefRow(RowAt(Position(It->second)), N, false, RefColumns);
        Known.erase(It);
    }

    // Rows whose keys the opener no longer has, the lowest first so that the
    // positions above stay; the range's last row is emptied instead.
    std::vector<int32_t> Surplus;
    for (const auto& [Key, K] : Known)
        Surplus.push_back(Position(K));
    std::sort(Surplus.begin(), Surplus.end(), std::greater<>());
    for (const int32_t P : Surplus) {
        const Excel::Range Row = RowAt(P);
        if (Lines().Count() > 1) {
            Row.Delete();
            SetIsModified(true);
            continue;
        }
        // Emptied whole: a row that kept its key would still be reported to
        // the opener, its reference data still counted in the totals.
        const XmlElement Clear = Xmlutils::CreateDocumentWithRoot("ROW");
        Clear.SetAttribute("clear_row", "1");
        FillRefRow(Row, Clear, true, RefColumns);
        ExcelUtils::SetRangeIDValue(Row.Cells(1, 1), RowsID, "");
    }

    const int32_t Count = int32_t(Left.size()) - (NoKeyed ? 1 : 0);
    Excel::Range Target = Lines();
    if (Count > 0) {
        SaveClipboard();
        TScopeExit Restore([this] { RestoreClipboard(); });
        const Excel::Range Old = Lines();
        const int32_t First = Old.Row() + Old.Count();
        const int32_t Last = First + Count - 1;
        Sheet.Range(Sheet.Cells(First, 1), Sheet.Cells(Last, 1)).EntireRow().Insert();
        Target = Sheet.Range(Sheet.Cells(First - (NoKeyed ? 1 : 0), 1), Sheet.Cells(Last, 1)).EntireRow();
        Sheet.Range(Sheet.Cells(Old.Row(), 1), Sheet.Cells(Last, 1)).EntireRow().SetName(RowsNameText(Sheet));
        Old.AutoFill(Sheet.Range(ExcelUtils::RowsRangeName));
        ClearCopiedValues(Sheet, First, Last);
        SetIsModified(true);
    }
    int32_t I = 0;
    for (const XmlElement& N : Left)
        FillRefRow(Target.Cells(++I, 1).EntireRow(), N, true, RefColumns);
}

void TfrmZCExcelDocument::FillRefRow(const Excel::Range& Row, const XmlElement& Element, bool Amounts,
                                     const std::vector<int32_t>& RefColumns) {
    const bool Clear = Element.HasAttribute("clear_row");
    FillRowColumns(Row, Element, Amounts);
    for (std::size_t J = 0; J < RefColumns.size(); ++J) {
        const Excel::Range C = Row.Cells(1, RefColumns[J]);
        // A value the server did not send stays empty: a "0" would pass for
        // a computed amount.
        C.SetValue(Clear ? std::string() : Element.GetAttribute("AMOUNT" + std::to_string(J + 1)));
    }
    ExcelUtils::SetRangeIDValue(Row.Cells(1, 1), std::string(ExcelUtils::RowsIDKey),
                                    GetRowsIDFromKeys(Element));
}

// ---- The clipboard ----

void TfrmZCExcelDocument::SaveClipboard() {
    FMemoryStreams.emplace();
    TClipboard& C = Clipboard();
    C.Open();
    TScopeExit Close([&C] { C.Close(); });
    for (int I = 0; I < C.FormatCount(); ++I) {
        const uint32_t Format = C.Formats(I);
        FMemoryStreams->emplace_back(Format, C.GetData(Format));
    }
    C.Clear();
}

void TfrmZCExcelDocument::RestoreClipboard() {
    if (!FMemoryStreams)
        return;
    TClipboard& C = Clipboard();
    TScopeExit Forget([this] { FMemoryStreams.reset(); });
    C.Open();
    TScopeExit Close([&C] { C.Close(); });
    C.Clear();
    for (auto& [Format, Data] : *FMemoryStreams)
        if (!Data.empty())
            C.SetData(Format, std::move(Data));
}

// ---- The children's results ----

void TfrmZCExcelDocument::NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                                      bool& Handled) {
    TStdDocumentForm::NotifyEvent(Sender, EventCode, Data, Handled);
    if (EventCode != hecResult || Sender == nullptr)
        return;
    const std::string Name = Sender->Name();
    const ComPtr<IClientObject> Child(Sender);
    if (Name == "TemplateRef") {
        if (const ComPtr<IReference> Picker = Child.As<IReference>()) {
            const std::string IDs = FieldText(*Picker, "ID");
            // Several templates chosen: the book comes from none of them alone.
            FSpDocTemplateId = StrToInt64Def(IDs, 0);
            AddTemplateSheets(IDs);
        }
    } else if (Name == "NewRef") {
        if (const ComPtr<IReference> Dialog = Child.As<IReference>())
            AddDialogRefColumns(*Dialog);
    } else if (Name == "DelRef") {
        if (const ComPtr<IReference> List = Child.As<IReference>())
            EditRefColumns(*List);
    } else if (Name == "ZC_EXCELTEMPLATEDOC_DOC") {
        if (const ComPtr<IDocument> Record = Child.As<IDocument>())
            SaveAsTemplate(Record->XMLData());
    } else if (Name == "CCCONVERTER_FORM") {
        TakeConvertedSheet();
    }
}

void TfrmZCExcelDocument::TakeConvertedSheet() {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;
    const ComPtr<IClientObject> Child = Obj->Get_Children("CCCONVERTER_FORM");
    const ComPtr<IDocument> Sheet = Child ? Child.As<IDocument>() : ComPtr<IDocument>();
    if (!Sheet)
        return;
    const std::string Book = Sheet->XMLData();
    if (Obj->Owner() == nullptr)
        return;
    const ComPtr<ICustomCalcConversionResult> Owner =
        ComPtr<IClientObject>(Obj->Owner()).As<ICustomCalcConversionResult>();
    if (!Owner)
        return;
    TStringList Params;
    Params.Add("PARAM_ID=" + FParamID);
    Owner->setCalcBook(Book, Params.CommaText());
    // The owner keeps the sheet now; the book itself goes without being handed back.
    CancelAction->Execute();
}
