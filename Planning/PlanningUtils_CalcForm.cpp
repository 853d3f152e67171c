/*
 * Keeps calculation forms as XML text attached to edit controls, and builds the requests and edit
 * buttons that go with them. An item holds one form as text and parses it afresh whenever a
 * record, formula, amount or line is read, so XMLData is the single state the readers share. That
 * text arrives from the server by identifier, from a result handed to SetXML, or from another
 * document through PutXMLData, and GetXMLData writes it back out. The list owns its items and
 * finds them by linked object. The free routines add the two buttons, show whether the form is
 * calculated, and assemble the result document line by line.
 */
#include "Planning/PlanningUtils_CalcForm.h"

#include "Planning/PlanningUtils_Precision.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/Xmlutils.h"

#include <memory>
#include <vector>

namespace {

// Amount texts are written with "."; reading takes "." first and then the
// user's own separator, so texts from either side are understood.
bool ReadAmount(const std::string& Text, Currency& Value) {
    // With a comma as the user's separator, "1.5" is taken by the first attempt and "1,5" by the
    // second. Value is meaningful only when true is returned.
    return TryStrToCurr(Text, Value, FormatSettingsWithPoint()) || TryStrToCurr(Text, Value);
}

std::string AmountText(Currency Value) {
    return CurrToStr(Value, FormatSettingsWithPoint());
}

// The record is looked for below the root, not taken as the root itself, so stored text needs a
// PL_CALCFORM inside its root element. The bare default document therefore yields a null record.
XmlElement RecordOf(const XmlDocument& Doc) {
    return Doc.DocumentElement().FirstElementByTagName("PL_CALCFORM");
}

// Returns the container whose child elements are the lines. This differs from what AddCalcFormLine
// writes, where each PL_CALCFORM_LINE is itself one line inside PL_CALCFORM_ADDLINES.
XmlElement LinesOf(const XmlDocument& Doc) {
    return Doc.DocumentElement().FirstElementByTagName("PL_CALCFORM_LINE");
}

XmlDocument LoadDocument(const std::string& Text) {
    XmlDocument Doc = XmlDocument::Create();
    Doc.LoadXML(Text);
    return Doc;
}

// Every byte from 0x80 up counts as part of a name, so non-ASCII letters are not mistaken for a
// boundary between names.
bool IsNameByte(char C) {
    const auto B = static_cast<unsigned char>(C);
    return B >= 0x80 || B == '_' || (B >= '0' && B <= '9') || (B >= 'A' && B <= 'Z') ||
           (B >= 'a' && B <= 'z');
}

// Digits kept when an amount is cut to Decimals decimals (toward zero).
int64_t CutToDecimals(Currency Value, int Decimals) {
    // Raw() counts ten-thousandths, so the divisor drops the 4 - Decimals surplus digits: 12.3456
    // is raw 123456, and with 2 decimals the divisor 100 leaves 1234. With 4 or more decimals the
    // divisor stays 1 and nothing is cut.
    int64_t Divisor = 1;
    for (int D = Decimals; D < 4; ++D)
        Divisor *= 10;
    return Value.Raw() / Divisor;
}

} // namespace

// ---- TCalcFormHelperItem ----

TCalcFormHelperItem::TCalcFormHelperItem(TObject* AlinkObj) : linkObj(AlinkObj) {}

// Each call parses a new document, so callers may move nodes out of it without changing XMLData.
XmlDocument TCalcFormHelperItem::XML() const {
    return LoadDocument(XMLData.empty() ? std::string("<PL_CALCFORM />") : XMLData);
}

// A root that has attributes but no child nodes still counts as empty.
bool TCalcFormHelperItem::CalcFormEmpty() const {
    const XmlElement Root = XML().DocumentElement();
    return !Root || !Root.HasChildNodes();
}

