#pragma once
// TCCReferenceFilter: the analysis package's binder of a list's filter
// controls and fields to the named function parameters of a calculation
// sheet, so that a list can be filtered from a parameter text and hand
// parameter texts of its rows back.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <string>
#include <vector>

// Owned by its form; holds the controls, the grid and the panels it is given
// by plain reference (the same form owns them). The panel it keeps for its
// own controls (FilterPanel()) belongs to the form's filter panel, made at
// the first SetFilter.
//
// A binding ties one function parameter (NAME_ZC_SRCREFKIND, ...) to the
// filter controls that show it (none, one, or several, such as a date range)
// and to the list field whose value a row hands back (none: the parameter
// takes part in filtering only), with an optional hook that turns a field's
// value into the parameter's ("ДА" -> "1").
//
// Setting a filter (SetFilter): the parameter text is comma text of
// Name=Value pairs; for each binding whose parameter it names, in binding
// order: OnSetControlValues may put the value into the controls itself (and
// change the value kept for the parameter) and says so with Handled; else
// the component does: a reference edit takes the value as its key, a check
// box is checked for "1", a combo box chooses the item of that text (or of
// that index), any other edit takes the text; several controls take the
// ";"-separated parts of the value in order. Then OnAfterSetFilter.
// Parameters the text does not name keep their controls.
//
// Reading the filter (GetFilter): per binding with controls, the value the
// component reads from them (the same rules backwards), which
// OnGetControlValues may change; comma text of Name=Value in binding order.
class TCCReferenceFilter : public TComponent {
public:
    // Value in and out: the value being set (the one kept for the parameter
    // afterwards) or read. Handled (set only): the form put it in itself.
    using TControlValuesEvent =
        std::function<void(TObject* Sender, const std::string& ParamName, std::string& Value,
                           bool& Handled)>;
    // A row's value of a bound field on its way into a parameter text.
    using TFieldValueEvent = std::function<void(TObject* Sender, const std::string& ParamName,
                                                TField* Field, std::string& Value)>;
    using TValueHook = std::function<void(std::string& Value)>;

    struct TBinding {
        std::string ParamName;
        std::vector<TControl*> Controls;
        std::string FieldName;
        TValueHook ValueHook;
    };

    explicit TCCReferenceFilter(TComponent* AOwner);
    std::string ClassName() const override { return "TCCReferenceFilter"; }

    // The list grid (its data set holds the bound fields), the form's filter
    // panel (where the component's own panel goes) and the list's reference
    // panel (its select button).
    void SetGrid(TNDBGrid* Value) { FGrid = Value; }
    TNDBGrid* Grid() const { return FGrid; }
    void SetFilterPanel(TWinControl* Value) { FFormFilterPanel = Value; }
    void SetReferencePanel(TWinControl* Value) { FReferencePanel = Value; }
    TWinControl* ReferencePanel() const { return FReferencePanel; }

    void AddBinding(const std::string& ParamName, std::vector<TControl*> Controls,
                    const std::string& FieldName = std::string(), TValueHook ValueHook = nullptr);
    const std::vector<TBinding>& Bindings() const { return FBindings; }
    const TBinding* FindBinding(const std::string& ParamName) const;

    // Puts the parameter text into the bound controls (see the class
    // comment). EditMode shows the component's panel with its button
    // "FilterParamsButton" ("Выбрать"), through which the user hands the
    // parameters back; without it the panel stays hidden.
    void SetFilter(const std::string& Params, bool EditMode);
    // The values last set, as comma text of Name=Value (bindings the last
    // SetFilter named, in binding order).
    std::string AppliedParams() const;
    std::string GetFilter();
    // The parameters of the data set's current row: per binding with a field
    // the data set has, its value as text, then OnGetFieldValue, then the
    // binding's hook; an empty value stays as "Name=".
    std::string GetRowParams(TDataSet* DataSet);
    bool EditMode() const { return FEditMode; }

    // The component's own panel and its button (null before the first SetFilter).
    TPanel* FilterPanel() const { return FPanel; }
    TButton* FilterParamsButton() const { return FButton; }

    TControlValuesEvent OnSetControlValues;
    TControlValuesEvent OnGetControlValues;
    TNotifyEvent OnAfterSetFilter;
    TFieldValueEvent OnGetFieldValue;

private:
    void EnsurePanel();
    static void PutValue(TControl* Control, const std::string& Value);
    static std::string ReadValue(TControl* Control);

    std::vector<TBinding> FBindings;
    std::vector<std::pair<std::string, std::string>> FApplied;
    TNDBGrid* FGrid = nullptr;
    TWinControl* FFormFilterPanel = nullptr;
    TWinControl* FReferencePanel = nullptr;
    TPanel* FPanel = nullptr;
    TButton* FButton = nullptr;
    TLabel* FParamsLabel = nullptr;
    bool FEditMode = false;
};
