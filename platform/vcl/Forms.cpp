/*
 * Runs forms through creation, showing, activation, closing and destruction, and provides
 * scrolling and the shared screen and application objects. The screen holds every constructed form
 * in one list and the shown ones in another, whose last entry is the active form; showing, hiding
 * and destroying a form update these and pass activation on. Closing asks OnCloseQuery first and
 * then lets OnClose choose the action, with a separate path for modal forms, whose loop in
 * ShowModal decides when they end. A released form is queued, and ProcessMessages later frees it
 * if it has an owner.
 */
#include "platform/rtl/ScopeGuards.h"
#include "platform/vcl/Forms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/UserInterface.h"
#include "platform/vcl/VclDetail.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

using VclDetail::EraseValue;

constexpr const char* SCannotFocus = "Cannot focus a disabled or invisible window";
constexpr const char* SCannotShowModal = "Cannot make a visible window modal";

// Released forms waiting for the message loop.
std::vector<TCustomForm*>& ReleaseQueue() {
    // Holds plain pointers. The form's destructor takes its own entry out, so a form destroyed
    // before its turn leaves nothing behind to be freed again.
    static std::vector<TCustomForm*> Queue;
    return Queue;
}

bool IsWaitCursor(TCursor Cursor) {
    return Cursor == crHourGlass || Cursor == crSQLWait || Cursor == crAppStart;
}

} // namespace

// ---- Scrolling ----

int TControlScrollBar::ClientExtent() const {
    return FKind == sbHorizontal ? FControl.ClientWidth() : FControl.ClientHeight();
}

// Scrolling physically moves the children, so the current position is added back to find the
// unscrolled extent. A control 100 high designed at Top 500 sits at 300 after scrolling by 200:
// 400 + 200 still gives 600. Aligned controls do not scroll and are left out.
int TControlScrollBar::Range() const {
    if (!FControl.AutoScroll())
        return FRange;
    int Extent = 0;
    for (int i = 0; i < FControl.ControlCount(); ++i) {
        const TControl* c = FControl.Controls(i);
        if (!c->Visible() || c->Align() != alNone)
            continue;
        const int End = FKind == sbHorizontal ? c->Left() + c->Width() : c->Top() + c->Height();
        Extent = std::max(Extent, End + FPosition);
    }
    return Extent;
}

void TControlScrollBar::SetPosition(int Value) {
    // The inner max keeps the upper limit from going below 0 when the content fits, which
    // std::clamp requires. A range of 600 in a client height of 240 allows positions 0 to 360.
    Value = std::clamp(Value, 0, std::max(0, Range() - ClientExtent()));
    const int Delta = Value - FPosition;
    if (Delta == 0)
        return;
    FPosition = Value;
    for (int i = 0; i < FControl.ControlCount(); ++i) {
        TControl* c = FControl.Controls(i);
        // Hidden children are moved too, unlike in Range, so they are in the right place when
        // shown later.
        if (c->Align() != alNone)
            continue;
        if (FKind == sbHorizontal)
            c->SetLeft(c->Left() - Delta);
        else
            c->SetTop(c->Top() - Delta);
    }
}

bool TControlScrollBar::IsScrollBarVisible() const {
    return FVisible && Range() > ClientExtent();
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner), FHorzScrollBar(std::make_unique<TControlScrollBar>(*this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(*this, sbVertical)) {}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
    if (AControl == nullptr || AControl == this || !ContainsControl(AControl))
        return;
    // Adds up the offsets of the parents in between to get coordinates relative to this control.
    // The containment test above guarantees that the walk reaches it.
    int L = AControl->Left(), T = AControl->Top();
    for (const TControl* p = AControl->Parent(); p != this; p = p->Parent()) {
        L += p->Left();
        T += p->Top();
    }
    const int R = L + AControl->Width(), B = T + AControl->Height();
    // The near edge is tested first, so a control sticking out on both sides is aligned by its
    // left or top. For the far edge, a bottom at 321 in a client height of 240 scrolls on by 81,
    // subject to the limits in SetPosition.
    if (L < 0)
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + L);
    else if (R > ClientWidth())
        FHorzScrollBar->SetPosition(FHorzScrollBar->Position() + R - ClientWidth());
    if (T < 0)
        FVertScrollBar->SetPosition(FVertScrollBar->Position() + T);
    else if (B > ClientHeight())
        FVertScrollBar->SetPosition(FVertScrollBar->Position() + B - ClientHeight());
}

// ---- TCustomForm ----

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    InitVisible(false);
    InitColor(clBtnFace, false);
    InitParentFont(false);
    InitBounds(320, 240);
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // OnDestroy runs first, while the form's components still exist for the handler to use. An
    // exception must not leave a destructor, so it is reported here, or dropped when no user
    // interface is installed.
    try {
        DoDestroy();
    } catch (const std::exception& E) {
        if (UserInterfaceInstalled())
            Application()->HandleException(E);
    }
    DestroyComponents();
    EraseValue(ReleaseQueue(), this);
    Screen()->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
    TScrollingWinControl::AfterConstruction();
    // Keeps OnCreate to one firing even if this is called again.
    if (FCreated)
        return;
    FCreated = true;
    DoCreate();
}

