// The calculation-book document's templates: sheets added from template
// records, new books and sheets from the default template workbooks of the
// system parameters, the filling of one row of the calc sheet, and the calc
// sheet stored as a new template record.

#include "Spreadsheet/ZCExcelDocument_Form.h"

#include "platform/host/Kernel.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/xml/Xmlutils.h"

#include <exception>
#include <string>
#include <vector>

namespace ZCExcelDocument_Form {

// The match is exact and case-sensitive. A key outside the known ones gives 0, which
// FillRowColumns takes to mean that the row has no normatives to fill; both spellings of the last
// key give 4.
int TemplateVariant(const std::string& Key) {
    if (Key == DiffNoDiffKey)
        return 1;
    if (Key == DiffDiffKey)
        return 2;
    if (Key == DiffNoDiffOutbudgKey)
        return 3;
    if (Key == DiffDiffOutbudgKey || Key == DiffDiffOutbudgAltKey)
        return 4;
    return 0;
}

} // namespace ZCExcelDocument_Form

using namespace ZCExcelDocument_Form;

namespace {

constexpr std::string_view NewSheetError = "Ошибка при добавлении нового листа: \"%s\".";
constexpr std::string_view NoCalcTemplate =
    "Не задан шаблон для расчетных листов. Задайте шаблон в списке Excel-листов.";
constexpr std::string_view NoDataTemplate =
    "Не задан шаблон для листов данных. Задайте шаблон в списке Excel-листов.";
constexpr std::string_view BothCalcSheets = "Расчетная книга эксель уже содержит расчетный лист";

// The platform's Exception carries its text in Message(); what() serves the standard exceptions
// that do not derive from it.
std::string MessageOf(const std::exception& E) {
    if (const auto* X = dynamic_cast<const Exception*>(&E))
        return X->Message();
    return E.what();
}

// Loads the template workbook of system parameter Key; the fourth variant's
// key is read under either of its spellings.
bool LoadTemplate(TNOleContainer& Container, const std::string& Key) {
    if (ExcelUtils::LoadBookFromSysParam(Container, Key))
        return true;
    // Only the fourth variant has a second spelling, so for other keys a failed load is final.
    if (TemplateVariant(Key) != 4)
        return false;
    // Picks the spelling that has not been tried yet, whichever of the two the caller passed.
    const std::string Other(Key == DiffDiffOutbudgKey ? DiffDiffOutbudgAltKey : DiffDiffOutbudgKey);
    return ExcelUtils::LoadBookFromSysParam(Container, Other);
}

// A missing store, an empty ID or one that is not a number gives an empty caption instead of an
// error, so callers can join the result into a text unchecked.
std::string LookupCaption(TNDataStore* Store, const std::string& ID) {
    if (Store == nullptr || ID.empty())
        return {};
    int64_t Key = 0;
    if (!TryStrToInt64(ID, Key))
        return {};
    return VarToStr(Store->LookupValues("CAPTION", Variant(Key)));
}

// Names are compared without regard to case. FillRowColumns asks this only after a cell has
// failed, to decide whether the failure is reported.
bool IsIgnored(const TStringList& IgnoreRanges, const std::string& Name) {
    for (int I = 0; I < IgnoreRanges.Count(); ++I)
        if (AnsiSameText(IgnoreRanges[I], Name))
            return true;
    return false;
}

} // namespace

// ---- Template records ----

void TfrmZCExcelDocument::actAddRefSheetExecute(TObject*) {
    // This only opens the picker. The choice comes back to NotifyEvent under the child name
    // "TemplateRef", which passes the chosen IDs to AddTemplateSheets, so the name must be the
    // same in both places.
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;
    // A new picker every time: the choice of an earlier one is spent.
    if (const ComPtr<IReference> Picker =
            Obj->Kernel().CreateChildObject("SP_DOC_TEMPLATE", Obj, "TemplateRef", "MULTISELECT=1"))
        Picker->Show();
}

