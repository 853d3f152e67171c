#pragma once
// Containers and decorations: panels, bevels, splitters, scroll boxes, and
// the radio group (a captioned set of mutually exclusive choices).

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// A container with a caption and bevels. Owned by its owner; lists its
// children as any windowed control does.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    std::string ClassName() const override { return "TPanel"; }

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value) { FBevelOuter = Value; }
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value) { FBevelInner = Value; }
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value) { FBevelWidth = Value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TFormBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
};

// A line or frame drawn around or between controls; holds nothing.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    std::string ClassName() const override { return "TBevel"; }

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value) { FShape = Value; }
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value) { FStyle = Value; }

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// May change NewSize or refuse (Accept false).
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// The bar between two aligned controls that the user drags to share the room
// between them. The control it resizes is the visible sibling aligned to the
// same side whose edge touches the splitter's near edge.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    std::string ClassName() const override { return "TSplitter"; }

    // Not below this size the resized control may be made by dragging.
    int MinSize() const { return FMinSize; }
    void SetMinSize(int Value) { FMinSize = Value; }
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool Value) { FBeveled = Value; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool Value) { FAutoSnap = Value; }
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }

    // The control the splitter resizes, or null.
    TControl* ResizeControl() const;

    // The user drags the splitter Delta pixels right (or down). The resized
    // control grows or shrinks accordingly, not below MinSize (or to 0 with
    // AutoSnap when dragged below it); OnCanResize may change or refuse the
    // size; OnMoved follows a change. Nothing happens without a control to
    // resize. EInvalidOperation when the splitter cannot be reached.
    void DragByUser(int Delta);

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

private:
    int FMinSize = 30;
    bool FBeveled = false;
    bool FAutoSnap = true;
    TResizeStyle FResizeStyle = rsPattern;
};

// A scrolling container for content larger than itself.
class TScrollBox : public TScrollingWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    std::string ClassName() const override { return "TScrollBox"; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }

private:
    TFormBorderStyle FBorderStyle = bsSingle;
};

// A captioned group of choices, one chosen at most. Owns Items. ItemIndex is
// -1 when nothing is chosen and is kept within the items; a change of the
// items keeps it there without events. Choosing an item, in code too, fires
// OnClick when the choice changes to an item (not when it changes to none).
class TRadioGroup : public TCustomControl {
public:
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;
    std::string ClassName() const override { return "TRadioGroup"; }

    TStrings* Items() const { return FItems.get(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // 1..16 columns of choices.
    int Columns() const { return FColumns; }
    void SetColumns(int Value);

    // The user picks the item at Index: EListError on a bad index,
    // EInvalidOperation when the group cannot be reached.
    void ClickItemByUser(int Index);

private:
    void ItemsChanged();

    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
    int FColumns = 1;
};
