/*
 * Gives the reference-book forms their shared handling of lookup fields, amount formats, child
 * pickers and grid columns. A picker's work is split over two calls: ShowChildPicker opens it
 * under a child name, and PickerChoice later recognises its result event by that name and reads
 * the chosen IDs. Both calls must therefore be given the same ChildName.
 */
#include "References/ZCRefBookUtils.h"

#include "platform/db/Dbutils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

TPickedLinesFrame::TPickedLinesFrame(TComponent* AOwner) : Tfr_List(AOwner) {
    EditAction->SetVisible(false);
    NewCopyAction->SetVisible(false);
}

void TPickedLinesFrame::CheckActionsEnable() {
    // The base call goes first: whatever state it gives these two actions, they end up disabled.
    // In the other order it could enable them again.
    Tfr_List::CheckActionsEnable();
    EditAction->SetEnabled(false);
    NewCopyAction->SetEnabled(false);
}

namespace ZCRefBookUtils {

TField* AddLookupField(TDataSet* DataSet, const std::string& Name, int Size,
                       const std::string& DisplayLabel, const std::string& KeyField,
                       TDataSet* LookupDataSet, const std::string& ResultField) {
    TField* Field = Dbutils::AddStringField(DataSet, Name, Size, DisplayLabel);
    Field->SetFieldKind(fkLookup);
    Field->SetLookupDataSet(LookupDataSet);
    Field->SetKeyFields(KeyField);
    Field->SetLookupKeyFields("ID");
    Field->SetLookupResultField(ResultField);
    return Field;
}

void SetAmountFormats(TField* Field) {
    // A null Field also fails the cast and is ignored like a text field.
    auto* Numeric = dynamic_cast<TNumericField*>(Field);
    if (Numeric == nullptr)
        return;
    Numeric->SetDisplayFormat(AmountDisplayFormat);
    Numeric->SetEditFormat(AmountEditFormat);
}

ComPtr<IReference> ShowChildPicker(IClientObject* Obj, const std::string& ClassName,
                                   const std::string& ChildName, const std::string& Params) {
    if (Obj == nullptr)
        return nullptr;
    // A child already held under this name is reused, and ClassName and Params then have no effect
    // on it.
    ComPtr<IReference> Picker = Obj->Get_Children(ChildName).As<IReference>();
    if (!Picker)
        Picker = Obj->Kernel().CreateChildObject(ClassName, Obj, ChildName, Params);
    if (!Picker)
        return nullptr;
    Picker->Show();
    if (!Picker->Get_Active())
        Obj->Set_Children(ChildName, nullptr);
    return Picker;
}

bool PickerChoice(IClientObject* Sender, int EventCode, const std::string& ChildName,
                  bool& Handled, std::string& IDs) {
    // Cleared before the test, so a caller that reuses its string never finds the IDs of an
    // earlier choice after a false result.
    IDs.clear();
    if (Sender == nullptr || EventCode != hecResult || !SameText(Sender->Name(), ChildName))
        return false;
    Handled = true;
    if (ComPtr<IReference> Picker = ComPtr<IClientObject>(Sender).As<IReference>())
        IDs = VarToStr(Picker->Get_FieldValues("ID"));
    return true;
}

void RemoveColumn(TNDBGrid* Grid, const std::string& FieldName) {
    if (TColumnEh* Column = Grid->ColumnByNameWithoutException(FieldName))
        Grid->Columns().Delete(Column->Index());
}

} // namespace ZCRefBookUtils