void TfrmZCExcelDocument::AddTemplateSheets(const std::string& IDs) {
    TStringList List;
    List.SetCommaText(IDs);
    if (List.Count() == 0)
        return;
    // One request reads every chosen record: the IDs "12,15" become a TASK with two REFERENCE
    // elements, one for each ID.
    const XmlElement Task = Xmlutils::CreateDocumentWithRoot("TASK");
    for (int I = 0; I < List.Count(); ++I)
        Task.AppendElement("REFERENCE").SetAttributes(
            {{"ref_name", "SP_DOC_TEMPLATE"}, {"action", "read"}, {"ID", List[I]}});
    const XmlElement Reply = Xmlutils::LoadFromXML(Servintf::ExecXML(Task.Xml()));
    if (Reply.IsNull())
        return;
    // Sheets already added stay, and the book is protected again.
    TScopeFailure Reprotect([this] { ProtectCalcBook(); });
    for (const XmlElement& Record : Reply.GetElementsByTagName("REFERENCE")) {
        const XmlElement Params = Record.FirstElementByTagName("PARAMS");
        const XmlElement Book = Record.FirstElementByTagName("XL_TEMPLATE");
        // A record without a workbook is passed over, and the remaining ones are still inserted.
        if (Book.IsNull())
            continue;
        try {
            // The type must be set before the bytes are read: it makes the node's typed value the
            // decoded workbook instead of its base64 text.
            Book.SetDataType("bin.base64");
            InsertTemplateBook(Book.NodeTypedValueBytes(), Params.IsNull() ? std::string() : Params.Text());
        } catch (const EAbort&) {
            // EAbort is the silent exception: wrapped in an ordinary one, it would show the user
            // an error message for a cancelled action.
            throw;
        } catch (const std::exception& E) {
            // The first failing record ends the loop. Its description is put in the message
            // because several templates may be inserted in one go.
            throw Exception("Ошибка при добавлении листов из \"" + Record.GetAttribute("DESCRIPTION") +
                            "\": \"" + MessageOf(E) + "\".");
        }
    }
    // Protection is needed here as well, since FillRefColumns returns before its own protection
    // step when there are no opener rows or no calc sheet.
    ProtectCalcBook();
    FillRefColumns();
}

// An empty container takes the template as its whole book. Otherwise the template is opened in
// TempCntnr and its sheets are copied behind the existing ones. Params holds the range IDs for the
// template's calc sheet, if it has one.
void TfrmZCExcelDocument::InsertTemplateBook(const std::vector<uint8_t>& Template, const std::string& Params) {
    if (IsContainerEmpty()) {
        SetIsModified(true);
        XLContainer->LoadFromVariant(Template);
        // The list of initialised sheets is cleared only where the whole book is replaced; when
        // sheets are appended, the existing entries still hold.
        FInitedSheets.Clear();
        InvalidateRangeColumns();
        if (HasCalcSheet())
            ExcelUtils::SetBookRangeIDs(GetCalcSheet(), Params);
    } else {
        // TempCntnr is emptied on every way out, including the refusal below.
        TempCntnr->LoadFromVariant(Template);
        TScopeExit Drop([this] { TempCntnr->DestroyObject(); });
        const Excel::Worksheet TemplateSheet = ExcelUtils::GetCalcSheet(*TempCntnr);
        // A book holds at most one calc sheet. The check comes before the undo copy and the
        // modified mark, so a refused template leaves both as they were.
        if (HasCalcSheet() && !TemplateSheet.IsNull())
            throw Exception(std::string(BothCalcSheets));
        // Undo can go back to the book without the template's sheets. The book
        // is not handed to the user's window meanwhile: the sheets are copied here.
        KeepUndoCopy();
        const Excel::Workbook W = XLContainer->OleObject();
        SetIsModified(true);
        const Excel::Sheet Last = W.Sheets().Item(W.Sheets().Count());
        // The IDs are written while the sheet is still in the template's book, so this step has to
        // precede the copy.
        if (!TemplateSheet.IsNull())
            ExcelUtils::SetBookRangeIDs(TemplateSheet, Params);
        // The first argument of Copy is "before" and the second "after". With "before" left out, a
        // book of three sheets receives the template's sheets from position four on.
        TempCntnr->OleObject().Sheets().Copy(nullptr, &Last);
        InvalidateRangeColumns();
    }
    InitSheets(true);
    ProtectCalcBook();
}

// ---- Default templates ----

void TfrmZCExcelDocument::actInsertNewSheetExecute(TObject*) {
    ExcelUtils::WithBookError(NewSheetError, [&] {
        if (IsContainerEmpty()) {
            NewBookFromCalcTemplate();
        } else {
            // The kind of sheet follows from the book: without a calc sheet it gets one, and with
            // a calc sheet it gets a data sheet.
            const bool Data = HasCalcSheet();
            const std::string Key = Data ? GetTemplateDataName() : GetTemplateCalcName();
            // An empty parameter would hand over a container holding nothing.
            if (!LoadTemplate(*TempCntnr, Key))
                throw Exception(std::string(Data ? NoDataTemplate : NoCalcTemplate));
            // The template is taken out as bytes and TempCntnr is released in the inner scope,
            // because InsertTemplateBook loads those bytes into the same TempCntnr again.
            std::vector<uint8_t> Bytes;
            {
                TScopeExit Drop([this] { TempCntnr->DestroyObject(); });
                Bytes = TempCntnr->SaveToVariant();
            }
            InsertTemplateBook(Bytes, std::string());
        }
        FormActivate(this);
    });
}

