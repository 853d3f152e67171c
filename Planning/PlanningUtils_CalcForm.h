#pragma once
// PlanningUtils, continued: calculation forms bound to the amount edits of a
// form. A calculation form is a small worksheet the server keeps for one
// amount of one record ("PL_CALCFORM"): a formula over numbered lines and a
// result. Here are the two buttons each such edit carries, the pieces of the
// task handed to the host's calculation-form document, the helper item per
// edit (identifier, stored XML, result, formula, modified flag) and their list.
//
// Amount texts written into the XML use "." as the decimal separator
// whatever the user's locale; amounts are read from either form.

#include "Planning/PlanningUtils.h"
#include "platform/host/Client_utils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Currency.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>

// The calculation form of one amount edit. Owned by its TCalcFormHelperList;
// refers to its control (linkObj), which the owning form keeps alive as
// long as the list. Each XML() read is a fresh document: changing it does not
// change the item.
class TCalcFormHelperItem : public TObject {
public:
    explicit TCalcFormHelperItem(TObject* AlinkObj);
    std::string ClassName() const override { return "TCalcFormHelperItem"; }

    // The control the item belongs to, normally a TTzNumEdit.
    TObject* linkObj = nullptr;
    // The server's identifier of the form; 0 or less: none. Set by the owner.
    int64_t calcform_id = 0;
    // Empty, or a wrapper element whose first descendant "PL_CALCFORM" is the record.
    std::string XMLData;

    // A new document of XMLData ("<PL_CALCFORM />" when empty); without a
    // root element when the text does not parse.
    XmlDocument XML() const;
    // The stored form has no record.
    bool CalcFormEmpty() const;
    // The edit holds a positive amount that agrees with the form's result at
    // the edit's decimals (digits beyond them are cut, not rounded).
    bool IsCalculated() const;
    // Set by an accepted result (SetXML) and never cleared.
    bool Modifed() const { return FModifed; }

    // Reads the form of calcform_id from the server (none when it is 0 or
    // less). A failed request raises and keeps the stored form.
    void LoadCalcForm();
    // Takes the result task of the calculation-form document; returns its
    // amount text ("0" without one). Exception for an empty task.
    std::string SetXML(const std::string& AXMLData);
    void DeleteCalcForm();
    // RES_AMOUNT of the record; "0" without record or attribute.
    std::string GetCalcFormResAmount() const;
    // CALCFORMULA of the record; empty without one.
    std::string GetFormula() const;
    // The formula with every line's mnemonic replaced by "<" caption ">";
    // only whole mnemonics are replaced (T1 leaves T10 alone), each text of
    // the formula once.
    std::string GetFormulaHint() const;
    // Appends a line to Msg for every line whose typed value differs from
    // the reference book's; true when one was appended.
    bool GetOverwritedValuesMsg(std::string& Msg) const;
    // Writes the record into Element: a child named TagName, or with
    // AsAttribute an attribute TagName holding the XML text of two nested
    // TagName elements with the record inside.
    void GetXMLData(const XmlElement& Element, const std::string& TagName, bool AsAttribute) const;
    // Reads the record back from either form; nothing changes when there is none.
    void PutXMLData(const XmlElement& Element, const std::string& TagName, bool AsAttribute);

private:
    bool FModifed = false;
};

// The calculation forms of one form's amount edits, at most one per
// control. Owns its items: Clear and the destructor free them. Lives as long
// as the owning form.
class TCalcFormHelperList : public TList {
public:
    TCalcFormHelperList() = default;
    ~TCalcFormHelperList() override;
    std::string ClassName() const override { return "TCalcFormHelperList"; }

    // The control's item, appended when it has none.
    TCalcFormHelperItem* Add(TObject* AlinkObj);
    // The control's item (the very object), or null.
    TCalcFormHelperItem* Find(const TObject* AlinkObj) const;
    // As Find; Exception "CalcFormHelper - не найден объект <class>" when there is none.
    TCalcFormHelperItem* GetByObj(const TObject* AlinkObj) const;
    // EListError outside the list; Exception for an empty entry.
    TCalcFormHelperItem* GetItems(int Index) const;
    void LoadCalcForms();
    void Clear() override;
};

namespace PlanningUtils {

// Adds the calculation button (state: not calculated; a TEdit also opens the
// form on double click) and then the delete button to Edit.
void AddCalcFormButtons(TWinControl* Edit, TNotifyEvent OnCalcClick, TNotifyEvent OnDeleteClick);
// Images, hint and Tag (1 when calculated) of a calculation button; nothing for null.
void SetCalcFormButtonState(TControl* Button, bool Calculated);
// 0 for null.
intptr_t GetComponentTag(const TComponent* Component);
// The first / second button added to Edit; Exception when it has none.
TEditButton* GetCalcFormButton(TWinControl* Edit);
TEditButton* GetDeleteCalcFormButton(TWinControl* Edit);

// The task root "PL_CALCFORM" with ID (empty unless positive) and
// RES_AMOUNT (empty unless the amount reads as a positive number).
XmlDocument MakeCalcFormResultXML(const std::string& Amount, int64_t CalcFormID);
// Appends Node as the last child of the document's root; nothing without one.
void AppendToCalcFormRoot(const XmlDocument& Doc, const XmlNode& Node);
// Appends an offered line to the task's "PL_CALCFORM_ADDLINES" (made on first use).
void AddCalcFormLine(const XmlDocument& Doc, const TInt64Array& RecordIDs,
                     const std::string& Mnemonic, int64_t CalcRefID, Currency Value,
                     const std::string& Caption);
// Drops one trailing ":".
std::string RemoveTrailingColon(const std::string& S);
// The calculation reference of a table's field; 0 when there is none.
int64_t GetCalcRefID(const std::string& TableName, const std::string& FieldName);

} // namespace PlanningUtils
