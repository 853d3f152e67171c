/*
 * Builds a dialog of three parameter blocks and moves their values to and from XML. Init reads the
 * method number, gives each frame its client object, defaults and name, and locks the third block
 * for method 1. The lock is the state that ties the methods together: FormToXML writes only
 * unlocked blocks, while XMLToForm sets the locks anew from the elements it finds, overruling
 * Init.
 */
#include "Transfers/ZCMethod1_Form.h"

#include "platform/host/FormBuilder.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

TfrmZCMethod1::TfrmZCMethod1(TComponent* AOwner) : TfrmZCBasicCalcMethod(AOwner) {
    SetName("frmZCMethod1");
    SetBounds(Left(), Top(), 580, 660);
    TFormBuilder B(this, this);
    B.Rows({
        {.Control = grbBlock1,
         .Name = "grbBlock1",
         .Caption = "Численность",
         .At = {4, 4, 568, 200}},
        {.Control = grbBlock2,
         .Name = "grbBlock2",
         .Caption = "Норматив",
         .At = {4, 208, 568, 200}},
        {.Control = grbBlock3,
         .Name = "grbBlock3",
         .Caption = "Дополнительный показатель",
         .At = {4, 412, 568, 200}},
    });
    // The group boxes have to be built before the frames can be placed in them.
    B.On(grbBlock1).Rows({{.Control = fr1, .Name = "fr1", .At = {2, 16, 564, 180}}});
    B.On(grbBlock2).Rows({{.Control = fr2, .Name = "fr2", .At = {2, 16, 564, 180}}});
    B.On(grbBlock3).Rows({{.Control = fr3, .Name = "fr3", .At = {2, 16, 564, 180}}});
}

// Reads the frame pointers at the time of the call, so it is of use only after the constructor has
// built them.
std::array<std::pair<TfrZCMethod1*, const char*>, 3> TfrmZCMethod1::Blocks() const {
    return {{{fr1, "BLOCK1"}, {fr2, "BLOCK2"}, {fr3, "BLOCK3"}}};
}

void TfrmZCMethod1::Init(const std::string& AProcessorName, IClientObject* AObj,
                         const std::string& aObjParams) {
    TfrmZCBasicCalcMethod::Init(AProcessorName, AObj, aObjParams);
    TStringList Params;
    Params.SetCommaText(aObjParams);
    // A missing, non-numeric or zero METHOD all come out as 0 and are refused.
    FMethod = StrToIntDef(Params.Values("METHOD"), 0);
    if (FMethod == 0)
        throw Exception(
            "У клиентского объекта выбранного метода расчета не указан параметр \"METHOD\"");
    // Must keep the order of Blocks(), since both are read with the same index.
    const TGroupBox* Boxes[] = {grbBlock1, grbBlock2, grbBlock3};
    for (size_t I = 0; I < Blocks().size(); ++I) {
        TfrZCMethod1* Frame = Blocks()[I].first;
        Frame->SetReferencesObj(AObj);
        Frame->SetDefaultValues();
        Frame->SetBlockName(Boxes[I]->Caption());
    }
    fr3->SetLockControls(FMethod == 1);
}

void TfrmZCMethod1::FormToXML(const XmlElement& Element) {
    TfrmZCBasicCalcMethod::FormToXML(Element);
    for (const auto& [Frame, Name] : Blocks())
        if (!Frame->LockControls())
            Frame->GetParamsXML(Element.AppendElement(Name));
}

void TfrmZCMethod1::XMLToForm(const XmlElement& Element) {
    TfrmZCBasicCalcMethod::XMLToForm(Element);
    // Lock everything first, so that a block without an element stays locked; with no Element at
    // all, all three do.
    for (const auto& Block : Blocks())
        Block.first->SetLockControls(true);
    if (!Element)
        return;
    for (XmlElement Child = Element.FirstChildElement(); Child; Child = Child.NextSiblingElement())
        for (const auto& [Frame, Name] : Blocks())
            if (Child.TagName() == Name) {
                // Elements with other names are ignored, and a repeated block overwrites the
                // earlier one.
                Frame->SetParamsXML(Child);
                Frame->SetLockControls(false);
            }
}
