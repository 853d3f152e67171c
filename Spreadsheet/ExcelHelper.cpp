/*
 * Carries data between a form's data sets and a calculation book opened as a child document.
 * Outward, XLEdit opens or reuses the document and a new one receives the stored book and the rows
 * as XML. Back again, XLEditClosed takes the returned XML as the new FCalcBook, writes the amounts
 * into the matching records and fills the controls tied to ranges. FCalcBook is the state between
 * these steps: LoadCalcBook or XMLToCalcBook fills it beforehand, and CalcBookToXML adds it to the
 * data to be saved. Records and returned rows meet through text keys, which RecordKey and RowKey
 * must build alike.
 */
#include "Spreadsheet/ExcelHelper.h"

#include "platform/host/Referenceedit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/Xmlutils.h"

#include <unordered_map>

namespace {

// Each pair becomes one line, for example "Sum=AMT". WriteAmounts later takes the field name from
// the part after the "=".
void CopyLines(const TExcelRangeFields& From, TStringList& To) {
    for (const auto& [Range, Field] : From)
        To.Add(Range + "=" + Field);
}

std::string BadAmountMessage(const std::string& DisplayName) {
    return "Некорректный формат данных для поля \"" + DisplayName + "\"";
}

// The first descendant of Book named Tag, as a detached deep copy for Into.
void AppendCopy(const XmlElement& From, std::string_view Tag, const XmlElement& Into) {
    // A node belongs to its document, so it is imported before it is appended; the source keeps
    // its own. Without a match nothing is added.
    if (const XmlElement Found = From.FirstElementByTagName(Tag))
        Into.AppendChild(Into.OwnerDocument().ImportNode(Found, true));
}

} // namespace

namespace ExcelHelper {

void RecordToXML(TDataSet& DataSet, const XmlElement& XML) {
    for (int I = 0; I < DataSet.FieldCount(); ++I) {
        const TField* Field = DataSet.Fields()[I];
        // A null field leaves no attribute at all, which RowKey reads as empty text and so matches
        // a null key field again.
        if (Field->IsNull())
            continue;
        // Numbers in the one form the book reads whatever the user's settings.
        if (dynamic_cast<const TNumericField*>(Field) != nullptr)
            XML.SetAttribute(Field->FieldName(), BcdToStr(Field->AsBCD(), FormatSettingsWithPoint()));
        else
            XML.SetAttribute(Field->FieldName(), Field->AsString());
    }
}

void RowsToXML(TDataSet& DataSet, const XmlElement& XML) {
    // The two guards restore the cursor and the controls even when a field conversion throws
    // halfway through the walk.
    TCursorKeeper<TDataSet> Position(DataSet);
    TControlsDisabled<TDataSet> Controls(DataSet);
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
        RecordToXML(DataSet, XML.AppendElement("ROW"));
}

namespace {

// Closes every key field, so that the values "1", "23" and "12", "3" give different keys although
// their joined digits are the same.
constexpr char KeySeparator = '\x1f';

bool IsNumber(const TField* Field) { return dynamic_cast<const TNumericField*>(Field) != nullptr; }

} // namespace

std::string RecordKey(const std::vector<TField*>& Keys) {
    std::string Key;
    for (const TField* Field : Keys) {
        if (!Field->IsNull())
            Key += IsNumber(Field) ? BcdToStr(Field->AsBCD(), FormatSettingsWithPoint()) : Field->AsString();
        Key += KeySeparator;
    }
    return Key;
}

std::string RowKey(const std::vector<TField*>& Keys, const XmlElement& Row) {
    std::string Key;
    // A record's key holds one separator per field. A numeric field with unreadable text such as
    // "abc" adds a second one, so the row's key is longer than that of any record with ordinary
    // texts and finds nothing.
    for (const TField* Field : Keys) {
        const std::string Text = Row.GetAttribute(Field->FieldName());
        TBcd Number;
        // Numbers compare by value ("101" is "101.0"); texts exactly.
        if (IsNumber(Field) && !Text.empty() && TryStrToBcd(Text, Number, FormatSettingsWithPoint()))
            Key += BcdToStr(Number, FormatSettingsWithPoint());
        else if (IsNumber(Field) && !Text.empty())
            Key += KeySeparator;  // no number: matches no record
        else
            Key += Text;
        Key += KeySeparator;
    }
    return Key;
}

bool ReadAmount(const std::string& Text, TBcd& Value) {
    const std::string Trimmed = Trim(Text);
    if (Trimmed.empty()) {
        // An empty cell of the book: nothing calculated.
        Value = StrToBcd("0", FormatSettingsWithPoint());
        return true;
    }
    TFormatSettings Comma = FormatSettingsWithPoint();
    Comma.DecimalSeparator = ',';
    // The point is tried first, then the comma: "12.5" passes at once, while "12,5" fails the
    // first attempt and is read as 12.5 by the second.
    return TryStrToBcd(Trimmed, Value, FormatSettingsWithPoint()) || TryStrToBcd(Trimmed, Value, Comma);
}

} // namespace ExcelHelper