void TCustomForm::DoCreate() {
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy() {
    if (FDestroyed)
        return;
    FDestroyed = true;
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::SetActive(bool Value) {
    // Makes repeated calls harmless: OnActivate and OnDeactivate fire on a real change of state.
    if (FActive == Value)
        return;
    FActive = Value;
    if (FActive)
        Activate();
    else
        Deactivate();
}

void TCustomForm::VisibleChanged() {
    TScrollingWinControl::VisibleChanged();
    if (Visible()) {
        // Placement happens once, before OnShow, so the handler sees the final bounds and a later
        // hide and show keeps wherever the form has been moved to. OnShow precedes OnActivate, and
        // below OnHide precedes OnDeactivate.
        if (!FPlaced)
            PlaceOnScreen();
        DoShow();
        Screen()->FormShown(this);
    } else {
        DoHide();
        Screen()->FormHidden(this);
    }
}

void TCustomForm::PlaceOnScreen() {
    FPlaced = true;
    const TScreen& S = *Screen();
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
        // Centring a 320 by 240 form on a 1024 by 768 screen gives 352 and 264.
        SetBounds((S.Width() - Width()) / 2, (S.Height() - Height()) / 2, Width(), Height());
        break;
    case poOwnerFormCenter:
        if (const auto* OwnerForm = dynamic_cast<const TCustomForm*>(Owner()))
            SetBounds(OwnerForm->Left() + (OwnerForm->Width() - Width()) / 2,
                      OwnerForm->Top() + (OwnerForm->Height() - Height()) / 2, Width(), Height());
        else
            SetBounds((S.Width() - Width()) / 2, (S.Height() - Height()) / 2, Width(), Height());
        break;
    default:
        break;
    }
}

void TCustomForm::Show() {
    // A form already visible is brought to the front and activated; OnShow does not fire again.
    if (Visible())
        Screen()->FormShown(this);
    else
        SetVisible(true);
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::SetFocus() {
    if (!Visible() || !Enabled())
        throw EInvalidOperation(SCannotFocus);
    Screen()->FormShown(this);
}

void TCustomForm::SetActiveControl(TWinControl* Value) {
    if (Value == nullptr) {
        FocusNothing();
        return;
    }
    // The form itself, a control of another form and one that cannot take focus are all refused
    // before focus changes.
    if (Value == this || GetParentForm(Value) != this || !Value->CanFocus())
        throw EInvalidOperation(SCannotFocus);
    Value->SetFocus();
}

bool TCustomForm::CloseQuery() {
    bool CanClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, CanClose);
    return CanClose;
}

void TCustomForm::Close() {
    // A modal form just records the answer. ShowModal's loop then calls CloseModal, so
    // OnCloseQuery and OnClose are not asked here as well.
    if (FModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction Action = caHide;
    DoClose(Action);
    switch (Action) {
    case caHide:
        Hide();
        break;
    // The object outlives this call, since freeing waits for ProcessMessages; Close may have been
    // called from one of the form's own handlers.
    case caFree:
        Hide();
        Release();
        break;
    case caMinimize:
        FWindowState = wsMinimized;
        break;
    case caNone:
        break;
    }
}

// On refusal the result goes back to mrNone, otherwise the next round in ShowModal would mistake
// the old answer for a new one. Actions other than caNone end the modal run.
bool TCustomForm::CloseModal() {
    if (!CloseQuery()) {
        FModalResult = mrNone;
        return false;
    }
    TCloseAction Action = caHide;
    DoClose(Action);
    if (Action == caNone) {
        FModalResult = mrNone;
        return false;
    }
    if (Action == caFree)
        Release();
    return true;
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || FModal)
        throw EInvalidOperation(SCannotShowModal);
    IUserInterface& User = UserInterface();
    FModal = true;
    FModalResult = mrNone;
    {
        // If showing, running or closing throws, the form must not stay marked as modal, or a
        // later ShowModal would refuse it.
        TScopeFailure Abandon([this] {
            FModal = false;
            if (Visible())
                Hide();
        });
        Show();
        for (;;) {
            const int Answer = User.RunModal(*this);
            // A result already set on the form wins over the answer returned by the user
            // interface. If both are mrNone, the run counts as cancelled.
            if (FModalResult == mrNone)
                FModalResult = Answer == mrNone ? mrCancel : Answer;
            if (CloseModal())
                break;
        }
    }
    // Read before Hide, so whatever OnHide does cannot alter the answer. FModal is cleared first
    // too, so a Close from that handler takes the ordinary path.
    const TModalResult Result = FModalResult;
    FModal = false;
    Hide();
    return Result;
}

void TCustomForm::Release() {
    FReleased = true;
    auto& Queue = ReleaseQueue();
    // Repeated releases leave a single entry, so the form is not freed twice.
    if (std::find(Queue.begin(), Queue.end(), this) == Queue.end())
        Queue.push_back(this);
}

// ---- TFrame ----

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    InitBounds(320, 240);
}

