/*
 * Packs one table row into a single heap block and reads its values back. The block holds a
 * header, a bitmap of non-null columns, a bitmap of columns that have a slot, a running slot count
 * per 64 columns, the slot offsets and then the slots. Pack lays out a whole row from TValueIn
 * entries, while Set tries SetInPlace first and otherwise takes the new block that With builds.
 * Reading goes from the bitmaps to the slot's rank, its offset and its text. Null and empty values
 * have no slot; the bitmaps alone tell them apart.
 */
#include "platform/db/NPackedRow.h"

#include "platform/db/DbDetail.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace NPackedRow {

namespace {

// A narrower mantissa is the low bytes of the wide one.
static_assert(std::endian::native == std::endian::little);

// A slot starts with a tag: the kind in the high bits, a number's scale in the low five.
constexpr uint8_t kTextTag = 0;
constexpr int kKindShift = 5;
// Five bits are enough for a scale: ParseDecimal wants at least one digit before the point and
// takes at most eighteen in all, so a scale is at most 17.
constexpr uint8_t kScaleMask = 0x1F;
// Any eighteen-digit number fits an int64_t, whose largest value has nineteen digits; some
// nineteen-digit numbers would not fit.
constexpr int kMaxDigits = 18;

// Bytes of a number's mantissa by its kind (1..4): 1, 2, 4, 8.
constexpr size_t MantissaBytes(uint8_t Kind) {
    return size_t(1) << (Kind - 1);
}

// The narrowest signed width that holds the mantissa: 127 gives kind 1, 128 gives kind 2. Kinds
// start at 1 so that a number's tag can't equal kTextTag.
uint8_t NumberKind(int64_t Mantissa) {
    if (Mantissa >= INT8_MIN && Mantissa <= INT8_MAX)
        return 1;
    if (Mantissa >= INT16_MIN && Mantissa <= INT16_MAX)
        return 2;
    if (Mantissa >= INT32_MIN && Mantissa <= INT32_MAX)
        return 3;
    return 4;
}

// Must count exactly the bytes PutVarint writes, since SlotBound reserves room by it: 127 takes
// one byte, 128 takes two.
size_t VarintSize(uint64_t V) {
    size_t N = 1;
    while (V >= 0x80) {
        V >>= 7;
        ++N;
    }
    return N;
}

// Seven bits per byte, lowest first, the high bit set on all but the last: 300 becomes 0xAC 0x02.
// Returns the place after the number, where the text's characters go.
uint8_t* PutVarint(uint8_t* Out, uint64_t V) {
    while (V >= 0x80) {
        *Out++ = static_cast<uint8_t>(V | 0x80);
        V >>= 7;
    }
    *Out++ = static_cast<uint8_t>(V);
    return Out;
}

// Reverses PutVarint and returns the first byte after the number. It stops at the first byte whose
// high bit is clear, so In must point at a number PutVarint wrote.
const uint8_t* GetVarint(const uint8_t* In, uint64_t& V) {
    V = 0;
    for (int Shift = 0;; Shift += 7) {
        const uint8_t B = *In++;
        V |= uint64_t(B & 0x7F) << Shift;
        if ((B & 0x80) == 0)
            return In;
    }
}

// For number slots only. The mantissa follows the tag at any address, so it is copied out rather
// than read through a cast pointer; the signed type of each width restores the sign when it is
// widened.
int64_t GetMantissa(const uint8_t* Slot) {
    switch (Slot[0] >> kKindShift) {
    case 1: {
        int8_t V;
        std::memcpy(&V, Slot + 1, 1);
        return V;
    }
    case 2: {
        int16_t V;
        std::memcpy(&V, Slot + 1, 2);
        return V;
    }
    case 3: {
        int32_t V;
        std::memcpy(&V, Slot + 1, 4);
        return V;
    }
    default: {
        int64_t V;
        std::memcpy(&V, Slot + 1, 8);
        return V;
    }
    }
}

// The most room In's slot takes: as text (a plain number's slot is never longer).
size_t SlotBound(const TValueIn& In) {
    // Another row's number may go as text: a tag, a length byte and its text.
    return In.State == TValueIn::Packed ? std::max(In.Bytes.size(), 2 + kDecimalTextSize)
                                        : 1 + VarintSize(In.Bytes.size()) + In.Bytes.size();
}

// Writes In's slot at Out, a number when Kind allows and the text is a plain
// one; returns where the slot ends.
uint8_t* PutSlot(uint8_t* Out, const TValueIn& In, TPackKind Kind) {
    if (In.State == TValueIn::Packed) {
        // Another row's slot is copied where that row packed it as this column
        // packs; otherwise it is packed anew from its text.
        const bool IsText = static_cast<uint8_t>(In.Bytes[0]) == kTextTag;
        // A text slot bound for a number column is not copied, because its text may be a plain
        // number that this column keeps as a number.
        if (IsText == (Kind == TPackKind::Text)) {
            std::memcpy(Out, In.Bytes.data(), In.Bytes.size());
            return Out + In.Bytes.size();
        }
        char Buffer[kDecimalTextSize];
        const std::string_view Text = SlotText(reinterpret_cast<const uint8_t*>(In.Bytes.data()), Buffer);
        // Goes one level deep only, since the value now has the state Text. Text points into
        // Buffer or In's slot, and both outlive the call.
        return PutSlot(Out, TValueIn{TValueIn::Text, Text}, Kind);
    }
    TDecimal Number;
    if (Kind == TPackKind::Number && ParseDecimal(In.Bytes, Number)) {
        const uint8_t NumKind = NumberKind(Number.Mantissa);
        *Out++ = static_cast<uint8_t>((NumKind << kKindShift) | Number.Scale);
        // For "12.50" the mantissa is 1250 and the scale 2, so the slot is the tag 0x42 and the
        // two bytes 0xE2 0x04. The low bytes suffice because NumberKind checked the range.
        std::memcpy(Out, &Number.Mantissa, MantissaBytes(NumKind));
        return Out + MantissaBytes(NumKind);
    }
    const size_t Length = In.Bytes.size();
    *Out++ = kTextTag;
    Out = PutVarint(Out, Length);
    if (Length != 0)
        std::memcpy(Out, In.Bytes.data(), Length);
    return Out + Length;
}

// Scratch room that only grows.
template <class T> T* Room(std::vector<T>& Scratch, size_t Count) {
    // What the last use left in the room is not cleared; a caller that needs zeros sets them
    // itself.
    if (Scratch.size() < Count)
        Scratch.resize(Count);
    return Scratch.data();
}

} // namespace