// Compares the amount in the edit with the form's result at the precision the edit shows. False
// for a linked object that is not a TTzNumEdit and for an amount of zero or less.
bool TCalcFormHelperItem::IsCalculated() const {
    const auto* Edit = dynamic_cast<const TTzNumEdit*>(linkObj);
    if (Edit == nullptr)
        return false;
    const Currency Value = Edit->GetAsCurrency();
    if (Value <= Currency(0))
        return false;
    Currency Result;
    if (!ReadAmount(GetCalcFormResAmount(), Result))
        Result = Currency(0);
    // Both sides are cut, not rounded: with 2 decimals an edit holding 12.34 matches a result of
    // 12.3456, while 12.35 does not. A negative Decimals is treated as 0.
    const int Decimals = Edit->Decimals() < 0 ? 0 : Edit->Decimals();
    return CutToDecimals(Value, Decimals) == CutToDecimals(Result, Decimals);
}

// An identifier of zero or less means no stored form: the text is cleared and the server is not
// asked. Otherwise the whole root of the reply replaces XMLData.
void TCalcFormHelperItem::LoadCalcForm() {
    if (calcform_id <= 0) {
        XMLData.clear();
        return;
    }
    const std::string Request =
        Format("<PL_CALCFORM action=\"get_calc_form\" ID=\"%s\"/>", {IntToStr(calcform_id)});
    const XmlDocument Answer = Servintf::ParseResult(Servintf::ExecXML(Request));
    XMLData = Answer.DocumentElement().Xml();
}

// Takes over a calculation result and returns its amount text, "0" when the root has no
// RES_AMOUNT. Empty input raises an exception before anything changes.
std::string TCalcFormHelperItem::SetXML(const std::string& AXMLData) {
    if (AXMLData.empty())
        throw Exception("TCalcFormHelperItem.SetXML: пустое XML задание");
    std::string Result = "0";
    const XmlElement Root = LoadDocument(AXMLData).DocumentElement();
    if (Root) {
        if (Root.HasAttribute("RES_AMOUNT"))
            Result = Root.GetAttribute("RES_AMOUNT");
        // Without a PL_CALCFORM below the root the earlier form text is kept, yet the item is
        // still marked as modified.
        if (const XmlElement Form = Root.FirstElementByTagName("PL_CALCFORM"))
            XMLData = Form.Xml();
        FModifed = true;
    }
    return Result;
}

// Clears only the item's own state; no request is sent from here. With the identifier at 0, a
// later LoadCalcForm leaves the form empty.
void TCalcFormHelperItem::DeleteCalcForm() {
    XMLData.clear();
    calcform_id = 0;
}

std::string TCalcFormHelperItem::GetCalcFormResAmount() const {
    const XmlElement Record = RecordOf(XML());
    if (!Record || !Record.HasAttribute("RES_AMOUNT"))
        return "0";
    return Record.GetAttribute("RES_AMOUNT");
}

std::string TCalcFormHelperItem::GetFormula() const {
    return RecordOf(XML()).GetAttribute("CALCFORMULA");
}

// Returns the formula with mnemonics replaced by their captions in angle brackets. With A
// captioned Price and A1 captioned Rate, "A1*A+BA" shows Rate, then "*", Price and "+BA": A is
// refused at the start because "1" follows it, and inside BA because "B" precedes it.
std::string TCalcFormHelperItem::GetFormulaHint() const {
    const XmlDocument Doc = XML();
    const std::string Formula = RecordOf(Doc).GetAttribute("CALCFORMULA");
    struct TLine {
        std::string Mnemonic;
        std::string Caption;
    };
    std::vector<TLine> Lines;
    for (XmlElement Line = LinesOf(Doc).FirstChildElement(); Line;
         Line = Line.NextSiblingElement()) {
        // Lines with no mnemonic are dropped here, which also keeps the front() and back() calls
        // below off empty strings.
        std::string Mnemonic = Line.GetAttribute("MNEMONIC");
        if (!Mnemonic.empty())
            Lines.push_back({std::move(Mnemonic), "<" + Line.GetAttribute("CAPTION") + ">"});
    }
    if (Lines.empty())
        return Formula;

    // One pass over the formula: at each place the longest mnemonic that
    // stands there as a whole name is replaced (the first line of equal
    // mnemonics wins); captions put in are not searched again.
    std::string Result;
    Result.reserve(Formula.size());
    size_t At = 0;
    while (At < Formula.size()) {
        const TLine* Best = nullptr;
        // The boundary is judged on the source formula, not on Result, so captions already
        // inserted have no influence.
        const bool StartsName = At == 0 || !IsNameByte(Formula[At - 1]);
        for (const TLine& Line : Lines) {
            const std::string& M = Line.Mnemonic;
            // Only a strictly longer mnemonic displaces the current best, which is why the earlier
            // of two equal ones stays.
            if (Best != nullptr && M.size() <= Best->Mnemonic.size())
                continue;
            if (Formula.compare(At, M.size(), M) != 0)
                continue;
            if (IsNameByte(M.front()) && !StartsName)
                continue;
            const size_t End = At + M.size();
            if (IsNameByte(M.back()) && End < Formula.size() && IsNameByte(Formula[End]))
                continue;
            Best = &Line;
        }
        if (Best != nullptr) {
            Result += Best->Caption;
            At += Best->Mnemonic.size();
        } else {
            Result += Formula[At++];
        }
    }
    return Result;
}