// Loads straight into the document's own container, so it is meant for an empty one: a book
// already there would be replaced.
void TfrmZCExcelDocument::NewBookFromCalcTemplate() {
    SetIsModified(true);
    if (!LoadTemplate(*XLContainer, GetTemplateCalcName()))
        throw Exception(std::string(NoCalcTemplate));
    FInitedSheets.Clear();
    InvalidateRangeColumns();
    // The sheets can be counted only once the template is loaded, so a template with several
    // sheets is cleared out again before the error is raised.
    if (XLContainer->OleObject().Sheets().Count() > 1) {
        ClearCalcBook();
        throw Exception("Шаблон для расчетных листов содержит больше одного листа. Задайте корректный "
                        "шаблон в списке Excel-листов.");
    }
    InitSheets(true);
    FillRefColumns();
}

// The key reaches the action through the form's field, not as an argument. It must be set before
// the action runs, and it stays set afterwards.
void TfrmZCExcelDocument::InsertVariantSheet(std::string_view Key) {
    FTemplateSysParamName = std::string(Key);
    actInsertNewSheetExecute(actInsertNewSheet);
}

void TfrmZCExcelDocument::miDiffNoDiffClick(TObject*) { InsertVariantSheet(DiffNoDiffKey); }
void TfrmZCExcelDocument::miDiffDiffClick(TObject*) { InsertVariantSheet(DiffDiffKey); }
void TfrmZCExcelDocument::miDiffNoDiffOutbudgClick(TObject*) { InsertVariantSheet(DiffNoDiffOutbudgKey); }
void TfrmZCExcelDocument::miDiffDiffOutbudgClick(TObject*) { InsertVariantSheet(DiffDiffOutbudgKey); }

// ---- One row ----

void TfrmZCExcelDocument::FillRowColumns(const Excel::Range& Row, const XmlElement& RowXML, bool FillAmounts) {
    // Both flags count by presence, not by value: clear_row="0" would clear the row too.
    const bool Clear = RowXML.HasAttribute("clear_row");
    // This has an effect only together with clear_row. ReduceToTemplateRow sets both, while
    // SynchroniseRows sets clear_row alone and so loses the formulas too.
    const bool KeepFormulas = RowXML.HasAttribute("not_clear_formula");
    // Name is a range name that GetRangeColumn turns into the column within Row. IsAmount selects
    // the amount rules, and Force lets a value replace what the cell already holds.
    const auto FillCell = [&](const std::string& Name, const std::string& Value, bool IsAmount, bool Force) {
        const Excel::Range C = Row.Cells(1, GetRangeColumn(Name));
        // A header column whose name starts with the amount prefix follows the amount rules as
        // well: no apostrophe, and existing content is kept.
        const bool AmountLike = IsAmount || Name.starts_with(ExcelUtils::AmountRangeName);
        if (Clear) {
            const Variant Formula = C.HasFormula();
            // HasFormula comes back as a variant that need not be Boolean, so its type is tested
            // before AsBoolean. Only an amount cell with a formula survives, and only when
            // formulas are to be kept.
            if (!(AmountLike && KeepFormulas && (VarType(Formula) & varTypeMask) == varBoolean && Formula.AsBoolean()))
                C.SetValue(std::string());
            return;
        }
        if (!AmountLike) {
            // The apostrophe keeps a code such as "0101" as text.
            C.SetValue2("'" + Value);
            return;
        }
        // An amount the template or the user has filled keeps its content.
        std::string Current = VarToStr(C.Formula());
        // The formula is looked at first, so a cell whose formula currently shows an empty text
        // still counts as filled.
        if (Current.empty())
            Current = VarToStr(C.Value2());
        // A cell holding 5 that is offered 7 stays 5 without Force and becomes 7 with it.
        if (Current.empty() || Force)
            C.SetValue2(Value);
    };
    // Each list entry reads range name = attribute name, so "A=B" writes the row's attribute B
    // into the column of range A. An absent attribute is written as empty text.
    const auto FillList = [&](const TStringList& List, bool IsAmount, const char* Failure) {
        for (int I = 0; I < List.Count(); ++I) {
            const std::string Name = List.Names(I);
            try {
                FillCell(Name, RowXML.GetAttribute(List.ValueFromIndex(I)), IsAmount, false);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                // A failure in a column listed in IgnoreRanges is dropped and the next column
                // follows. Any other failure stops the row, with the cells before it already
                // written.
                if (!IsIgnored(IgnoreRanges, Name))
                    throw Exception(std::string(Failure) + " \"" + Name + "\"");
            }
        }
    };
    // Header columns are written on each call. SynchroniseRows asks for amounts only in new or
    // emptied rows, so rows matched by key keep theirs.
    FillList(HeaderColumnsList, false, "Ошибка при заполнении заголовка");
    if (FillAmounts)
        FillList(AmtColumnsList, true, "Ошибка при заполнении колонки");

    const int Kind = TemplateVariant(GetTemplateCalcName());
    if (Kind == 0)
        return;
    // A cleared row's normatives are emptied: no need to ask for them.
    ExcelUtils::TIncomeNormatives Norms;
    if (!Clear) {
        // Document type "1" asks for the normatives of the year before the working year. A missing
        // or non-numeric TERRITORY_ID is sent as 0.
        const int32_t Year = SysDM().WorkYear() - (FDocTypeID == "1" ? 1 : 0);
        Norms = ExcelUtils::GetIncomeNormatives(FKD_CODE, StrToInt64Def(RowXML.GetAttribute("TERRITORY_ID"), 0),
                                                Year);
    }
    // The normatives are forced, so each synchronisation overwrites what these cells held, even in
    // rows whose amounts are left alone. They bypass FillList, so IgnoreRanges does not silence a
    // failure here.
    if (Kind == 3 || Kind == 4)
        FillCell("ОтчисленияВнебюджет", Norms.NormOutbudg, true, true);
    FillCell("ОтчисленияСубъект", Norms.NormSubject, true, true);
    FillCell("ОтчисленияГород", Norms.NormCity, true, true);
    FillCell("ОтчисленияРайон", Norms.NormMunicipal, true, true);
    FillCell("ОтчисленияПоселение", Norms.NormColony, true, true);
}