TPackKind PackKindOf(TFieldType DataType) {
    return DbDetail::IsNumberType(DataType) ? TPackKind::Number : TPackKind::Text;
}

// The result refers to Data's text rather than holding a copy, so Data must outlive it.
TValueIn TValueIn::Of(const TFieldData& Data) {
    if (Data.Null)
        return {};
    return OfText(Data.Text);
}

// Accepts only texts that DecimalText gives back character for character, as the number replaces
// the text in the slot. "0.50" becomes mantissa 50 and scale 2; "+5", "05", ".5", "5." and "1e3"
// are refused and stay texts. Value is set only on success.
bool ParseDecimal(std::string_view Text, TDecimal& Value) {
    const char* P = Text.data();
    const char* const End = P + Text.size();
    const bool Negative = P != End && *P == '-';
    if (Negative)
        ++P;
    // Digits past eighteen wrap the unsigned sum; such a text is refused below.
    uint64_t M = 0;
    const char* const IntStart = P;
    while (P != End && static_cast<unsigned char>(*P - '0') < 10)
        M = M * 10 + static_cast<unsigned>(*P++ - '0');
    const ptrdiff_t IntDigits = P - IntStart;
    if (IntDigits == 0 || (IntDigits > 1 && *IntStart == '0'))
        return false;
    ptrdiff_t FracDigits = 0;
    if (P != End) {
        if (*P != '.')
            return false;
        const char* const FracStart = ++P;
        while (P != End && static_cast<unsigned char>(*P - '0') < 10)
            M = M * 10 + static_cast<unsigned>(*P++ - '0');
        FracDigits = P - FracStart;
        if (FracDigits == 0 || P != End)
            return false;
    }
    // A zero mantissa has no sign, so "-0" or "-0.00" would lose its minus if kept as a number.
    if (IntDigits + FracDigits > kMaxDigits || (Negative && M == 0))
        return false;
    Value.Mantissa = Negative ? -static_cast<int64_t>(M) : static_cast<int64_t>(M);
    Value.Scale = static_cast<int>(FracDigits);
    return true;
}

