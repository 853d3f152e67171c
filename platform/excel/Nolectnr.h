#pragma once
// The kernel's OLE container (Nolectnr.TNOleContainer): a control that embeds
// one workbook of the object model (Excel.h).
//
// CreateObject("Excel.Sheet", false) embeds a new workbook of one sheet;
// LoadFromVariant embeds the workbook of an .xlsx package's bytes (replacing
// what was embedded) and SaveToVariant gives those bytes back, so the bytes a
// document stores are a real .xlsx file. Loading is all or nothing: bytes that
// are not a sound package raise and leave the container as it was. The
// workbook is the container's OLE object; the container owns it and closes it
// when it lets it go (DestroyObject, another object, its own end), after which
// handles to it raise.
//
// DoVerb(ovOpen) hands the workbook to the user in the spreadsheet's own
// window: here, to the workbook editor the host installs (SetWorkbookEditor),
// which lets the user change it and returns once the user is done. The other
// verbs show the object in place, which headless means nothing.
//
// The design properties are kept for the form that sets them; nothing is
// drawn.

#include "platform/excel/Excel.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TObjectState { osEmpty, osLoaded, osRunning, osOpen, osInPlaceActive, osUIActive };
enum TAutoActivate { aaManual, aaGetFocus, aaDoubleClick };

// OLE verbs.
inline constexpr int32_t ovPrimary = 0;
inline constexpr int32_t ovShow = -1;
inline constexpr int32_t ovOpen = -2;
inline constexpr int32_t ovHide = -3;
inline constexpr int32_t ovUIActivate = -4;
inline constexpr int32_t ovInPlaceActivate = -5;

class TNOleContainer;

// The user's work on an embedded workbook in the spreadsheet's own window.
// The host installs one (the command-line host writes the book to a file,
// waits and reads it back; tests change cells through a script). It may edit
// Container.OleObject() or replace the object through LoadFromVariant.
class IWorkbookEditor {
public:
    virtual ~IWorkbookEditor() = default;
    virtual void EditWorkbook(TNOleContainer& Container) = 0;
};

// Installs the editor for the process (null uninstalls).
void SetWorkbookEditor(std::shared_ptr<IWorkbookEditor> Editor);
bool WorkbookEditorInstalled();

// Installs an editor for one scope and puts the previous one back at its end.
class ScopedWorkbookEditor {
public:
    explicit ScopedWorkbookEditor(std::shared_ptr<IWorkbookEditor> Editor);
    ~ScopedWorkbookEditor();
    ScopedWorkbookEditor(const ScopedWorkbookEditor&) = delete;
    ScopedWorkbookEditor& operator=(const ScopedWorkbookEditor&) = delete;

private:
    std::shared_ptr<IWorkbookEditor> FPrevious;
};

class TNOleContainer : public TCustomControl {
public:
    explicit TNOleContainer(TComponent* AOwner);
    ~TNOleContainer() override;
    std::string ClassName() const override { return "TNOleContainer"; }

    // Embeds a new object of ClassName ("Excel.Sheet", "Excel.Sheet.8", ...)
    // in place of the current one; linking is not supported.
    void CreateObject(std::string_view OleClassName, bool Linked = false);
    // Empties the container.
    void DestroyObject();
    TObjectState State() const;

    // The embedded workbook; raises when the container is empty.
    Excel::Workbook OleObject() const;

    // The embedded workbook as the bytes of an .xlsx package; raises when the
    // container is empty.
    std::vector<uint8_t> SaveToVariant() const;
    // Embeds the workbook of Bytes; raises (EXlsxError naming the damage)
    // and keeps the current object when they are no sound package.
    void LoadFromVariant(std::span<const uint8_t> Bytes);

    // ovOpen: the installed workbook editor's turn (raises when there is none).
    void DoVerb(int32_t Verb);

    // The extent of the object's content view; raises when empty.
    void SetContentExtent(int32_t Width, int32_t Height);
    std::pair<int32_t, int32_t> ContentExtent() const;

    // ---- Design properties ----

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TAutoActivate AutoActivate() const { return FAutoActivate; }
    void SetAutoActivate(TAutoActivate Value) { FAutoActivate = Value; }
    bool AllowInPlace() const { return FAllowInPlace; }
    void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }
    // Whether the object's user interface stays active when the container
    // loses the focus.
    bool KeepUIActive() const { return FKeepUIActive; }
    void SetKeepUIActive(bool Value) { FKeepUIActive = Value; }
    bool AutoVerbMenu() const { return FAutoVerbMenu; }
    void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }

private:
    void Embed(Excel::Workbook Book);

    Excel::Workbook FBook;
    std::pair<int32_t, int32_t> FExtent{0, 0};
    TFormBorderStyle FBorderStyle = bsSingle;
    TAutoActivate FAutoActivate = aaDoubleClick;
    bool FAllowInPlace = true;
    bool FKeepUIActive = true;
    bool FAutoVerbMenu = true;
};
