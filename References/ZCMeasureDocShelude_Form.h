#pragma once
// TZCMeasureDocSheludeForm: the schedule editor of a recurring measure. One
// tab per schedule model (the opening's MODEL: once, daily, weekly, monthly,
// on a named date); the record keeps one anchor date-time per model, from
// which the due dates are worked out elsewhere.

#include "platform/host/FormBuilder.h"
#include "platform/host/Referenceedit.h"
#include "platform/host/Stdobjectform.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"
#include "platform/xml/XmlDom.h"

#include <string>

// The schedule models, as MODEL numbers them.
enum TSheludeModel {
    smOnce = 0,
    smEveryDay = 1,
    smEveryWeek = 2,
    smEveryMonth = 3,
    smUserShelude = 4
};

// Owned by its document object, which creates it without owner in
// InternalInit. Holds the object by plain reference (the object outlives
// it). The model is fixed by Init; a MODEL outside 0..4 leaves every tab
// hidden and writes the zero anchor. Dates and times are read from the
// controls each time, nothing is cached.
class TZCMeasureDocSheludeForm : public TStdDocumentForm {
public:
    explicit TZCMeasureDocSheludeForm(TComponent* AOwner);
    std::string ClassName() const override { return "TZCMeasureDocSheludeForm"; }

    // Raises Exception when MODEL is missing or no integer.
    void Init(const std::string& AProcessorName, IClientObject* AObj,
              const std::string& aObjParams = std::string()) override;
    void XMLToForm(const XmlElement& Element) override;
    void FormToXML(const XmlElement& Element) override;
    // Raises Exception "Неверный формат ввода времени" (the time edit takes
    // the focus) when the time the model needs is no time of day.
    void Validate() override;

    // The model's time edit follows its date (model 0, model 4) or its day
    // (model 3): enabled when there is one, cleared otherwise.
    void edtOnce_DateChange(TObject* Sender);
    void edtUserShelude_DateChange(TObject* Sender);
    void udEveryMonth_DayChanging(TObject* Sender);
    // The day may go up to the chosen month's length in the current year.
    void cmbEveryMonth_SheludeCaptionChange(TObject* Sender);

    // The MODEL of the opening; -1 before Init.
    int Model() const { return FModel; }

    TPageControl* pcShelude;
    TTabSheet* tsOnce;
    TTabSheet* tsEveryDay;
    TTabSheet* tsEveryWeek;
    TTabSheet* tsEveryMonth;
    TTabSheet* tsUserShelude;

    TZCDateEdit* edtOnce_Date;
    TTzMaskEdit* edtOnce_Time;
    TTzMaskEdit* edtEveryDay_Time;
    TComboBox* cmbEveryWeek_SheludeCaption;
    TTzMaskEdit* edtEveryWeek_Time;
    TComboBox* cmbEveryMonth_SheludeCaption;
    TTzNumEdit* edtEveryMonth_Day;
    TUpDown* udEveryMonth_Day;
    TTzMaskEdit* edtEveryMonth_Time;
    TReferenceEdit* edtUserShelude_DateName;
    TZCDateEdit* edtUserShelude_Date;
    TTzMaskEdit* edtUserShelude_Time;

private:
    // The row of a time edit named Name at Top of its page.
    static TControlRow TimeRow(TTzMaskEdit*& Edit, const std::string& Name, int Top);
    // The time edit Validate checks for the model, or null when none is due.
    TTzMaskEdit* TimeToCheck() const;
    int MonthDay() const;

    int FModel = -1;
};
