#pragma once
// ISubFinDocCalcSheet: the financing document's calculation sheet as its
// editor reaches it. The editor owns one when the document has a sheet
// binding (the spreadsheet helper of the calculation-sheet package fills it
// in); without one the document carries no sheet: nothing goes into the
// record and the "Рассчитать суммы" action does nothing.

#include "platform/host/Clientobj.h"
#include "platform/rtl/Classes.h"
#include "platform/xml/XmlDom.h"

class ISubFinDocCalcSheet {
public:
    virtual ~ISubFinDocCalcSheet() = default;

    // The last step of the record's XML: the sheet's part of Record.
    virtual void WriteCalcTables(const XmlElement& Record) = 0;
    // The document was applied: the sheet saved with it is no local change any more.
    virtual void ClearChanges() = 0;
    // A host event of the editor's object after the editor's own handling;
    // true when it was the sheet's.
    virtual bool NotifyEvent(IClientObject* Sender, int EventCode) = 0;
    // The form is shown: the sheet's button takes its look.
    virtual void UpdateButton() = 0;
    // "Рассчитать суммы" was run (Sender: its button or a menu item).
    virtual void Execute(TObject* Sender) = 0;
};