TExcelHelper::TExcelHelper(IClientObject* AObj, TDataSet* AHeadDataSet, TDataSet* ARowsDataSet,
                           const TExcelHelperSettings& Settings)
    : FCalcParamID(Settings.CalcParamID),
      FIgnoreRanges(Settings.IgnoreRanges),
      FSubsystem(Settings.Subsystem),
      FTemplateName(Settings.TemplateName),
      Obj(AObj),
      FHeadDataSet(AHeadDataSet),
      FRowsDataSet(ARowsDataSet),
      FObjName(Settings.ObjName),
      FParams(Settings.Params),
      FForceCallback(Settings.ForceCallback) {
    // A null key value becomes empty text and is later left out of the requests; a value of 0
    // becomes "0" and is sent.
    for (size_t I = 0; I < FFieldX.size(); ++I)
        FFieldX[I] = VarToStr(Settings.Fields[I]);
    CopyLines(Settings.Headers, FHeaders);
    CopyLines(Settings.ColumnHeaders, FColumnHeaders);
    CopyLines(Settings.AmtColumns, FAmtColumns);
    FKeyFields.SetCommaText(Settings.KeyFields);
    // Affects DelimitedText only. The names are parsed from commas above, and XLParams writes them
    // with commas again.
    FKeyFields.SetDelimiter(';');
    // FRanges stays null without ranges, which is how XLEditClosed knows to skip that step. The
    // order of the entries matters, because the book answers with their positions. The list does
    // not own the controls.
    if (!Settings.Ranges.empty()) {
        FRanges = std::make_unique<TStringList>();
        for (const auto& [Range, Control] : Settings.Ranges)
            FRanges->AddObject(Range, Control);
    }
}

TExcelHelper::~TExcelHelper() = default;

const std::string& TExcelHelper::GetFieldX(int X) const {
    if (X < 1 || X > 4)
        throw Exception("TExcelHelper: key index " + IntToStr(X) + " is outside 1..4");
    return FFieldX[static_cast<size_t>(X - 1)];
}

void TExcelHelper::SetFieldX(int X, const std::string& Value) {
    // Called only for its range check; it throws before anything is written.
    GetFieldX(X);
    FFieldX[static_cast<size_t>(X - 1)] = Value;
}

// ---- The stored book ----

bool TExcelHelper::HasCalcBook() {
    if (!FCalcBook)
        return false;
    // The wrapper made by XMLToCalcBook has the same tag as the stored book inside it, and the
    // search looks below the wrapper. A wrapper without content therefore counts as no book.
    const XmlElement Book = FCalcBook.FirstElementByTagName("CALC_BOOK");
    return Book && !Book.Text().empty();
}

void TExcelHelper::LoadCalcBook() {
    const XmlElement Request = RequestXML::Reference("ZC_PARAMVALCALC", "list");
    // The number follows the slot, not the count of filled values: "15", "", "7", "" is sent as
    // FIELD1 = 15 and FIELD3 = 7.
    for (size_t I = 0; I < FFieldX.size(); ++I)
        if (!FFieldX[I].empty())
            Request.SetAttribute("FIELD" + IntToStr(static_cast<int64_t>(I) + 1), FFieldX[I]);
    Request.SetAttribute("CALCPARAM_ID", FCalcParamID);
    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    XMLToCalcBook(Reply.DocumentElement());
}

