#pragma once
// TfrmZCSubsidyFSSRList: the register of subsidy financing documents
// ("Субсидии"), whose lines may name a financing object.

#include "Transfers/ZCSubFinDocList_Form.h"

class TfrmZCSubsidyFSSRList : public TfrmZCSubFinDocList {
public:
    explicit TfrmZCSubsidyFSSRList(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCSubsidyFSSRList"; }
};
