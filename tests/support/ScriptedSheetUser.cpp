/*
 * Drives a sheet editor in a test by looking it up once among the owner's children and passing
 * each later call on to it.
 */
#include "support/ScriptedSheetUser.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

ScriptedSheetUser::ScriptedSheetUser(IClientObject& Owner, const std::string& ChildName)
    : FChild(Owner.Get_Children(ChildName)), FEditor(Spreadsheetdoc::EditorOf(FChild.Get())) {
    // The failure marks the test even if the exception is caught on its way; the throw keeps the
    // other methods from ever using a null FEditor.
    if (!FEditor) {
        ADD_FAILURE() << "нет редактора \"" << ChildName << "\" у " << Owner.Name();
        throw Exception("Нет редактора " + ChildName);
    }
}

std::string ScriptedSheetUser::Cell(const std::string& Page, const std::string& Address) const {
    return FEditor->EditorCellText(Page, Address);
}

void ScriptedSheetUser::Type(const std::string& Page, const std::string& Address, const std::string& Value) {
    const std::string Refusal = FEditor->EditorCellRefusal(Page, Address);
    // ADD_FAILURE does not stop the test, so the value is still entered after a refusal.
    if (!Refusal.empty())
        ADD_FAILURE() << Page << "!" << Address << ": " << Refusal;
    FEditor->EditorEnterCell(Page, Address, Value);
}

void ScriptedSheetUser::Close(bool TakeChanges) {
    FEditor->EditorClose(TakeChanges);
}

bool ScriptedSheetUser::Shown() const {
    return FEditor->EditorShown();
}