// Always ends with a wrapper that carries PARAM_ID; a null element or one without workbook text
// leaves it empty and so drops the former book.
void TExcelHelper::XMLToCalcBook(const XmlElement& xml) {
    const XmlElement Book = Xmlutils::CreateDocumentWithRoot("CALC_BOOK");
    Book.SetAttribute("PARAM_ID", FCalcParamID);
    if (xml) {
        // The root is tested by itself because a search by tag name covers only what lies below
        // it.
        const XmlElement Stored = xml.TagName() == "CALC_BOOK" ? xml : xml.FirstElementByTagName("CALC_BOOK");
        // The workbook's text is the first child's (a CDATA section as
        // stored; a plain text node is taken the same way).
        if (Stored && Stored.FirstChild() && !Stored.FirstChild().Text().empty()) {
            Book.AppendChild(Book.OwnerDocument().ImportNode(Stored, true));
            AppendCopy(xml, "PARAMS", Book);
        }
    }
    // Assigned last, so an exception during the copying leaves the former book in place.
    FCalcBook = Book;
}

void TExcelHelper::CalcBookToXML(const XmlElement& xml) const {
    for (size_t I = 0; I < FFieldX.size(); ++I)
        if (!FFieldX[I].empty())
            xml.SetAttribute("FIELD" + IntToStr(static_cast<int64_t>(I) + 1), FFieldX[I]);
    xml.SetAttribute("CALCPARAM_ID", FCalcParamID);
    // The cast is needed only because HasCalcBook is not declared const; it changes nothing.
    // Without a book the caller gets the keys alone.
    if (!const_cast<TExcelHelper*>(this)->HasCalcBook())
        return;
    const XmlElement Saved = xml.AppendElement("ZC_PARAMVALCALC");
    Saved.SetAttributes({{"CAPTION", "Расчетная книга"}, {"ACTUAL_FLAG", "1"}});
    AppendCopy(FCalcBook, "CALC_BOOK", Saved);
    AppendCopy(FCalcBook, "PARAMS", Saved);
}

std::string TExcelHelper::GetCalcBookParams() const {
    if (!FCalcBook)
        return std::string();
    const XmlElement Params = FCalcBook.FirstElementByTagName("PARAMS");
    return Params ? Params.Text() : std::string();
}

// Packs lists within a list: each inner list becomes one comma text, and the final CommaText
// quotes it again. Key fields A and B make the entry "KeyFields=A,B", which the reader splits in a
// second step. Empty settings are left out, but Subsystem is written even when it is 0.
std::string TExcelHelper::XLParams() const {
    TStringList Params;
    const auto Put = [&](const std::string& Name, const std::string& Value) {
        if (!Value.empty())
            Params.Add(Name + "=" + Value);
    };
    TStringList Ignore;
    Ignore.SetCommaText(FIgnoreRanges);
    TStringList Extra;
    Extra.SetText(FParams);
    Put("DocAction", FReadOnly ? "View" : "");
    Put("template", FTemplateName);
    Put("Headers", FHeaders.Count() > 0 ? FHeaders.CommaText() : "");
    Put("ColumnHeaders", FColumnHeaders.Count() > 0 ? FColumnHeaders.CommaText() : "");
    Put("IgnoreRanges", Ignore.Count() > 0 ? Ignore.CommaText() : "");
    Put("KeyFields", FKeyFields.Count() > 0 ? FKeyFields.CommaText() : "");
    Put("AmtColumns", FAmtColumns.Count() > 0 ? FAmtColumns.CommaText() : "");
    Put("Subsystem", IntToStr(FSubsystem));
    Put("Params", Extra.Count() > 0 ? Extra.CommaText() : "");
    return Params.CommaText();
}

// ---- The document ----

ComPtr<IExcelCalculable> TExcelHelper::Calculable() const {
    // Asked for only when there is no head data set or a callback is forced; an owner that needs
    // neither can do without this interface.
    ComPtr<IExcelCalculable> Module = ComPtr<IClientObject>(Obj).As<IExcelCalculable>();
    if (!Module)
        throw EInvalidCast("Interface not supported");
    return Module;
}

ComPtr<IDocument> TExcelHelper::XLEdit(bool aShow, bool ReadOnly) {
    // Set before the document is created, because XLParams turns it into DocAction.
    FReadOnly = ReadOnly;
    ComPtr<IDocument> Document = OpenCalcBookDocument();
    if (Document && aShow)
        Document->Show();
    return Document;
}

