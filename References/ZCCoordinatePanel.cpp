/*
 * Builds a column of labelled edits from the field list of a budget profile and binds each pair to
 * a data source. SetProfile derives the control names through ControlNamePart, while FindFieldEdit
 * later finds an edit by the field it is bound to and not by its name.
 */
#include "References/ZCCoordinatePanel.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/sys/Budget_dm.h"

namespace ZCCoordinatePanel {

std::string ControlNamePart(const std::string& FieldName) {
    TStringList Parts;
    Parts.SetDelimiter('_');
    Parts.SetStrictDelimiter(true);
    Parts.SetDelimitedText(FieldName);
    int Count = Parts.Count();
    // A lone part is kept even when it reads ID or CODE, so "ID" gives "Id" and not an empty
    // string.
    if (Count > 1 && (SameText(Parts[Count - 1], "ID") || SameText(Parts[Count - 1], "CODE")))
        --Count;
    std::string Result;
    for (int I = 0; I < Count; ++I) {
        const std::string Part = LowerCase(Parts[I]);
        if (Part.empty())
            continue;
        Result += UpperCase(Part.substr(0, 1)) + Part.substr(1);
    }
    return Result;
}

} // namespace ZCCoordinatePanel

TZCCoordinatePanel::TZCCoordinatePanel(TComponent* AOwner) : TPanel(AOwner) {
    SetCaption("");
    SetBevelOuter(bvNone);
}

void TZCCoordinatePanel::SetProfile(const std::string& AProfile, TDataSource* DataSource) {
    FProfile = AProfile;
    // Frees from the end, since a freed component leaves the list; the old controls must be gone
    // before new ones take the same names.
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    int Top = 0;
    for (const TProfileField& F : BudgetDM().ProfileFields(AProfile)) {
        const std::string Part = ZCCoordinatePanel::ControlNamePart(F.FieldName);
        auto* Label = NewControl<TTzFieldLabel>(this);
        Label->SetName("lbl" + Part);
        Label->SetParent(this);
        Label->SetBounds(0, Top + 4, 120, 13);
        Label->SetDataSource(DataSource);
        Label->SetDataField(F.FieldName);
        auto* Edit = NewControl<TTzDBEdit>(this);
        Edit->SetName("edt" + Part);
        Edit->SetParent(this);
        // The edit gets what remains after 124 pixels for the label column and 4 for the margin: a
        // width of 544 gives 416. A panel of 128 or less gets 120.
        Edit->SetBounds(124, Top, Width() > 128 ? Width() - 128 : 120, 21);
        Edit->SetAnchors({akLeft, akTop, akRight});
        Edit->SetDataSource(DataSource);
        Edit->SetDataField(F.FieldName);
        Label->SetFocusControl(Edit);
        Top += 24;
    }
}

TTzDBEdit* TZCCoordinatePanel::FindFieldEdit(const std::string& FieldName) const {
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TTzDBEdit*>(Components(I));
            Edit != nullptr && SameText(Edit->DataField(), FieldName))
            return Edit;
    return nullptr;
}
