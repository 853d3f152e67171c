#pragma once
// TStdFrame: the base of the framework's frames. A frame knows the host
// object it works for (its own, else its form's), keeps a parameter text and
// hears the host events its form passes on.

#include "platform/host/Clientobj.h"
#include "platform/vcl/Forms.h"

#include <string>

class TStdCustomForm;

// Owned by its form (or by the frame around it); holds its host object by
// plain reference. Made with NewControl, which runs AfterConstruction: a
// frame class finishes building itself there and calls the inherited one first.
class TStdFrame : public TFrame {
public:
    explicit TStdFrame(TComponent* AOwner) : TFrame(AOwner) {}
    std::string ClassName() const override { return "TStdFrame"; }

    void AfterConstruction() override { TFrame::AfterConstruction(); }

    // The frame's host object: the one it was given, else its form's.
    IClientObject* GetObj() const;
    void SetObj(IClientObject* AObj) { FObj = AObj; }
    // The framework form that owns the frame (through other frames), or null.
    TStdCustomForm* ParentStdForm() const;

    const std::string& ParamText() const { return FParamText; }
    void SetParamText(const std::string& Value) { FParamText = Value; }

    // A host event the form passes on; Handled stops it there.
    virtual void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                             bool& Handled);

private:
    IClientObject* FObj = nullptr;
    std::string FParamText;
};