ComPtr<IDocument> TExcelHelper::OpenCalcBookDocument() {
    // A book already open is returned as it stands. Neither the stored XML nor the rows are sent
    // again, so edits in progress there are not overwritten.
    if (ComPtr<IDocument> Opened = Obj->Get_Children(FObjName).As<IDocument>())
        return Opened;
    ComPtr<IDocument> Document = Obj->Kernel().CreateObject(ExcelHelper::DocumentClass, Obj, FObjName, XLParams());
    if (!Document)
        return Document;
    ExcelUtils::HandOverToChild(*Obj, FObjName, [&] {
        // Without a stored book the document starts from a bare PLANINCALC root. The rows follow
        // once the book's own XML has been set.
        Document->SetXMLData(HasCalcBook() ? FCalcBook.Xml() : std::string("<PLANINCALC/>"));
        PassRowsToCalcBook(*Document);
    });
    return Document;
}

void TExcelHelper::PassRowsToCalcBook(IDocument& Document) {
    const ComPtr<IPlanInCalcBook> Book = ComPtr<IDocument>(&Document).As<IPlanInCalcBook>();
    if (!Book)
        throw EInvalidCast("Interface not supported");
    Book->SetRows(BuildRowsXML());
}

XmlElement TExcelHelper::BuildRowsXML() {
    const XmlElement Rows = Xmlutils::CreateDocumentWithRoot("ROWS");
    Rows.SetAttribute("PARAM_ID", FCalcParamID);
    // The head record becomes attributes of the ROWS element and each row record a ROW child.
    // Without a head data set the owner supplies the head part.
    if (FHeadDataSet != nullptr)
        ExcelHelper::RecordToXML(*FHeadDataSet, Rows);
    else
        Calculable()->GetHeadXML(Rows);
    ExcelHelper::RowsToXML(*FRowsDataSet, Rows);
    // The owner is called last, when the head and all rows are in place for it to read or extend.
    if (FForceCallback)
        Calculable()->GetDataXML(Rows);
    return Rows;
}

Variant TExcelHelper::GetValue(const std::string& RangeName) {
    // Only an open book can answer; when it is closed the result is Null, even if a stored book
    // exists.
    const ComPtr<IPlanInCalcBook> Book = Obj->Get_Children(FObjName).As<IPlanInCalcBook>();
    return Book ? Book->GetValue(RangeName) : Variant::MakeNull();
}

// ---- Taking the book back ----

void TExcelHelper::XLEditClosed(IClientObject* aDoc, bool CheckIsModified) {
    const ComPtr<IClientObject> Closed(aDoc);
    const ComPtr<IPlanInCalcBook> Book = Closed.As<IPlanInCalcBook>();
    const ComPtr<IDocument> Document = Closed.As<IDocument>();
    if (!Book || !Document)
        throw EInvalidCast("Interface not supported");
    if (CheckIsModified && !Book->IsModified())
        return;
    const XmlDocument Returned = XmlDocument::Create();
    // Text that cannot be parsed ends the method with the old book, the rows and the controls
    // untouched.
    if (!Returned.LoadXML(Document->XMLData()))
        return;
    XmlElement Old = FCalcBook;
    // Replaced before the rows are updated, because UpdateRowsFromCalcBook asks HasCalcBook about
    // the returned book. If a later step throws, the guard puts the old book back; it covers the
    // book alone, while WriteAmounts looks after each record.
    FCalcBook = Returned.DocumentElement();
    TScopeFailure Restore([&] { FCalcBook = Old; });
    UpdateRowsFromCalcBook(*Book);
    if (FRanges)
        ApplyRangesToControls(*Book);
}

void TExcelHelper::UpdateRowsFromCalcBook(IPlanInCalcBook& Book) {
    if (!Book.CanCalc()) {
        // Without a book the rows keep what they hold: a book that cannot
        // calculate tells nothing about their amounts.
        if (HasCalcBook())
            Utils::ShowMessage(ExcelHelper::NotUpdatedMessage, MB_OK | MB_ICONWARNING);
        return;
    }
    TCursorKeeper<TDataSet> Position(*FRowsDataSet);
    TControlsDisabled<TDataSet> Controls(*FRowsDataSet);
    const XmlElement Rows = Book.GetRows();
    // One walk indexes the records by their keys, so that a book of many rows
    // does not search the data set once per row.
    std::vector<TField*> Keys;
    // The key names serve twice, as fields of the data set and as attributes of the returned rows.
    for (int I = 0; I < FKeyFields.Count(); ++I)
        Keys.push_back(FRowsDataSet->FieldByName(FKeyFields[I]));
    std::unordered_map<std::string, TBookmark> Records;
    // When several records share a key, try_emplace keeps the first, so that one receives the
    // amounts.
    if (!Keys.empty())
        for (FRowsDataSet->First(); !FRowsDataSet->Eof(); FRowsDataSet->Next())
            Records.try_emplace(ExcelHelper::RecordKey(Keys), FRowsDataSet->GetBookmark());
    for (XmlNode Node = Rows ? Rows.FirstChild() : XmlNode(); Node; Node = Node.NextSibling()) {
        if (!Node.IsElement())
            continue;
        const XmlElement Row = Node.AsElement();
        // Without key fields nothing is searched and each row goes to the current record, a later
        // row over an earlier one. With keys, a row that matches no record is skipped, and a
        // record without a row keeps its amounts.
        if (!Keys.empty()) {
            const auto Found = Records.find(ExcelHelper::RowKey(Keys, Row));
            if (Found == Records.end())
                continue;
            FRowsDataSet->GotoBookmark(Found->second);
        }
        WriteAmounts(Row);
    }
}