// Appends to Msg without clearing it, one CRLF-ended sentence per overridden line, and returns
// whether anything was added.
bool TCalcFormHelperItem::GetOverwritedValuesMsg(std::string& Msg) const {
    bool Appended = false;
    for (XmlElement Line = LinesOf(XML()).FirstChildElement(); Line;
         Line = Line.NextSiblingElement()) {
        const std::string EditValue = Line.GetAttribute("EDITVALUE");
        const std::string RecordValue = Line.GetAttribute("RECORD_VALUE");
        // An empty EDITVALUE means nothing was overridden. Values are compared as text, so "10"
        // and "10.0" count as different.
        if (EditValue.empty() || EditValue == RecordValue)
            continue;
        Msg += Format("Значение %s (%s) отлично от значения справочника (%s)",
                      {Line.GetAttribute("CAPTION"), EditValue, RecordValue});
        Msg += "\r\n";
        Appended = true;
    }
    return Appended;
}

// Writes the record into Element under TagName, as a child element or as serialized text in an
// attribute. With no record the tag is still written, only empty.
void TCalcFormHelperItem::GetXMLData(const XmlElement& Element, const std::string& TagName,
                                     bool AsAttribute) const {
    const XmlDocument Doc = LoadDocument("<" + TagName + "/>");
    const XmlElement Root = Doc.DocumentElement();
    const XmlElement Record = RecordOf(XML());
    if (AsAttribute) {
        // The attribute form nests TagName within TagName because PutXMLData searches for it below
        // the root of the parsed text.
        const XmlElement Inner = Root.AppendElement(TagName);
        if (Record)
            Inner.AppendChild(Record);
        Element.SetAttribute(TagName, PlanningUtils::ReplaceAll(Doc.Xml(), "\r\n", ""));
        return;
    }
    if (Record)
        Root.AppendChild(Record);
    Element.AppendChild(Root);
}

// The reverse of GetXMLData. An empty or absent attribute falls back to the child element, and
// when no record is found the current form stays as it was.
void TCalcFormHelperItem::PutXMLData(const XmlElement& Element, const std::string& TagName,
                                     bool AsAttribute) {
    XmlElement Holder;
    const std::string Attribute = AsAttribute ? Element.GetAttribute(TagName) : std::string();
    if (!Attribute.empty())
        Holder = LoadDocument(Attribute).DocumentElement().FirstElementByTagName(TagName);
    else
        Holder = Element.FirstElementByTagName(TagName);
    const XmlElement Record = Holder.FirstElementByTagName("PL_CALCFORM");
    if (!Record)
        return;
    // The record is wrapped in a new root of the same name, since RecordOf looks below the root.
    const XmlDocument Doc = LoadDocument("<PL_CALCFORM/>");
    Doc.DocumentElement().AppendChild(Record);
    XMLData = Doc.Xml();
}

// ---- TCalcFormHelperList ----

TCalcFormHelperList::~TCalcFormHelperList() {
    Clear();
}

// Keeps one item per linked object: a repeated call returns the existing item. The list owns the
// result, so callers must not delete it.
TCalcFormHelperItem* TCalcFormHelperList::Add(TObject* AlinkObj) {
    if (TCalcFormHelperItem* Existing = Find(AlinkObj))
        return Existing;
    auto Item = std::make_unique<TCalcFormHelperItem>(AlinkObj);
    // The unique_ptr lets go only after the list has stored the pointer, so the item is freed if
    // storing throws.
    TList::Add(Item.get());
    return Item.release();
}

