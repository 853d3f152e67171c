#pragma once
// TCoordinateForm: the budget packages' classification panel, one labelled
// picker per field of a budget-classification profile, bound to a record's
// data set.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/ExtCtrls.h"

#include <string>
#include <vector>

// The picker of a code field: the code is its key and its text, so what the
// user types is taken as the chosen code (as if picked; OnClick and
// OnCloseOK follow).
class TCodeReferenceEdit : public TDBReferenceEdit {
public:
    explicit TCodeReferenceEdit(TComponent* AOwner) : TDBReferenceEdit(AOwner) {}
    std::string ClassName() const override { return "TCodeReferenceEdit"; }

protected:
    bool AcceptTyped(const std::string& Value) override;
};

// Owned by its form; owns the labels and pickers SetProfile makes (names
// unique within the panel only). The controls of a field are named "lbl"
// and "edt" followed by the field name in camel case without its "_ID" or
// "_CODE" ending (Profileview::ControlNamePart): RECIPIENT_ID gives
// lblRecipient and edtRecipient. SetProfile again replaces them.
//
// A picker (TDBReferenceEdit) keeps its field's value: a code field
// ("KFSR_CODE") opens the classification ("KFSR", Budget_dm::GetFieldReference)
// keyed and shown by "CODE" and takes a typed code (TCodeReferenceEdit), an
// identifier field ("ESTIMATE_ID") the reference keyed by "ID" and shown by
// "CAPTION". Its pickers open under the
// panel's host object (SetObj; none: the pickers open nothing).
class TCoordinateForm : public TPanel {
public:
    explicit TCoordinateForm(TComponent* AOwner);
    std::string ClassName() const override { return "TCoordinateForm"; }

    // The host's name of the coordinate object ("PROFILES.EXPENSELINE").
    const std::string& ClientObjectName() const { return FClientObjectName; }
    void SetClientObjectName(const std::string& Value) { FClientObjectName = Value; }

    IClientObject* Obj() const { return FObj; }
    // The pickers' host object, for those made now and later.
    void SetObj(IClientObject* Value);
    TDataSource* DataSource() const { return FDataSource; }
    // The record the pickers show, for those made now and later.
    void SetDataSource(TDataSource* Value);

    const std::string& Profile() const { return FProfile; }
    // One row per profile field, bound to that field of the data source.
    void SetProfile(const std::string& AProfile);
    void SetProfile(const std::string& AProfile, TDataSource* ADataSource);

    // The pickers, in profile order (List cleared first).
    void GetRefEditComponents(std::vector<TDBReferenceEdit*>& List) const;
    // The picker of a profile field (the name ignoring case); null when the
    // profile has none, or, with ARaise, Exception "Поле <name> не входит в
    // профиль <profile>".
    TDBReferenceEdit* FinRefEditComponent(const std::string& FieldName, bool ARaise) const;

private:
    std::string FClientObjectName;
    std::string FProfile;
    IClientObject* FObj = nullptr;
    TDataSource* FDataSource = nullptr;
};

namespace Profileview {

// "RECIPIENT_ID" -> "Recipient", "KFSR_CODE" -> "Kfsr", "KADMD_CODE" -> "Kadmd".
std::string ControlNamePart(const std::string& FieldName);

} // namespace Profileview
