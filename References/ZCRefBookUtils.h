#pragma once
// What the reference books share: lookup and amount fields, the pickers they
// open as children of their host object, the frame of picked lines, and grid
// columns taken away by field name.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/host/Clientobj.h"
#include "platform/host/Listframe.h"

#include <string>

// A lines frame whose lines come only from a picker: they are added by the
// form's own action and removed, never edited or copied. Owned as any frame.
class TPickedLinesFrame : public Tfr_List {
public:
    explicit TPickedLinesFrame(TComponent* AOwner);
    std::string ClassName() const override { return "TPickedLinesFrame"; }

    void CheckActionsEnable() override;
};

namespace ZCRefBookUtils {

// The amounts' display (thousands, two decimals, zero shown empty) and edit patterns.
inline constexpr const char* AmountDisplayFormat = ",0.00;-,0.00;";
inline constexpr const char* AmountEditFormat = "#.##";

// A lookup text field of the closed DataSet: ResultField of the LookupDataSet
// record whose ID equals this data set's KeyField.
TField* AddLookupField(TDataSet* DataSet, const std::string& Name, int Size,
                       const std::string& DisplayLabel, const std::string& KeyField,
                       TDataSet* LookupDataSet, const std::string& ResultField);

// Gives a numeric field the amounts' patterns; other fields are left alone.
void SetAmountFormats(TField* Field);

// The child picker ChildName of Obj, made of class ClassName with Params when
// there is none, then shown. A picker that closed at once without a choice is
// let go, so the next opening starts afresh. Null without Obj or when the
// class offers no picker.
ComPtr<IReference> ShowChildPicker(IClientObject* Obj, const std::string& ClassName,
                                   const std::string& ChildName, const std::string& Params);

// True when the host event is the result of Obj's child picker ChildName
// (Handled is set then); IDs is what it chose, comma text, empty for nothing.
bool PickerChoice(IClientObject* Sender, int EventCode, const std::string& ChildName,
                  bool& Handled, std::string& IDs);

// Deletes the grid's first column of that field; nothing when there is none.
void RemoveColumn(TNDBGrid* Grid, const std::string& FieldName);

} // namespace ZCRefBookUtils
