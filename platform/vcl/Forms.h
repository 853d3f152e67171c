#pragma once
// Forms, frames, the screen and the application, headless. A form is a
// top-level window: shown, hidden, closed and run modally as the runtime does,
// with the user's turn at a modal form handed to the installed IUserInterface.

#include "platform/vcl/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TEnumSet<TBorderIcon>;
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// Standard system-menu commands.
inline constexpr int SC_CLOSE = 0xF060;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TScrollingWinControl;

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scrolling control; owned by it. Moving Position moves
// the control's children the other way, as scrolling does. With AutoScroll
// the range is the extent of the visible children.
class TControlScrollBar {
public:
    TControlScrollBar(TScrollingWinControl& Control, TScrollBarKind Kind)
        : FControl(Control), FKind(Kind) {}
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    TScrollBarKind Kind() const { return FKind; }
    int Position() const { return FPosition; }
    // Kept within 0 .. Range - the client extent.
    void SetPosition(int Value);
    int Range() const;
    void SetRange(int Value) { FRange = Value; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int Value) { FIncrement = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    bool Tracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    // The bar is needed: visible and the range exceeds the client extent.
    bool IsScrollBarVisible() const;

private:
    int ClientExtent() const;

    TScrollingWinControl& FControl;
    TScrollBarKind FKind;
    int FPosition = 0;
    int FRange = 0;
    int FIncrement = 8;
    bool FVisible = true;
    bool FTracking = false;
};

// A windowed control whose content may be larger than itself (forms, frames,
// scroll boxes).
class TScrollingWinControl : public TWinControl {
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    std::string ClassName() const override { return "TScrollingWinControl"; }

    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool Value) { FAutoScroll = Value; }
    TControlScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
    // Scrolls until AControl (somewhere below) lies inside the client area.
    void ScrollInView(TControl* AControl);

private:
    bool FAutoScroll = true;
    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
};

// A top-level window. Ownership: either the creator holds it (std::unique_ptr,
// see MakeForm) or an owner component frees it (NewControl). Hidden until
// Show or ShowModal. OnCreate runs from AfterConstruction (DoCreate), after
// the most derived constructor; OnDestroy runs once from DoDestroy, which the
// destructor calls unless a derived destructor called it first (it must, when
// its OnDestroy handler reads members of the derived class).
//
// Close asks OnCloseQuery, then OnClose with caHide: caHide hides, caFree
// hides and releases (freed at the next Application()->ProcessMessages() when
// an owner holds the form; an ownerless form stays with its holder), caNone
// keeps the form, caMinimize minimises. On a modal form Close only sets
// ModalResult to mrCancel; the modal loop then asks the same questions.
//
// ActiveControl is the control that has (or last had) the focus in the form.
class TCustomForm : public TScrollingWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;
    std::string ClassName() const override { return "TCustomForm"; }

    void AfterConstruction() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState Value) { FWindowState = Value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool Value) { FKeyPreview = Value; }
    bool PreviewsKeys() const override { return FKeyPreview; }

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool IsModal() const { return FModal; }
    bool Active() const { return FActive; }

    TWinControl* ActiveControl() const { return FocusedChild(); }
    // Focuses Value (null takes the focus away); EInvalidOperation "Cannot
    // focus a disabled or invisible window" for a control not on this form or
    // one that cannot take the focus.
    void SetActiveControl(TWinControl* Value);

    void Show();
    void Hide();
    void Close();
    // Shows the form, hands it to the user (IUserInterface::RunModal) until it
    // closes with a modal result, hides it and returns the result.
    // EInvalidOperation "Cannot make a visible window modal" when it is shown
    // already. A failure during the user's turn hides the form and passes on.
    TModalResult ShowModal();
    // Asks OnCloseQuery; true when the form may close.
    virtual bool CloseQuery();
    // Frees the form later (see the class comment).
    void Release();
    bool Released() const { return FReleased; }

    // Forms are shown when visible; their parents do not matter.
    bool Showing() const override { return Visible(); }
    // Activates the form; EInvalidOperation when it is hidden or disabled.
    void SetFocus() override;

    // Fires OnDestroy once.
    void DoDestroy();

    // ---- The window's system menu ----
    struct TSystemMenuItem {
        int Command; // 0 for a separator
        std::string Caption;
    };
    // Appends an item after the standard ones (as AppendMenu on the system menu).
    void AppendSystemMenuItem(int Command, const std::string& Caption);
    const std::vector<TSystemMenuItem>& SystemMenuItems() const { return FSystemMenu; }
    // The user chose Command from the system menu (the window's WM_SYSCOMMAND);
    // the host or a test calls it. SC_CLOSE closes the form; other commands
    // go to WMSysCommand.
    void SysCommand(int Command);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