// Buffer must have kDecimalTextSize characters, and the result is a view into its tail, so it
// lasts only as long as Buffer does.
std::string_view DecimalText(const TDecimal& Value, char* Buffer) {
    // Written backwards from the buffer's end.
    char* const End = Buffer + kDecimalTextSize;
    char* P = End;
    // Negated as unsigned, which is defined even for the lowest int64_t.
    uint64_t M = Value.Mantissa < 0 ? uint64_t(0) - uint64_t(Value.Mantissa) : uint64_t(Value.Mantissa);
    if (Value.Scale > 0) {
        for (int I = 0; I < Value.Scale; ++I) {
            *--P = static_cast<char>('0' + M % 10);
            M /= 10;
        }
        *--P = '.';
    }
    // Runs at least once, so a zero stands before the point: mantissa 5 with scale 2 gives "0.05".
    do {
        *--P = static_cast<char>('0' + M % 10);
        M /= 10;
    } while (M != 0);
    if (Value.Mantissa < 0)
        *--P = '-';
    return {P, static_cast<size_t>(End - P)};
}

size_t SlotSize(const uint8_t* Slot) {
    const uint8_t Kind = Slot[0] >> kKindShift;
    if (Kind != 0)
        return 1 + MantissaBytes(Kind);
    uint64_t Length = 0;
    const uint8_t* Text = GetVarint(Slot + 1, Length);
    return static_cast<size_t>(Text - Slot) + Length;
}

// Returns the start of the next slot, so slots can be walked in order without their offsets. Text
// lies in Buffer for a number and in the slot itself for a text.
const uint8_t* ReadSlot(const uint8_t* Slot, char* Buffer, std::string_view& Text) {
    const uint8_t Kind = Slot[0] >> kKindShift;
    if (Kind != 0) {
        Text = DecimalText({GetMantissa(Slot), Slot[0] & kScaleMask}, Buffer);
        return Slot + 1 + MantissaBytes(Kind);
    }
    uint64_t Length = 0;
    const uint8_t* Chars = GetVarint(Slot + 1, Length);
    Text = {reinterpret_cast<const char*>(Chars), static_cast<size_t>(Length)};
    return Chars + Length;
}

std::string_view SlotText(const uint8_t* Slot, char* Buffer) {
    if ((Slot[0] >> kKindShift) != 0)
        return DecimalText({GetMantissa(Slot), Slot[0] & kScaleMask}, Buffer);
    uint64_t Length = 0;
    const uint8_t* Text = GetVarint(Slot + 1, Length);
    return {reinterpret_cast<const char*>(Text), static_cast<size_t>(Length)};
}

} // namespace NPackedRow

using namespace NPackedRow;

TNPackedRow::TNPackedRow(const TNPackedRow& Other) {
    *this = Other;
}

// Copies the block bit for bit; this works because the block holds offsets and no pointers. The
// new block is allocated before the old one is let go, so a failed allocation leaves the row as it
// was.
TNPackedRow& TNPackedRow::operator=(const TNPackedRow& Other) {
    if (this == &Other)
        return *this;
    if (!Other.FBlock) {
        FBlock.reset();
        return *this;
    }
    const size_t Words = (Other.Header().Size + 7) / 8;
    std::unique_ptr<uint64_t[]> Block(new uint64_t[Words]);
    std::memcpy(Block.get(), Other.FBlock.get(), Words * 8);
    FBlock = std::move(Block);
    return *this;
}