void TExcelHelper::WriteAmounts(const XmlElement& Row) {
    if (!FRowsDataSet->Editing())
        FRowsDataSet->Edit();
    // A refused amount leaves the record as it was.
    TScopeFailure Undo([this] {
        // A failure can come when the record has already left edit state, so Cancel is called only
        // while there is something to undo.
        if (FRowsDataSet->Editing())
            FRowsDataSet->Cancel();
    });
    for (int I = 0; I < FAmtColumns.Count(); ++I) {
        const std::string FieldName = FAmtColumns.ValueFromIndex(I);
        TField* Field = FRowsDataSet->FieldByName(FieldName);
        // A missing attribute sets the amount to zero, just as an empty one does in ReadAmount;
        // the old amount is not kept.
        const std::string Text = Row.HasAttribute(FieldName) ? Row.GetAttribute(FieldName) : "0";
        TBcd Amount;
        if (!ExcelHelper::ReadAmount(Text, Amount))
            throw Exception(BadAmountMessage(Field->DisplayName()));
        try {
            // A text field gets the number with a decimal point whatever the book used, so "12,5"
            // is stored as "12.5".
            if (dynamic_cast<TNumericField*>(Field) != nullptr)
                Field->SetAsBCD(Amount);
            else
                Field->SetAsString(BcdToStr(Amount, FormatSettingsWithPoint()));
        } catch (const EDatabaseError&) {
            // Replaces the database's own message with one that names the field, for instance when
            // the number does not fit it. The exception also triggers the guard above, which
            // cancels the amounts set so far in this record.
            throw Exception(BadAmountMessage(Field->DisplayName()));
        }
    }
    // The guard is still active here, so a refused post is cancelled too.
    if (FRowsDataSet->Editing())
        FRowsDataSet->Post();
}

void TExcelHelper::ApplyRangesToControls(IPlanInCalcBook& Book) {
    // Returns without a message, since UpdateRowsFromCalcBook runs first and has given any
    // warning.
    if (!Book.CanCalc())
        return;
    const XmlElement Answer = Book.GetRanges(*FRanges);
    for (XmlNode Node = Answer ? Answer.FirstChild() : XmlNode(); Node; Node = Node.NextSibling()) {
        if (!Node.IsElement())
            continue;
        const XmlElement Range = Node.AsElement();
        int32_t Index = -1;
        // INDEX is the position in FRanges, counted from 0. With three ranges, 0 to 2 are
        // accepted; 3, a negative number or text that is no number is skipped.
        if (!TryStrToInt(Range.GetAttribute("INDEX"), Index) || Index < 0 || Index >= FRanges->Count())
            continue;
        TObject* Control = FRanges->Objects(Index);
        const std::string Value = Range.GetAttribute("VALUE");
        // The first matching type decides how the value is set, so a derived control type has to
        // be tested before its base. A control of any other type is left unchanged.
        if (auto* Ref = dynamic_cast<TReferenceEdit*>(Control))
            Ref->SetValue(Variant(Value));
        else if (auto* DBRef = dynamic_cast<TDBReferenceEdit*>(Control))
            DBRef->SetValue(Variant(Value));
        else if (auto* Num = dynamic_cast<TTzNumEdit*>(Control))
            Num->SetAsString(Value);
        else if (auto* Edit = dynamic_cast<TEdit*>(Control))
            Edit->SetText(Value);
    }
}