// Returns null when nothing matches, whereas GetByObj raises an exception for the same case.
TCalcFormHelperItem* TCalcFormHelperList::Find(const TObject* AlinkObj) const {
    for (int I = 0; I < Count(); ++I) {
        auto* Item = static_cast<TCalcFormHelperItem*>(Items(I));
        if (Item != nullptr && Item->linkObj == AlinkObj)
            return Item;
    }
    return nullptr;
}

TCalcFormHelperItem* TCalcFormHelperList::GetByObj(const TObject* AlinkObj) const {
    TCalcFormHelperItem* Item = Find(AlinkObj);
    if (Item == nullptr)
        throw Exception("CalcFormHelper - не найден объект " +
                        (AlinkObj ? AlinkObj->ClassName() : std::string()));
    return Item;
}

TCalcFormHelperItem* TCalcFormHelperList::GetItems(int Index) const {
    auto* Item = static_cast<TCalcFormHelperItem*>(Items(Index));
    if (Item == nullptr)
        throw Exception("CalcFormHelper - не найден объект: TCalcFormHelperList.GetItems");
    return Item;
}

void TCalcFormHelperList::LoadCalcForms() {
    for (int I = 0; I < Count(); ++I)
        if (auto* Item = static_cast<TCalcFormHelperItem*>(Items(I)))
            Item->LoadCalcForm();
}

void TCalcFormHelperList::Clear() {
    // TList holds plain pointers, so each item is deleted here through a temporary unique_ptr
    // before the slots are dropped.
    for (int I = 0; I < Count(); ++I)
        std::unique_ptr<TCalcFormHelperItem>(static_cast<TCalcFormHelperItem*>(Items(I)));
    TList::Clear();
}

// ---- Routines ----

