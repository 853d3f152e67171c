/*
 * Prepares the parameter dialog of one calculation method: Init reads the method's id, fixes the
 * exchange field's name, and puts the method's caption in the title.
 */
#include "Transfers/ZCBasicCalcMethod_Form.h"

#include "Planning/PlanningUtils.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sys/Planning_dm.h"

TfrmZCBasicCalcMethod::TfrmZCBasicCalcMethod(TComponent* AOwner)
    : TfrmBasicReferenceHandlerForm(AOwner) {
    SetName("frmZCBasicCalcMethod");
}

void TfrmZCBasicCalcMethod::Init(const std::string& AProcessorName, IClientObject* AObj,
                                 const std::string& aObjParams) {
    TStringList Params;
    Params.SetCommaText(aObjParams);
    // A missing or non-numeric id becomes -1.
    FPlCalcMethodId = StrToInt64Def(Params.Values("PL_CALCMETHOD_ID"), -1);
    // Overrides any name the caller passed, so the base's Select and GetFieldValues answer to
    // "PARAMS_XML" here.
    Params.SetValues("PARAMS_XML", "PARAMS_XML");
    TfrmBasicReferenceHandlerForm::Init(AProcessorName, AObj, Params.CommaText());

    // The host's store of methods is read when the host left it empty.
    TRefDataModule::RefetchEmptyStores({PlanningDM().ndsPlCalcMethod});
    TCalcMethodInfo Info;
    PlanningUtils::GetCalcMethodsInfo(PlanningUtils::GetCalcMethodClassName(FPlCalcMethodId), Info);
    // When the method's details were not loaded, the title says so and the dialog still opens.
    SetCaption(Info.InfoLoaded ? "Параметры метода расчета \"" + Info.MethodCaption + "\""
                               : "[Не удалось определить метод расчета]");
}