protected:
    virtual void DoCreate();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    void VisibleChanged() override;
    // A system-menu command other than SC_CLOSE; the base does nothing.
    virtual void WMSysCommand(int /*Command*/) {}

private:
    friend class TScreen;
    bool CloseModal();
    void PlaceOnScreen();
    void SetActive(bool Value);

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDefaultPosOnly;
    TWindowState FWindowState = wsNormal;
    TFormStyle FFormStyle = fsNormal;
    bool FKeyPreview = false;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FActive = false;
    bool FCreated = false;
    bool FDestroyed = false;
    bool FReleased = false;
    bool FPlaced = false;
    std::vector<TSystemMenuItem> FSystemMenu;
};

class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
    std::string ClassName() const override { return "TForm"; }
};

// A reusable group of controls put on a form (or on another container);
// owned like any control, usually by the form.
class TFrame : public TScrollingWinControl {
public:
    explicit TFrame(TComponent* AOwner);
    std::string ClassName() const override { return "TFrame"; }
};

// The form at the top of AControl's parents, or null.
TCustomForm* GetParentForm(const TControl* AControl);
// As GetParentForm; EInvalidOperation "Control '<name>' has no parent window"
// when there is none.
TCustomForm* ValidParentForm(const TControl* AControl);

// Creates a form its creator holds, runs AfterConstruction (OnCreate) and
// hands it over.
template <class F, class... Args> std::unique_ptr<F> MakeForm(Args&&... args) {
    auto Form = std::make_unique<F>(nullptr, std::forward<Args>(args)...);
    Form->AfterConstruction();
    return Form;
}

// The screen: a fixed 1920 × 1080 desktop at 96 dots per inch, the forms that
// exist (in creation order) and which of them is active.
class TScreen {
public:
    int Width() const { return 1920; }
    int Height() const { return 1080; }
    // The desktop without the task bar.
    int WorkAreaLeft() const { return 0; }
    int WorkAreaTop() const { return 0; }
    int WorkAreaWidth() const { return 1920; }
    int WorkAreaHeight() const { return 1040; }
    int PixelsPerInch() const { return TFont::PixelsPerInch; }

    int FormCount() const { return static_cast<int>(FForms.size()); }
    // EListError on a bad index.
    TCustomForm* Forms(int Index) const;
    // The shown form activated last, or null.
    TCustomForm* ActiveForm() const;
    // The control that has the focus, or null.
    TWinControl* ActiveControl() const { return FocusedControl(); }

    // Setting a wait cursor (crHourGlass, crSQLWait, crAppStart) turns the
    // user's wait cursor on, anything else turns it off, when a user is installed.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void FormShown(TCustomForm* Form);
    void FormHidden(TCustomForm* Form);

    std::vector<TCustomForm*> FForms;
    // Shown forms, the active one last.
    std::vector<TCustomForm*> FShown;
    TCursor FCursor = crDefault;
};

TScreen* Screen();

// The application: its title, the host program's path, its error display and
// its message loop's one duty here (ending released forms).
class TApplication {
public:
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    // The full path of the host program: what the host set, else the program
    // running this process (/proc/self/exe, resolved). Settings files live
    // beside it.
    std::string ExeName() const;
    // The host names itself (empty: back to the running program).
    void SetExeName(const std::string& Value) { FExeName = Value; }

    // A message box through the user; an empty caption takes the title.
    int MessageBox(const std::string& Text, const std::string& Caption, int Flags);
    void ShowException(const Exception& E);
    // The application's handling of an error that reached it: the silent
    // abort shows nothing, other errors are shown (a foreign exception with
    // its what() text).
    void HandleException(const std::exception& E);
    // The idle step of the message loop: frees the released forms that an
    // owner holds, then gives the user its turn (IUserInterface::ProcessMessages:
    // a button pressed while a long task runs is pressed now).
    void ProcessMessages();

private:
    std::string FTitle;
    std::string FExeName;
};

TApplication* Application();