TNPackedRow TNPackedRow::Pack(const std::vector<TValueIn>& Values, const std::vector<TPackKind>& Kinds) {
    TNPackedRow Row;
    const size_t Columns = Values.size();
    if (Columns == 0)
        return Row;
    const size_t Words = (Columns + 63) / 64;
    // One pass into scratch room: the bitmaps, where each slot starts, the
    // slots. The slots' room grows as the values come: most columns are null.
    thread_local std::vector<uint64_t> BitsRoom;
    thread_local std::vector<uint32_t> StartsRoom;
    thread_local std::vector<uint8_t> SlotsRoom;
    uint64_t* const Bits = Room(BitsRoom, 2 * Words);
    uint32_t* const Starts = Room(StartsRoom, Columns);
    uint8_t* Slots = SlotsRoom.data();
    // The scratch still holds the bits of the row packed before.
    std::memset(Bits, 0, 2 * Words * 8);
    size_t Present = 0;
    uint8_t* Out = Slots;
    for (size_t C = 0; C < Columns; ++C) {
        const TValueIn& In = Values[C];
        if (In.State == TValueIn::Null)
            continue;
        const uint64_t Bit = uint64_t(1) << (C % 64);
        Bits[C / 64] |= Bit;
        if (In.State == TValueIn::Empty)
            continue;
        Bits[Words + C / 64] |= Bit;
        const size_t Used = static_cast<size_t>(Out - Slots);
        // Growing may move the room, so Slots and Out are set again from it. Starts keeps
        // distances rather than pointers and needs no mending.
        if (const size_t Need = Used + SlotBound(In); Need > SlotsRoom.size()) {
            SlotsRoom.resize(std::max(Need, 2 * SlotsRoom.size()));
            Slots = SlotsRoom.data();
            Out = Slots + Used;
        }
        Starts[Present++] = static_cast<uint32_t>(Used);
        // A column beyond the end of Kinds is packed as text.
        Out = PutSlot(Out, In, C < Kinds.size() ? Kinds[C] : TPackKind::Text);
    }
    const size_t SlotBytes = static_cast<size_t>(Out - Slots);
    // Twenty bytes per 64 columns: eight for each of the two bitmaps and four for the running
    // count.
    const size_t Fixed = sizeof(THeader) + Words * 20;
    // Offsets of two bytes while the whole block is within 64 KB.
    const bool Wide = Fixed + Present * 2 + SlotBytes > 0xFFFF;
    const size_t OffsetBytes = Present * (Wide ? 4 : 2);
    const size_t Size = Fixed + OffsetBytes + SlotBytes;
    const size_t BlockWords = (Size + 7) / 8;
    Row.FBlock.reset(new uint64_t[BlockWords]);
    // Gives the padding after the last slot a defined value, as copying a row copies whole words.
    Row.FBlock[BlockWords - 1] = 0;
    uint8_t* Base = reinterpret_cast<uint8_t*>(Row.FBlock.get());
    const THeader Header{static_cast<uint32_t>(Size), static_cast<uint32_t>(Columns),
                         static_cast<uint32_t>(Present), Wide ? 1u : 0u};
    std::memcpy(Base, &Header, sizeof Header);
    std::memcpy(Base + sizeof Header, Bits, 2 * Words * 8);
    uint8_t* Before = Base + sizeof Header + 2 * Words * 8;
    // Each word's entry counts the slots of the words before it, so a column's rank needs only
    // that entry and the bits of its own word.
    uint32_t Running = 0;
    for (size_t W = 0; W < Words; ++W) {
        std::memcpy(Before + 4 * W, &Running, 4);
        Running += static_cast<uint32_t>(std::popcount(Bits[Words + W]));
    }
    uint8_t* Offsets = Base + Fixed;
    const uint32_t First = static_cast<uint32_t>(Fixed + OffsetBytes);
    for (size_t K = 0; K < Present; ++K) {
        const uint32_t Offset = First + Starts[K];
        if (Wide) {
            std::memcpy(Offsets + 4 * K, &Offset, 4);
        } else {
            // Fits, because without wide offsets the whole block is at most 0xFFFF bytes.
            const uint16_t Short = static_cast<uint16_t>(Offset);
            std::memcpy(Offsets + 2 * K, &Short, 2);
        }
    }
    if (SlotBytes != 0)
        std::memcpy(Base + First, Slots, SlotBytes);
    return Row;
}

