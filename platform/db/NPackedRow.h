#pragma once
// The values of one store row packed into a single block.
//
// A row of a wide store holds hundreds of columns of which most are null or
// empty, and the numbers in it are short. Each row is one allocation: two
// bitmaps say per column whether the value is null, empty or present; only
// present values take room, numbers of numeric columns as a scaled integer
// (1 to 8 bytes), anything else as its text. A number is packed only when its
// text is the one the packed number writes back ("12.50" stays "12.50", "012"
// or "1E3" stay texts), so every value reads back byte for byte as it came.

#include "platform/db/DB.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NPackedRow {

// How a column's values may be packed.
enum class TPackKind : uint8_t {
    Text,   // always as text
    Number, // as a scaled integer when the text is a plain decimal number
};

// Numbers for the numeric field types (integers, Booleans, floats, currency, BCD).
TPackKind PackKindOf(TFieldType DataType);

// A value on its way into a row. A view: it points into what it was made from.
struct TValueIn {
    enum TState : uint8_t { Null, Empty, Text, Packed };
    TState State = Null;
    // The text (Text) or another row's packed slot (Packed).
    std::string_view Bytes;

    static TValueIn Of(const TFieldData& Data);
    static TValueIn OfText(std::string_view Text) {
        return {Text.empty() ? Empty : TState::Text, Text};
    }
};

// A plain decimal number: the digits without point as Mantissa, Scale
// digits after the point. Reads back as the text it came from.
struct TDecimal {
    int64_t Mantissa = 0;
    int Scale = 0;
};

// The number a text is exactly: an optional '-', digits without a leading
// zero (a lone "0" before the point is one), an optional point followed by at
// least one digit, 18 digits at most, no negative zero.
bool ParseDecimal(std::string_view Text, TDecimal& Value);
// The text of Value, in Buffer (kDecimalTextSize characters).
constexpr size_t kDecimalTextSize = 24;
std::string_view DecimalText(const TDecimal& Value, char* Buffer);

} // namespace NPackedRow

// One row's values, packed. Columns past those it was packed with read as null.
// Copies are deep; a moved-from row is all null.
class TNPackedRow {
public:
    TNPackedRow() = default;
    TNPackedRow(const TNPackedRow& Other);
    TNPackedRow& operator=(const TNPackedRow& Other);
    TNPackedRow(TNPackedRow&&) noexcept = default;
    TNPackedRow& operator=(TNPackedRow&&) noexcept = default;

    // Values[i] is the value of column i, packed as Kinds[i] allows.
    static TNPackedRow Pack(const std::vector<NPackedRow::TValueIn>& Values,
                            const std::vector<NPackedRow::TPackKind>& Kinds);
    static TNPackedRow Pack(const std::vector<TFieldData>& Values,
                            const std::vector<NPackedRow::TPackKind>& Kinds);

    // This row with one column's value replaced (Column below ColumnCount()).
    TNPackedRow With(int Column, const TFieldData& Value, NPackedRow::TPackKind Kind) const;
    // Replaces one column's value (Column below ColumnCount()): in place when
    // the value takes the room the old one took (null and empty take none),
    // else as With does.
    void Set(int Column, const TFieldData& Value, NPackedRow::TPackKind Kind);

    int ColumnCount() const { return FBlock ? static_cast<int>(Header().Columns) : 0; }
    TFieldData Get(int Column) const;
    bool IsNull(int Column) const {
        return Column < 0 || Column >= ColumnCount() || !Bit(NotNullBits(), Column);
    }
    bool IsNullOrEmpty(int Column) const {
        return Column < 0 || Column >= ColumnCount() || !Bit(PresentBits(), Column);
    }
    // Whether the column holds Value (null, empty or the same text).
    bool Equals(int Column, const TFieldData& Value) const;
    // The value of a column as a number, when it is packed as one.
    bool GetDecimal(int Column, NPackedRow::TDecimal& Value) const;
    // All columns, in order.
    std::vector<TFieldData> Unpack() const;
    // Every column as a value to pack into another row (views into this one).
    void AppendValues(std::vector<NPackedRow::TValueIn>& Out) const;
    // Calls Visit(Column, Text) for each non-null value in column order; the
    // text is valid during the call.
    template <class F> void ForEachValue(F&& Visit) const;
    // Calls Visit(Column, Value) for each non-null value in column order, the
    // value as AppendValues gives it (a view into this row).
    template <class F> void ForEachPacked(F&& Visit) const;
    // The bytes the row's block takes.
    size_t Bytes() const;

private:
    // Calls OnSlot(Column, Slot), which returns where the next slot starts,
    // for each present value and OnEmpty(Column) for each empty one, in column order.
    template <class FSlot, class FEmpty> void ForEachSlot(FSlot&& OnSlot, FEmpty&& OnEmpty) const;
    bool SetInPlace(int Column, const NPackedRow::TValueIn& In, NPackedRow::TPackKind Kind);

