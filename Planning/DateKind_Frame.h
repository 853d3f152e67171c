#pragma once
// TfrDateKind: a date given as a year, a month of a year, a day, or a quarter
// of a year. For a year, month or quarter the frame writes the first day of
// the period into the field of its date edit ("SRC_DATE") in the embedding
// form's data set; for a day the date edit edits the field itself.
//
// The frame owns its controls and is owned by the embedding form, which binds
// the date edit's data source and must keep that data set alive while the
// frame is. The year bounds are the working year of SysDM() at construction,
// five years either side; a later change of the working year does not move
// them.
//
// The handlers are public so that an embedding form may put its own in their
// place and call these from them.

#include "platform/db/DBCtrls.h"
#include "platform/host/Stdframe.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TzControls.h"

#include <string>

class TfrDateKind : public TStdFrame {
public:
    // The items of grpDateKind.
    enum TDateKind { dkYear = 0, dkMonth = 1, dkDay = 2, dkQuarter = 3 };

    explicit TfrDateKind(TComponent* AOwner);
    std::string ClassName() const override { return "TfrDateKind"; }

    void AfterConstruction() override;

    TRadioGroup* grpDateKind = nullptr;
    TDBDateEdit* edtDate = nullptr;
    TTzNumEdit* edtYear = nullptr;
    // "Январь" .. "Декабрь" at 0..11.
    TComboBox* cmbMonth = nullptr;
    TUpDown* spnYear = nullptr;
    // "1 квартал" .. "4 квартал" at 0..3.
    TComboBox* cmbQuart = nullptr;

    // Shows Date in the date edit and in the year, month and quarter.
    void SetDate(TDateTime Date);
    // The working date of SysDM(), the kind "Месяц", and its first day written.
    void SetDefaultValues();
    // Writes the first day of the chosen period into the date edit's field;
    // nothing for the kind "Число". Exception "Неверно указан год!" when the
    // year and month make no date (the field keeps its value); the focus goes
    // to the year edit on any failure.
    void CalcDate();

    void edtDateChange(TObject* Sender);
    void grpDateKindClick(TObject* Sender);
    void grpDateKindExit(TObject* Sender);
    void edtYearExit(TObject* Sender);
    void edtYearChange(TObject* Sender);
    void spnYearClick(TObject* Sender, TUDBtnType Button);
    void cmbMonthChange(TObject* Sender);
    void cmbQuartChange(TObject* Sender);

private:
    void FocusYear();
    void Layout();

    // Set while the frame brings its editors in step with the date (their
    // change events must not write the date back) and while it moves the
    // focus to the year after a failure.
    bool FSyncing = false;
};
