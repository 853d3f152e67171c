#pragma once
// TZCCoordinatePanel: a budget-classification coordinate panel, one labelled
// edit per field of a budget profile, bound to a record's data set. It
// stands in for the host budget package's coordinate form, which the
// platform layer does not offer yet.

#include "platform/db/DB.h"
#include "platform/db/DBCtrls.h"
#include "platform/vcl/ExtCtrls.h"

#include <string>

// Owned by its form; owns the labels and edits SetProfile makes (so their
// names need only be unique within the panel). The controls of a field are
// named "lbl" and "edt" followed by the field name in camel case without its
// "_ID" or "_CODE" ending: RECIPIENT_ID gives lblRecipient and edtRecipient.
// SetProfile again replaces them.
class TZCCoordinatePanel : public TPanel {
public:
    explicit TZCCoordinatePanel(TComponent* AOwner);
    std::string ClassName() const override { return "TZCCoordinatePanel"; }

    // The host's name of the coordinate object ("PROFILES.EXPENSELINE").
    const std::string& ClientObjectName() const { return FClientObjectName; }
    void SetClientObjectName(const std::string& Value) { FClientObjectName = Value; }
    const std::string& Profile() const { return FProfile; }
    // One row per profile field, bound to that field of DataSource's data set.
    void SetProfile(const std::string& AProfile, TDataSource* DataSource);
    // The edit of a profile field; null when the profile has none.
    TTzDBEdit* FindFieldEdit(const std::string& FieldName) const;

private:
    std::string FClientObjectName;
    std::string FProfile;
};

namespace ZCCoordinatePanel {

// "RECIPIENT_ID" -> "Recipient", "KFSR_CODE" -> "Kfsr", "KADMD_CODE" -> "Kadmd".
std::string ControlNamePart(const std::string& FieldName);

} // namespace ZCCoordinatePanel
