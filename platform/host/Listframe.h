#pragma once
// Tfr_List: the framework's list frame, the lines of a document in a grid
// with a tool bar; a line is added, edited and deleted in place or through
// a line document the host opens.

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"
#include "platform/host/Stdframe.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// How the frame edits a line.
enum TListSpawnKind {
    // In the line document named by the editor name, a child of the host object.
    lskChildDocument = 0,
    // In the grid itself (or by the form's own actions).
    lskInGrid = 1,
};

// Before a line is added (RowID -1), updated or deleted: Row is the line's
// element (for a delete, the line as it stands); clearing Allow (or raising)
// keeps the lines as they are.
using TListRowEvent =
    std::function<void(TObject* Sender, const XmlElement& Row, int64_t RowID, bool& Allow)>;
// The line's element on its way to the line document (an edited line's, or a
// new one's, which starts empty or as the copied line); the handler may add to it.
using TOnGetXMLEvent = std::function<void(TObject* Sender, const XmlElement& Row)>;

// Owned by its form. The lines are the rows of the data set the grid shows:
// the frame's own cdsLines over strLines, or a data set of the form
// (SetDataSet). Line elements are named by the editor name, their attributes
// the store's fields; the line document gets the element as its XMLData
// (with "DocAction" "Insert" for a new line) and its result event brings the
// document's XMLData back into the store. The store's index checks apply
// (a duplicate raises the store's message and the document stays open).
class Tfr_List : public TStdFrame {
public:
    explicit Tfr_List(TComponent* AOwner);
    ~Tfr_List() override;
    std::string ClassName() const override { return "Tfr_List"; }

    // AEditorName: the line document's class and the line elements' name;
    // AObj: the host object; AEditParams: the line document's parameter
    // text; AEditInGrid: lines are typed in the grid; ASpawnKind: how lines
    // are edited; AKeyFieldName, AMasterFieldName, AVersionFieldName: the
    // line's identifier, link and version fields; AReadOnly: nothing may be
    // changed; AOnChange: runs after every change of the lines; ALocal: the
    // lines live with the document and are saved with it (else each line
    // document saves itself and the frame reads the lines again).
    virtual void Init(const std::string& AEditorName, IClientObject* AObj,
                      const std::string& AEditParams, bool AEditInGrid, int ASpawnKind,
                      const std::string& AKeyFieldName, const std::string& AMasterFieldName,
                      const std::string& AVersionFieldName, bool AReadOnly, TNotifyEvent AOnChange,
                      bool ALocal);

    const std::string& EditorName() const { return FEditorName; }
    const std::string& EditParams() const { return FEditParams; }
    void SetEditParams(const std::string& Value) { FEditParams = Value; }
    int SpawnKind() const { return FSpawnKind; }
    const std::string& KeyFieldName() const { return FKeyFieldName; }
    const std::string& VersionFieldName() const { return FVersionFieldName; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // The data set the grid shows and its store.
    TNDataSet* DataSet() const;
    TNDataStore* Store() const;
    void SetDataSet(TNDataSet* Value);

    // The lines as child elements TagName of Parent / read from Parent's
    // children (a null Parent clears them).
    virtual void GetXMLData(const XmlElement& Parent, const std::string& TagName);
    virtual void PutXMLData(const XmlElement& Parent);

    // ---- Operations the actions run ----
    virtual void NewRecord();
    virtual void NewCopyRecord();
    virtual void EditRecord();
    virtual void DeleteRecord();
    // The actions' states from the frame's (read-only, lines present).
    virtual void CheckActionsEnable();
    // The current line's element (named by the editor name) in a new document.
    XmlElement CurrentRowXML();

    // A line document's result goes into the lines.
    void NotifyEvent(IClientObject* Sender, int EventCode, const Variant& Data,
                     bool& Handled) override;

    TListRowEvent OnBeforeAddRow;
    TListRowEvent OnBeforeUpdateRow;
    TListRowEvent OnBeforeDeleteRow;
    TOnGetXMLEvent OnGetXML;
    TNotifyEvent OnChange;

    TNDataStore* strLines;
    TNDataSet* cdsLines;
    TDataSource* dsLines;
    TNDBGrid* Grid;
    TToolBar* ToolBar;
    TToolButton* NewButton;
    TToolButton* NewCopyButton;
    TToolButton* EditButton;
    TToolButton* DeleteButton;
    TToolButton* btn_User1;
    TToolButton* btn_User2;
    TActionList* Actions;
    TAction* NewAction;
    TAction* NewCopyAction;
    TAction* EditAction;
    TAction* DeleteAction;
    TAction* SetupAction;
    TAction* DefaultAction;
    TAction* UserAction1;
    TAction* UserAction2;

protected:
    // Opens the line document with Row as its content; its result goes to
    // the line of RowID (-1: a new line).
    void OpenLineDocument(const std::string& ChildName, const std::string& DocAction,
                          const XmlElement& Row, int64_t RowID);
    void Changed();

private:
    TAction* NewFrameAction(const std::string& Name, const std::string& Caption);
    int CurrentStoreRow() const;
    int64_t CurrentRowID() const;

    std::string FEditorName;
    std::string FEditParams;
    int FSpawnKind = lskChildDocument;
    std::string FKeyFieldName;
    std::string FMasterFieldName;
    std::string FVersionFieldName;
    bool FEditInGrid = false;
    bool FReadOnly = false;
    bool FLocal = true;
    bool FModified = false;
    // The open line documents: child name -> the store row it edits (-1 for a new line).
    std::vector<std::pair<std::string, int64_t>> FOpenLines;
};