// ---- Lookups ----

TCustomForm* GetParentForm(const TControl* AControl) {
    if (AControl == nullptr)
        return nullptr;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(AControl->TopParent()));
}

TCustomForm* ValidParentForm(const TControl* AControl) {
    TCustomForm* Form = GetParentForm(AControl);
    if (Form == nullptr)
        throw EInvalidOperation("Control '" + (AControl ? AControl->Name() : std::string()) +
                                "' has no parent window");
    return Form;
}

// ---- TScreen ----

TScreen* Screen() {
    static TScreen S;
    return &S;
}

TCustomForm* TScreen::Forms(int Index) const {
    if (Index < 0 || Index >= FormCount())
        VclDetail::ListIndexError(Index);
    return FForms[static_cast<size_t>(Index)];
}

TCustomForm* TScreen::ActiveForm() const {
    return FShown.empty() ? nullptr : FShown.back();
}

void TScreen::SetCursor(TCursor Value) {
    // The wait cursors count as one state: going from crHourGlass to crSQLWait updates FCursor
    // without notifying the user interface.
    const bool WasWait = IsWaitCursor(FCursor);
    FCursor = Value;
    if (IsWaitCursor(Value) != WasWait && UserInterfaceInstalled())
        UserInterface().SetWaitCursor(IsWaitCursor(Value));
}

void TScreen::AddForm(TCustomForm* Form) {
    FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
    EraseValue(FForms, Form);
    // Must be known before the erase below. The next form down becomes active, but the one being
    // destroyed gets no OnDeactivate, unlike in FormHidden.
    const bool WasActive = !FShown.empty() && FShown.back() == Form;
    EraseValue(FShown, Form);
    if (WasActive && !FShown.empty())
        FShown.back()->SetActive(true);
}

void TScreen::FormShown(TCustomForm* Form) {
    TCustomForm* Previous = ActiveForm();
    // Erasing before adding moves a form already shown to the top without duplicating it: A, B
    // becomes B, A when A is shown. The previous form is deactivated before the new one is
    // activated.
    EraseValue(FShown, Form);
    FShown.push_back(Form);
    if (Previous != nullptr && Previous != Form)
        Previous->SetActive(false);
    Form->SetActive(true);
}

void TScreen::FormHidden(TCustomForm* Form) {
    const bool WasActive = ActiveForm() == Form;
    EraseValue(FShown, Form);
    Form->SetActive(false);
    if (WasActive && !FShown.empty())
        FShown.back()->SetActive(true);
}

// ---- TApplication ----

TApplication* Application() {
    static TApplication A;
    return &A;
}

std::string TApplication::ExeName() const {
    if (!FExeName.empty())
        return FExeName;
    std::error_code Error;
    // On Linux this link points to the running program. If it cannot be read, the link's own path
    // is the answer.
    const std::filesystem::path Program = std::filesystem::read_symlink("/proc/self/exe", Error);
    return Error ? std::string("/proc/self/exe") : Program.string();
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, int Flags) {
    return UserInterface().MessageBox(Text, Caption.empty() ? FTitle : Caption, Flags);
}

void TApplication::ShowException(const Exception& E) {
    UserInterface().ShowException(E);
}

void TApplication::HandleException(const std::exception& E) {
    // EAbort ends an operation silently. Other standard exceptions are wrapped below, keeping
    // their text, because the display takes an Exception.
    if (dynamic_cast<const EAbort*>(&E) != nullptr)
        return;
    if (const auto* Ex = dynamic_cast<const Exception*>(&E)) {
        ShowException(*Ex);
        return;
    }
    ShowException(Exception(E.what()));
}

void TApplication::ProcessMessages() {
    auto& Queue = ReleaseQueue();
    while (!Queue.empty()) {
        TCustomForm* Form = Queue.back();
        // Removed before freeing, because the destructor edits this same queue and handlers may
        // release more forms. The loop tests the queue afresh each time, so those are handled as
        // well, latest first.
        Queue.pop_back();
        // An ownerless form stays with whoever holds it.
        if (Form->Owner() != nullptr)
            Form->Free();
    }
    if (UserInterfaceInstalled())
        UserInterface().ProcessMessages();
}

void TCustomForm::AppendSystemMenuItem(int Command, const std::string& Caption) {
    FSystemMenu.push_back({Command, Caption});
}

void TCustomForm::SysCommand(int Command) {
    // Other commands, including those added by AppendSystemMenuItem, go to WMSysCommand.
    if (Command == SC_CLOSE)
        Close();
    else
        WMSysCommand(Command);
}
