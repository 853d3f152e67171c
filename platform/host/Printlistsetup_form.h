#pragma once
// The host's list printing: what a list form sends with a register request
// (the filter captions, the fields to total, the grid's rows as print data)
// and its print set-up dialog, which chooses the grid columns a register
// leaves out (kept per form under the print set-up key).
//
// What the request element R receives:
//   <FILTERS><FILTER CAPTION="Фонд" VALUE="edit's text"/>...</FILTERS>   (edits with a value)
//   <TOTALS><TOTAL FIELD="NPAMOUNT"/>...</TOTALS>
//   CAPTION = the list's caption, then, in the print-data form the report
//   component reads (platform/reports/Tzexcelrep.h):
//   <HEADER COLUMN_COUNT ROW_COUNT="1"><CELL ROW="0" COLUMN WIDTH CAPTION FIELD/>...</HEADER>
//   <ROWS><ROW><COLUMN INDEX VALUE PARAMS/>...</ROW>...</ROWS>
// A numeric cell carries its number with a point (PARAMS "AMOUNT=1" and the
// FORMAT of its display decimals); any other cell its display text.

#include "platform/db/DB.h"
#include "platform/db/DBGridEh.h"
#include "platform/host/Referenceedit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <utility>
#include <vector>

// The print set-up of a grid: one check box per shown column, checked when
// the column prints. Owned by its creator; the grid outlives it.
class TPrintListSetupForm : public TForm {
public:
    TPrintListSetupForm(TComponent* AOwner, TDBGridEh* AGrid, const std::string& ARegistryKey);
    std::string ClassName() const override { return "TPrintListSetupForm"; }

    // The check box of each shown column, in the grid's order.
    std::vector<std::pair<std::string, TCheckBox*>> Columns;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;

    // Writes the unchecked columns under the registry key and closes.
    void btnOKClick(TObject* Sender);

private:
    std::string FRegistryKey;
};

namespace Printlistsetup_form {

using TRefEditCaptions = std::vector<std::pair<std::string, TCustomReferenceEdit*>>;

// The print set-up key of a form's registry key.
std::string PrintSetupKey(const std::string& FormRegistryKey);
// The fields the set-up under Key leaves out of a register.
std::vector<std::string> HiddenColumns(const std::string& Key);

void AppendRefEditFilter(const TRefEditCaptions& Edits, const XmlElement& R);
void AppendTotals(const std::vector<std::string>& FieldNames, const XmlElement& R);
// The grid's shown columns (less those its print set-up leaves out) over the
// data set's rows, first to last; the position and the controls come back.
void DataSetToElement(const XmlElement& R, TDataSet* DataSet, TDBGridEh* Grid,
                      const std::string& FormRegistryKey, const std::string& Caption);
// Shows the set-up dialog of Grid modally under Key.
void ShowPrintListSetup(TComponent* Owner, TDBGridEh* Grid, const std::string& Key);

} // namespace Printlistsetup_form