    // The block: the header; a bitmap of the non-null columns and one of the
    // present ones (non-null, non-empty), a word per 64 columns; per word the
    // count of present values before it; the offset of each present value's
    // slot (2 bytes, or 4 in a block past 64 KB); the slots. A slot is a tag
    // byte (kind and a number's scale) and a mantissa of 1, 2, 4 or 8 bytes,
    // or the tag, a varint length and the text.
    struct THeader {
        uint32_t Size;       // bytes of the block
        uint32_t Columns;    // columns packed
        uint32_t Present;    // values that take room
        uint32_t WideOffsets; // offsets of 4 bytes rather than 2
    };

    const THeader& Header() const { return *reinterpret_cast<const THeader*>(FBlock.get()); }
    size_t Words() const { return (Header().Columns + 63) / 64; }
    const uint64_t* NotNullBits() const { return FBlock.get() + sizeof(THeader) / 8; }
    const uint64_t* PresentBits() const { return NotNullBits() + Words(); }
    const uint8_t* Bytes0() const { return reinterpret_cast<const uint8_t*>(FBlock.get()); }
    // The packed slot of the value that is K-th among the present ones.
    const uint8_t* Slot(uint32_t K) const {
        const uint8_t* Offsets = Bytes0() + sizeof(THeader) + Words() * 20;
        if (Header().WideOffsets) {
            uint32_t Offset;
            std::memcpy(&Offset, Offsets + 4 * K, 4);
            return Bytes0() + Offset;
        }
        uint16_t Offset;
        std::memcpy(&Offset, Offsets + 2 * K, 2);
        return Bytes0() + Offset;
    }
    // Position of a present column among the present ones.
    uint32_t Rank(int Column) const {
        const uint64_t* Bits = PresentBits();
        const size_t W = static_cast<size_t>(Column / 64);
        uint32_t Before;
        std::memcpy(&Before, reinterpret_cast<const uint8_t*>(Bits + Words()) + 4 * W, 4);
        const uint64_t Below = (uint64_t(1) << (Column % 64)) - 1;
        return Before + static_cast<uint32_t>(std::popcount(Bits[W] & Below));
    }
    bool Bit(const uint64_t* Bits, int Column) const {
        return (Bits[Column / 64] >> (Column % 64)) & 1;
    }

    // uint64_t for the bitmaps' alignment.
    std::unique_ptr<uint64_t[]> FBlock;
};

namespace NPackedRow {
// The slot's value as text; Buffer (kDecimalTextSize characters) holds a number's text.
std::string_view SlotText(const uint8_t* Slot, char* Buffer);
// SlotText, and where the next slot starts.
const uint8_t* ReadSlot(const uint8_t* Slot, char* Buffer, std::string_view& Text);
size_t SlotSize(const uint8_t* Slot);
} // namespace NPackedRow

template <class FSlot, class FEmpty>
void TNPackedRow::ForEachSlot(FSlot&& OnSlot, FEmpty&& OnEmpty) const {
    if (!FBlock)
        return;
    const int Count = static_cast<int>(Header().Columns);
    const uint64_t* NotNull = NotNullBits();
    const uint64_t* Present = PresentBits();
    // Slots lie one after the other in column order.
    const uint8_t* Next = Header().Present != 0 ? Slot(0) : nullptr;
    for (int W = 0; W * 64 < Count; ++W) {
        uint64_t Bits = NotNull[W];
        while (Bits != 0) {
            const int B = __builtin_ctzll(Bits);
            Bits &= Bits - 1;
            const int Column = W * 64 + B;
            if ((Present[W] >> B) & 1)
                Next = OnSlot(Column, Next);
            else
                OnEmpty(Column);
        }
    }
}

template <class F> void TNPackedRow::ForEachValue(F&& Visit) const {
    char Buffer[NPackedRow::kDecimalTextSize];
    ForEachSlot(
        [&](int Column, const uint8_t* Slot) {
            std::string_view Text;
            const uint8_t* Next = NPackedRow::ReadSlot(Slot, Buffer, Text);
            Visit(Column, Text);
            return Next;
        },
        [&](int Column) { Visit(Column, std::string_view()); });
}

template <class F> void TNPackedRow::ForEachPacked(F&& Visit) const {
    ForEachSlot(
        [&](int Column, const uint8_t* Slot) {
            const size_t Size = NPackedRow::SlotSize(Slot);
            Visit(Column, NPackedRow::TValueIn{NPackedRow::TValueIn::Packed,
                                               {reinterpret_cast<const char*>(Slot), Size}});
            return Slot + Size;
        },
        [&](int Column) { Visit(Column, NPackedRow::TValueIn{NPackedRow::TValueIn::Empty, {}}); });
}
