#pragma once
// TfrmZCBasicCalcMethod: the parameter dialog of a calculation method. It
// knows the method (PL_CALCMETHOD_ID of the object's parameter text, -1 when
// not given), names itself after the method's caption the server gives, and
// exchanges its parameters through the field "PARAMS_XML" whatever the
// opener sent. The concrete method's dialog adds its controls and writes
// and reads the parameters (FormToXML, XMLToForm).

#include "Transfers/BasicReferenceHandler_Form.h"

#include <cstdint>
#include <string>

class TfrmZCBasicCalcMethod : public TfrmBasicReferenceHandlerForm {
public:
    explicit TfrmZCBasicCalcMethod(TComponent* AOwner);
    std::string ClassName() const override { return "TfrmZCBasicCalcMethod"; }

    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams) override;

    int64_t PlCalcMethodId() const { return FPlCalcMethodId; }

protected:
    int64_t FPlCalcMethodId = -1;
};