// ---- The calc sheet as a template record ----

std::string TfrmZCExcelDocument::DefaultTemplateDescription() {
    // Without a document class, the title comes from the opener's rows only if both attributes are
    // present; otherwise the fixed text is used.
    if (FSubsystem == 2 && FDocumentClassID.empty()) {
        if (!FRowsLastXml.IsNull() && FRowsLastXml.HasAttribute("CAPTION") &&
            FRowsLastXml.HasAttribute("PARAMNAME"))
            return FRowsLastXml.GetAttribute("CAPTION") + " " + FRowsLastXml.GetAttribute("PARAMNAME");
        return "Расчет дотаций из ФФП";
    }
    // For this class the caption is that of the document type, which says more than the caption of
    // the class shared by all its types.
    if (FDocumentClassID == "159")
        return LookupCaption(PlanningDM().ndsPlDocType, FDocTypeID) + " " + FKD_CODE;
    return LookupCaption(SysDM().ndsDocumentClass, FDocumentClassID) + " " + FKD_CODE;
}

void TfrmZCExcelDocument::actCreateTemplateExecute(TObject*) {
    IClientObject* Obj = GetObj();
    if (Obj == nullptr)
        return;
    // The user completes the record in its own window. Its result returns to NotifyEvent under
    // this child name and goes on to SaveAsTemplate.
    const ComPtr<IDocument> Record =
        Obj->Kernel().CreateObject("ZC_EXCELTEMPLATEDOC", Obj, "ZC_EXCELTEMPLATEDOC_DOC", "");
    if (!Record)
        return;
    const XmlElement Element = Xmlutils::CreateDocumentWithRoot("SP_DOC_TEMPLATE");
    Element.SetAttribute("SUBSYSTYPE", std::to_string(FSubsystem));
    Element.SetAttribute("DESCRIPTION", DefaultTemplateDescription());
    // Only subsystem 2 with opener rows names a fund; in the other cases the record starts with
    // "0".
    Element.SetAttribute("ZC_FUND_ID", FSubsystem == 2 && !FRowsLastXml.IsNull()
                                           ? FRowsLastXml.GetAttribute("ZC_FUND_ID")
                                           : std::string("0"));
    Record->SetXMLData(Element.Xml());
    Record->Show();
}