namespace PlanningUtils {

// The calculation button is added before the delete button, matching the indexes 0 and 1 that
// GetCalcFormButton and GetDeleteCalcFormButton ask for. In a TEdit, a double click also starts
// the calculation.
void AddCalcFormButtons(TWinControl* Edit, TNotifyEvent OnCalcClick, TNotifyEvent OnDeleteClick) {
    TEditButton* Calc = Client_utils::AddButtonToEditExt(Edit, 0);
    if (Calc != nullptr) {
        SetCalcFormButtonState(Calc, false);
        Calc->OnClick = OnCalcClick;
    }
    if (auto* PlainEdit = dynamic_cast<TEdit*>(Edit))
        PlainEdit->OnDblClick = OnCalcClick;

    TEditButton* Delete = Client_utils::AddButtonToEditExt(Edit, 0);
    if (Delete != nullptr) {
        Delete->OnClick = std::move(OnDeleteClick);
        Delete->SetHint("Удалить расчетную форму");
        Delete->SetImageIndex(20);
        Delete->SetDisabledImageIndex(21);
    }
}

// Records the state in the tag as well, 1 for calculated and 0 otherwise, where GetComponentTag
// can read it. A control that is not a TEditButton gets only the hint and tag.
void SetCalcFormButtonState(TControl* Button, bool Calculated) {
    if (Button == nullptr)
        return;
    if (auto* EditButton = dynamic_cast<TEditButton*>(Button)) {
        EditButton->SetImageIndex(Calculated ? 16 : 18);
        EditButton->SetDisabledImageIndex(Calculated ? 17 : 19);
    }
    Button->SetHint(Calculated ? "Расчетная форма (расчитано)" : "Расчетная форма");
    Button->SetTag(Calculated ? 1 : 0);
}

intptr_t GetComponentTag(const TComponent* Component) {
    return Component ? Component->Tag() : 0;
}

TEditButton* GetCalcFormButton(TWinControl* Edit) {
    TEditButton* Button = Client_utils::GetButtonEdit(Edit, 0);
    if (Button == nullptr)
        throw Exception("Не найдена кнопка расчета.");
    return Button;
}

TEditButton* GetDeleteCalcFormButton(TWinControl* Edit) {
    TEditButton* Button = Client_utils::GetButtonEdit(Edit, 1);
    if (Button == nullptr)
        throw Exception("Не найдена кнопка удаления расчетной формы.");
    return Button;
}

// Builds the root with ID and RES_AMOUNT, both always present; ID is empty unless positive, and
// RES_AMOUNT is empty for an unreadable, zero or negative amount.
XmlDocument MakeCalcFormResultXML(const std::string& Amount, int64_t CalcFormID) {
    const XmlDocument Doc = XmlDocument::Create();
    const XmlElement Root = Doc.CreateElement("PL_CALCFORM");
    Doc.AppendChild(Root);
    Root.SetAttribute("ID", CalcFormID > 0 ? IntToStr(CalcFormID) : std::string());
    // A text already in the server's form goes as it is; the user's form is rewritten with ".".
    std::string ResAmount;
    Currency Value;
    // "12.50" is passed on unchanged, while "12,5" under a comma separator becomes "12.5".
    if (TryStrToCurr(Amount, Value, FormatSettingsWithPoint())) {
        if (Value > Currency(0))
            ResAmount = Amount;
    } else if (TryStrToCurr(Amount, Value) && Value > Currency(0)) {
        ResAmount = AmountText(Value);
    }
    Root.SetAttribute("RES_AMOUNT", ResAmount);
    return Doc;
}

void AppendToCalcFormRoot(const XmlDocument& Doc, const XmlNode& Node) {
    if (!Doc || !Node)
        return;
    if (const XmlElement Root = Doc.DocumentElement())
        Root.AppendChild(Node);
}

// Adds one numbered line, creating the container on first use. A document without a root is left
// alone.
void AddCalcFormLine(const XmlDocument& Doc, const TInt64Array& RecordIDs,
                     const std::string& Mnemonic, int64_t CalcRefID, Currency Value,
                     const std::string& Caption) {
    if (!Doc || !Doc.DocumentElement())
        return;
    XmlElement Lines = Doc.FirstElementByTagName("PL_CALCFORM_ADDLINES");
    if (!Lines)
        Lines = Doc.DocumentElement().AppendElement("PL_CALCFORM_ADDLINES");
    // Numbering starts at 1 and follows the container's child count, so it stays gapless as long
    // as nothing but lines is put there.
    const int LineNum = Lines.ChildCount() + 1;
    const XmlElement Line = Lines.AppendElement("PL_CALCFORM_LINE");
    Line.SetAttribute("LINE_NUM", IntToStr(LineNum));
    Line.SetAttribute("PL_CALCREF_ID", IntToStr(CalcRefID));
    // A single identifier goes into RECORD_ID; two become RECORD1_ID and RECORD2_ID; an empty
    // array writes no such attribute.
    if (RecordIDs.size() == 1) {
        Line.SetAttribute("RECORD_ID", IntToStr(RecordIDs.front()));
    } else {
        for (size_t I = 0; I < RecordIDs.size(); ++I)
            Line.SetAttribute("RECORD" + IntToStr(int64_t(I + 1)) + "_ID",
                              IntToStr(RecordIDs[I]));
    }
    Line.SetAttribute("RECORD_VALUE", AmountText(Value));
    Line.SetAttribute("MNEMONIC", Mnemonic);
    Line.SetAttribute("CAPTION", Caption);
}

std::string RemoveTrailingColon(const std::string& S) {
    if (!S.empty() && S.back() == ':')
        return S.substr(0, S.size() - 1);
    return S;
}

// Returns 0 when the reference data set is missing or closed, and also when no row matches both
// names, as the lookup result then has no number to convert.
int64_t GetCalcRefID(const std::string& TableName, const std::string& FieldName) {
    TDataSet* Refs = PlanningDM().cdsPlCalcRef;
    if (Refs == nullptr || !Refs->Active())
        return 0;
    const Variant ID =
        Refs->Lookup("TABLENAME;FIELDNAME", std::vector<Variant>{TableName, FieldName}, "ID");
    return StrToInt64Def(VarToStr(ID), 0);
}

} // namespace PlanningUtils
