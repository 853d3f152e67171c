/*
 * Builds rows of a label and a picker from a budget profile and keeps them tied to one host object
 * and one data source. SetProfile discards the old rows and makes new ones from FObj and
 * FDataSource; SetObj and SetDataSource store their value and also hand it to the rows already
 * present, so they may be called before or after it. Searches walk the panel's own component list,
 * so no separate list of pickers has to be kept in step.
 */
#include "platform/budget/Profileview.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/sys/Budget_dm.h"

namespace Profileview {

std::string ControlNamePart(const std::string& FieldName) {
    TStringList Parts;
    Parts.SetDelimiter('_');
    // Strict mode splits at underscores alone; otherwise blanks would split the name too.
    Parts.SetStrictDelimiter(true);
    Parts.SetDelimitedText(FieldName);
    int Count = Parts.Count();
    // The ending is dropped only while another part remains: "ID" alone gives "Id", and
    // "A_CODE_ID" loses just its last part and gives "ACode".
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

} // namespace Profileview

namespace {

bool IsCodeField(const std::string& FieldName) {
    // The name must be longer than the ending, so a bare "_CODE" does not count as a code field.
    return FieldName.size() > 5 && SameText(FieldName.substr(FieldName.size() - 5), "_CODE");
}

} // namespace

bool TCodeReferenceEdit::AcceptTyped(const std::string& Value) {
    const std::string Code = Trim(Value);
    // Blank input chooses null, not an empty string, so clearing the text clears the choice. Any
    // other text is accepted without a lookup in the classification.
    ChoiceMade(Code.empty() ? Variant::MakeNull() : Variant(Code), Code);
    return true;
}

TCoordinateForm::TCoordinateForm(TComponent* AOwner) : TPanel(AOwner) {
    SetCaption("");
    SetBevelOuter(bvNone);
}

void TCoordinateForm::SetObj(IClientObject* Value) {
    FObj = Value;
    std::vector<TDBReferenceEdit*> Edits;
    GetRefEditComponents(Edits);
    for (TDBReferenceEdit* Edit : Edits)
        Edit->SetObj(Value);
}

void TCoordinateForm::SetDataSource(TDataSource* Value) {
    FDataSource = Value;
    for (int I = 0; I < ComponentCount(); ++I) {
        if (auto* Edit = dynamic_cast<TDBReferenceEdit*>(Components(I)))
            Edit->SetDataSource(Value);
        else if (auto* Label = dynamic_cast<TTzFieldLabel*>(Components(I)))
            Label->SetDataSource(Value);
    }
}

void TCoordinateForm::SetProfile(const std::string& AProfile, TDataSource* ADataSource) {
    // Stored before the rows are built, because they bind to FDataSource as they are made. The old
    // rows need no rebinding, since they are about to be freed.
    FDataSource = ADataSource;
    SetProfile(AProfile);
}

void TCoordinateForm::SetProfile(const std::string& AProfile) {
    FProfile = AProfile;
    // A freed component leaves its owner's list, which is what ends this loop. Picker pointers
    // obtained earlier from this panel are invalid afterwards.
    while (ComponentCount() > 0)
        Components(ComponentCount() - 1)->Free();
    int Top = 0;
    for (const TProfileField& F : BudgetDM().ProfileFields(AProfile)) {
        const std::string Part = Profileview::ControlNamePart(F.FieldName);
        auto* Label = NewControl<TTzFieldLabel>(this);
        Label->SetName("lbl" + Part);
        Label->SetParent(this);
        Label->SetBounds(0, Top + 4, 120, 13);
        Label->SetCaption(F.Caption);
        Label->SetDataSource(FDataSource);
        Label->SetDataField(F.FieldName);
        const bool Code = IsCodeField(F.FieldName);
        TDBReferenceEdit* Edit = Code ? NewControl<TCodeReferenceEdit>(this)
                                      : NewControl<TDBReferenceEdit>(this);
        Edit->SetName("edt" + Part);
        Edit->SetParent(this);
        // In a panel 500 wide the picker gets 372 and ends at 496, leaving a margin of 4 that the
        // right anchor keeps on resizing. At a width of 128 or less the subtraction would give
        // nothing usable, so 120 is used.
        Edit->SetBounds(124, Top, Width() > 128 ? Width() - 128 : 120, 21);
        Edit->SetAnchors({akLeft, akTop, akRight});
        Edit->SetRefParams(FObj, Budget_dm::GetFieldReference(F.FieldName), Code ? "CODE" : "ID",
                           Code ? "CODE" : "CAPTION");
        Edit->SetDataSource(FDataSource);
        Edit->SetDataField(F.FieldName);
        Label->SetFocusControl(Edit);
        Top += 24;
    }
}

void TCoordinateForm::GetRefEditComponents(std::vector<TDBReferenceEdit*>& List) const {
    List.clear();
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TDBReferenceEdit*>(Components(I)))
            List.push_back(Edit);
}

TDBReferenceEdit* TCoordinateForm::FinRefEditComponent(const std::string& FieldName,
                                                       bool ARaise) const {
    for (int I = 0; I < ComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TDBReferenceEdit*>(Components(I));
            Edit != nullptr && SameText(Edit->DataField(), FieldName))
            return Edit;
    if (ARaise)
        throw Exception("Поле " + FieldName + " не входит в профиль " + FProfile);
    return nullptr;
}