// The template is made in the live container: the book is saved to memory, stripped down, sent,
// and then loaded back. Everything to be restored is therefore read before the first change.
void TfrmZCExcelDocument::SaveAsTemplate(const std::string& RecordXML) {
    const bool WasModified = GetIsModified();
    const std::vector<uint8_t> Keep = XLContainer->SaveToVariant();
    // The range IDs are kept apart from the book's bytes and written back after the reload.
    const std::string KeepParams =
        HasCalcSheet() ? ExcelUtils::GetBookRangeIDs(GetCalcSheet(), true, "") : std::string();
    // The user's book comes back as it was, whatever happens to the copy sent.
    TScopeExit Restore([&] {
        // The order matters: the IDs need the reloaded sheet, protection follows the steps that
        // write to the book, and the modified mark comes last so that none of these steps can
        // alter it.
        XLContainer->LoadFromVariant(Keep);
        InvalidateRangeColumns();
        if (HasCalcSheet())
            ExcelUtils::SetBookRangeIDs(GetCalcSheet(), KeepParams);
        InitSheets(true);
        ProtectCalcBook();
        ShowCalcSheet();
        SetIsModified(WasModified);
    });

    const XmlElement Request = RequestXML::Reference("SP_DOC_TEMPLATE", "insert",
                                                     {{"BUDGET_ID", std::to_string(SysDM().BudgetID())}});
    const XmlElement Record = Xmlutils::LoadFromXML(RecordXML);
    for (const char* Name : {"CATEGORY_ID", "DESCRIPTION", "ZC_FUND_ID"})
        Request.SetAttribute(Name, Record.IsNull() ? std::string() : Record.GetAttribute(Name));

    UnprotectCalcBook(true);
    const Excel::Worksheet Sheet = ExcelUtils::GetCalcSheet(*XLContainer);
    const XmlElement Params = Request.AppendElement("PARAMS");
    // A book without a calc sheet is sent unreduced, with an empty PARAMS.
    if (!Sheet.IsNull()) {
        // The IDs are read before the header is refilled and the rows are deleted, while the sheet
        // is still complete.
        Params.AppendChild(Params.OwnerDocument().CreateTextNode(ExcelUtils::GetBookRangeIDs(Sheet, false, "")));
        // The empty ROWS stands in for the opener's data, which does not belong in a template.
        FillHeaderRanges(Sheet, Xmlutils::CreateDocumentWithRoot("ROWS"));
        ReduceToTemplateRow(Sheet);
    }
    // AddTemplateSheets later reads this element back as base64, so the encoding here and the data
    // type there must agree.
    Xmlutils::AppendCDATA(Request.AppendElement("XL_TEMPLATE"), EncodeBase64(XLContainer->SaveToVariant()));
    Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
}

void TfrmZCExcelDocument::ReduceToTemplateRow(const Excel::Worksheet& Sheet) {
    // The range is fetched anew on each call because every deletion shrinks it.
    const auto Lines = [&Sheet] { return Sheet.Range(ExcelUtils::RowsRangeName).Rows(); };
    const std::string RowsID(ExcelUtils::RowsIDKey);
    // The row that stays: the keyed row first in key order, else the top one.
    int32_t Kept = 1;
    std::string KeptKey;
    const int32_t Count = Lines().Count();
    for (int32_t I = 1; I <= Count; ++I) {
        const std::string Id = ExcelUtils::GetRangeIDValue(Lines().Cells(I, 1), RowsID);
        // Keys are compared as text, so "10" comes before "9". Of rows keyed "", "9" and "10", the
        // third is kept.
        if (!Id.empty() && (KeptKey.empty() || Id < KeptKey)) {
            Kept = I;
            KeptKey = Id;
        }
    }
    // Going from the bottom keeps the positions still to be visited valid. With four rows and Kept
    // = 2, rows 4, 3 and 1 go, in that order.
    for (int32_t I = Count; I >= 1; --I)
        if (I != Kept)
            Lines().Cells(I, 1).EntireRow().Delete();
    // Without any keyed row, the top row stays with its content untouched.
    if (KeptKey.empty())
        return;

    // The deletions have moved the kept row to position 1, so Kept no longer applies.
    const Excel::Range Row = Lines().Cells(1, 1).EntireRow();
    const XmlElement Clear = Xmlutils::CreateDocumentWithRoot("ROW");
    Clear.SetAttributes({{"clear_row", "1"}, {"not_clear_formula", "1"}});
    FillRowColumns(Row, Clear, true);
    TStringList Refs;
    ExcelUtils::GetRefColumns(Sheet, Refs);
    // Reference columns are emptied whether or not they hold a formula, unlike the amounts above.
    for (int I = 0; I < Refs.Count(); ++I) {
        try {
            Row.Cells(1, ExcelUtils::RefColumnNumber(Refs, I)).SetValue(std::string());
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            TStringList Column;
            // The entry is itself a comma text of name=value pairs; it is parsed only on failure,
            // to name the column by its caption.
            Column.SetCommaText(Refs[I]);
            throw Exception("Ошибка при заполнении колонки \"" + Column.Values("CAPTION") + "\"");
        }
    }
}