// Builds a new row with one value replaced and leaves this one untouched. The other slots are
// copied as bytes, without being decoded or packed again.
TNPackedRow TNPackedRow::With(int Column, const TFieldData& Value, TPackKind Kind) const {
    const int Count = ColumnCount();
    if (Column < 0 || Column >= Count)
        throw std::out_of_range("TNPackedRow::With");
    const TValueIn In = TValueIn::Of(Value);
    thread_local std::vector<uint8_t> SlotRoom;
    const bool NewPresent = In.State == TValueIn::Text;
    uint8_t* const NewSlot = Room(SlotRoom, NewPresent ? SlotBound(In) : 0);
    const size_t NewLen = NewPresent ? static_cast<size_t>(PutSlot(NewSlot, In, Kind) - NewSlot) : 0;

    const THeader& Old = Header();
    const size_t Words = this->Words();
    const size_t Fixed = sizeof(THeader) + Words * 20;
    const uint8_t* const OldFirst = Bytes0() + Fixed + Old.Present * (Old.WideOffsets ? 4 : 2);
    const uint8_t* const OldEnd = Bytes0() + Old.Size;
    const bool OldPresent = Bit(PresentBits(), Column);
    const uint32_t K = Rank(Column);
    // K counts the slots before this column. If the column has none yet, At is where its slot
    // belongs: at the next column's slot, or at the end.
    const uint8_t* const At = K < Old.Present ? Slot(K) : OldEnd;
    const size_t OldLen = OldPresent ? SlotSize(At) : 0;
    const size_t PrefixLen = static_cast<size_t>(At - OldFirst);
    const size_t SuffixLen = static_cast<size_t>(OldEnd - At) - OldLen;

    const size_t Present = Old.Present - OldPresent + NewPresent;
    const size_t SlotBytes = PrefixLen + NewLen + SuffixLen;
    // Decided anew for the new size, so one long text can turn the row's offsets wide and a
    // shorter one can turn them narrow again.
    const bool Wide = Fixed + Present * 2 + SlotBytes > 0xFFFF;
    const size_t OffsetBytes = Present * (Wide ? 4 : 2);
    const size_t Size = Fixed + OffsetBytes + SlotBytes;
    const size_t BlockWords = (Size + 7) / 8;
    TNPackedRow Row;
    Row.FBlock.reset(new uint64_t[BlockWords]);
    Row.FBlock[BlockWords - 1] = 0;
    uint8_t* const Base = reinterpret_cast<uint8_t*>(Row.FBlock.get());
    const THeader Header{static_cast<uint32_t>(Size), Old.Columns, static_cast<uint32_t>(Present),
                         Wide ? 1u : 0u};
    std::memcpy(Base, &Header, sizeof Header);
    uint64_t* const Bits = Row.FBlock.get() + sizeof(THeader) / 8;
    std::memcpy(Bits, NotNullBits(), 2 * Words * 8);
    const uint64_t Mask = uint64_t(1) << (Column % 64);
    const size_t W = static_cast<size_t>(Column / 64);
    Bits[W] = In.State == TValueIn::Null ? Bits[W] & ~Mask : Bits[W] | Mask;
    Bits[Words + W] = NewPresent ? Bits[Words + W] | Mask : Bits[Words + W] & ~Mask;
    uint8_t* const Before = Base + sizeof Header + 2 * Words * 8;
    uint32_t Running = 0;
    for (size_t I = 0; I < Words; ++I) {
        std::memcpy(Before + 4 * I, &Running, 4);
        Running += static_cast<uint32_t>(std::popcount(Bits[Words + I]));
    }
    // The slots move as a whole: those before the column's by the change of the
    // offsets' room, those after it also by the change of its slot's length.
    uint8_t* const Offsets = Base + Fixed;
    const size_t First = Fixed + OffsetBytes;
    const auto PutOffset = [&](size_t Index, size_t Offset) {
        if (Wide) {
            const uint32_t Long = static_cast<uint32_t>(Offset);
            std::memcpy(Offsets + 4 * Index, &Long, 4);
        } else {
            const uint16_t Short = static_cast<uint16_t>(Offset);
            std::memcpy(Offsets + 2 * Index, &Short, 2);
        }
    };
    // Measured from the first old slot, so the old header and offset width drop out.
    const auto OldOffset = [&](uint32_t Index) { return static_cast<size_t>(Slot(Index) - OldFirst); };
    size_t Index = 0;
    for (uint32_t I = 0; I < K; ++I)
        PutOffset(Index++, First + OldOffset(I));
    if (NewPresent)
        PutOffset(Index++, First + PrefixLen);
    // Starts past the old slot, if there was one. With old slots of 3, 5 and 4 bytes and the
    // middle one now 2, the third moves from 8 to 8 - 5 + 2 = 5.
    for (uint32_t I = K + OldPresent; I < Old.Present; ++I)
        PutOffset(Index++, First + OldOffset(I) - OldLen + NewLen);
    uint8_t* Out = Base + First;
    std::memcpy(Out, OldFirst, PrefixLen);
    if (NewLen != 0)
        std::memcpy(Out + PrefixLen, NewSlot, NewLen);
    if (SuffixLen != 0)
        std::memcpy(Out + PrefixLen + NewLen, At + OldLen, SuffixLen);
    return Row;
}

void TNPackedRow::Set(int Column, const TFieldData& Value, TPackKind Kind) {
    if (Column < 0 || Column >= ColumnCount())
        throw std::out_of_range("TNPackedRow::Set");
    if (!SetInPlace(Column, TValueIn::Of(Value), Kind))
        *this = With(Column, Value, Kind);
}

