#pragma once
// TfrmZCMethod1: the parameter dialog of calculation method 1: three blocks
// of the same kind, "Численность", "Норматив" and "Дополнительный
// показатель". Method number 1 (the object's "METHOD") works with the first
// two, every other number with all three; stored parameters enable exactly
// the blocks they hold. The parameters are one "BLOCK1".."BLOCK3" element
// per enabled block, in block order.

#include "Transfers/ZCBasicCalcMethod_Form.h"
#include "Transfers/ZCMethod1_Frame.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <string>

class TfrmZCMethod1 : public TfrmZCBasicCalcMethod {
public:
    explicit TfrmZCMethod1(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCMethod1"; }

    // Raises when the object's parameters name no method number.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams) override;
    void FormToXML(const XmlElement& Element) override;
    void XMLToForm(const XmlElement& Element) override;

    int Method() const { return FMethod; }

    TGroupBox* grbBlock1 = nullptr;
    TGroupBox* grbBlock2 = nullptr;
    TGroupBox* grbBlock3 = nullptr;
    TfrZCMethod1* fr1 = nullptr;
    TfrZCMethod1* fr2 = nullptr;
    TfrZCMethod1* fr3 = nullptr;

private:
    // fr1..fr3 with their element names.
    std::array<std::pair<TfrZCMethod1*, const char*>, 3> Blocks() const;

    int FMethod = 0;
};