// Changes the block only if no other byte has to move; otherwise returns false with nothing
// written, so Set can still build from the old row. The caller has checked Column.
bool TNPackedRow::SetInPlace(int Column, const TValueIn& In, TPackKind Kind) {
    const bool OldPresent = Bit(PresentBits(), Column);
    const size_t W = static_cast<size_t>(Column / 64);
    const uint64_t Mask = uint64_t(1) << (Column % 64);
    if (In.State != TValueIn::Text) {
        // Null and empty differ in the non-null bit alone.
        if (OldPresent)
            return false;
        uint64_t* const NotNull = FBlock.get() + sizeof(THeader) / 8;
        NotNull[W] = In.State == TValueIn::Null ? NotNull[W] & ~Mask : NotNull[W] | Mask;
        return true;
    }
    if (!OldPresent)
        return false;
    thread_local std::vector<uint8_t> SlotRoom;
    uint8_t* const NewSlot = Room(SlotRoom, SlotBound(In));
    const size_t NewLen = static_cast<size_t>(PutSlot(NewSlot, In, Kind) - NewSlot);
    uint8_t* const At = const_cast<uint8_t*>(Slot(Rank(Column)));
    // "12.50" to "99.99" stays at three bytes and is done here. "400.00" has mantissa 40000, which
    // needs four bytes instead of two, so the row is rebuilt.
    if (SlotSize(At) != NewLen)
        return false;
    std::memcpy(At, NewSlot, NewLen);
    return true;
}

TNPackedRow TNPackedRow::Pack(const std::vector<TFieldData>& Values, const std::vector<TPackKind>& Kinds) {
    thread_local std::vector<TValueIn> In;
    In.clear();
    for (const TFieldData& V : Values)
        In.push_back(TValueIn::Of(V));
    // Pack's own scratch is another vector: In stays valid while it runs.
    return Pack(In, Kinds);
}

// The bytes in use, without the padding to a whole word; 0 for a row without a block.
size_t TNPackedRow::Bytes() const {
    return FBlock ? Header().Size : 0;
}

TFieldData TNPackedRow::Get(int Column) const {
    if (IsNull(Column))
        return {};
    if (!Bit(PresentBits(), Column))
        return {std::string(), false};
    char Buffer[kDecimalTextSize];
    return {std::string(SlotText(Slot(Rank(Column)), Buffer)), false};
}

// Compares texts, not amounts: "1.5" and "1.50" differ, and so do null and an empty text. No
// string is allocated.
bool TNPackedRow::Equals(int Column, const TFieldData& Value) const {
    if (IsNull(Column))
        return Value.Null;
    if (Value.Null)
        return false;
    if (!Bit(PresentBits(), Column))
        return Value.Text.empty();
    char Buffer[kDecimalTextSize];
    return SlotText(Slot(Rank(Column)), Buffer) == Value.Text;
}

// False also for a number column's value that was kept as text because ParseDecimal refused it.
// Value is then left alone.
bool TNPackedRow::GetDecimal(int Column, TDecimal& Value) const {
    if (IsNullOrEmpty(Column))
        return false;
    const uint8_t* S = Slot(Rank(Column));
    if ((S[0] >> kKindShift) == 0)
        return false;
    Value = {GetMantissa(S), S[0] & kScaleMask};
    return true;
}

std::vector<TFieldData> TNPackedRow::Unpack() const {
    std::vector<TFieldData> Values(static_cast<size_t>(ColumnCount()));
    ForEachValue([&](int Column, std::string_view Text) {
        Values[static_cast<size_t>(Column)] = TFieldData{std::string(Text), false};
    });
    return Values;
}

// Appends to Out without clearing it. Packed entries are views of whole slots, tag included, as
// PutSlot expects; they hold only while this row's block is neither changed nor freed.
void TNPackedRow::AppendValues(std::vector<TValueIn>& Out) const {
    const int Count = ColumnCount();
    uint32_t K = 0;
    for (int C = 0; C < Count; ++C) {
        if (!Bit(NotNullBits(), C)) {
            Out.push_back({});
        } else if (!Bit(PresentBits(), C)) {
            Out.push_back({TValueIn::Empty, {}});
        } else {
            // Slots lie in column order, so counting them along the way gives each one's rank.
            const uint8_t* S = Slot(K++);
            Out.push_back({TValueIn::Packed,
                           {reinterpret_cast<const char*>(S), SlotSize(S)}});
        }
    }
}
