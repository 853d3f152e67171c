#include "platform/db/NPackedRow.h"

#include <bit>
#include <cstring>

namespace NPackedRow {

namespace {

// A slot starts with a tag: the kind in the high bits, a number's scale in the low five.
constexpr uint8_t kTextTag = 0;
constexpr int kKindShift = 5;
constexpr uint8_t kScaleMask = 0x1F;
constexpr int kMaxDigits = 18;

// Bytes of a number's mantissa by its kind (1..4): 1, 2, 4, 8.
constexpr size_t MantissaBytes(uint8_t Kind) {
    return size_t(1) << (Kind - 1);
}

uint8_t NumberKind(int64_t Mantissa) {
    if (Mantissa >= INT8_MIN && Mantissa <= INT8_MAX)
        return 1;
    if (Mantissa >= INT16_MIN && Mantissa <= INT16_MAX)
        return 2;
    if (Mantissa >= INT32_MIN && Mantissa <= INT32_MAX)
        return 3;
    return 4;
}

size_t VarintSize(uint64_t V) {
    size_t N = 1;
    while (V >= 0x80) {
        V >>= 7;
        ++N;
    }
    return N;
}

uint8_t* PutVarint(uint8_t* Out, uint64_t V) {
    while (V >= 0x80) {
        *Out++ = static_cast<uint8_t>(V | 0x80);
        V >>= 7;
    }
    *Out++ = static_cast<uint8_t>(V);
    return Out;
}

const uint8_t* GetVarint(const uint8_t* In, uint64_t& V) {
    V = 0;
    for (int Shift = 0;; Shift += 7) {
        const uint8_t B = *In++;
        V |= uint64_t(B & 0x7F) << Shift;
        if ((B & 0x80) == 0)
            return In;
    }
}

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

// What one value becomes: a slot of Size bytes, as a number or as text.
struct TPlanned {
    TValueIn::TState State;
    bool IsNumber;
    TDecimal Number;
    std::string_view Bytes;
    size_t Size;
};

TPlanned Plan(const TValueIn& In, TPackKind Kind) {
    TPlanned P{In.State, false, {}, In.Bytes, 0};
    if (In.State == TValueIn::Packed) {
        P.Size = In.Bytes.size();
    } else if (In.State == TValueIn::Text) {
        if (Kind == TPackKind::Number && ParseDecimal(In.Bytes, P.Number)) {
            P.IsNumber = true;
            P.Size = 1 + MantissaBytes(NumberKind(P.Number.Mantissa));
        } else {
            P.Size = 1 + VarintSize(In.Bytes.size()) + In.Bytes.size();
        }
    }
    return P;
}

uint8_t* PutSlot(uint8_t* Out, const TPlanned& P) {
    if (P.State == TValueIn::Packed) {
        std::memcpy(Out, P.Bytes.data(), P.Bytes.size());
        return Out + P.Bytes.size();
    }
    if (P.IsNumber) {
        const uint8_t Kind = NumberKind(P.Number.Mantissa);
        *Out++ = static_cast<uint8_t>((Kind << kKindShift) | P.Number.Scale);
        const int64_t M = P.Number.Mantissa;
        switch (Kind) {
        case 1: {
            const int8_t V = static_cast<int8_t>(M);
            std::memcpy(Out, &V, 1);
            break;
        }
        case 2: {
            const int16_t V = static_cast<int16_t>(M);
            std::memcpy(Out, &V, 2);
            break;
        }
        case 3: {
            const int32_t V = static_cast<int32_t>(M);
            std::memcpy(Out, &V, 4);
            break;
        }
        default:
            std::memcpy(Out, &M, 8);
        }
        return Out + MantissaBytes(Kind);
    }
    *Out++ = kTextTag;
    Out = PutVarint(Out, P.Bytes.size());
    if (!P.Bytes.empty())
        std::memcpy(Out, P.Bytes.data(), P.Bytes.size());
    return Out + P.Bytes.size();
}

} // namespace

TPackKind PackKindOf(TFieldType DataType) {
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TPackKind::Number;
    default:
        return TPackKind::Text;
    }
}

TValueIn TValueIn::Of(const TFieldData& Data) {
    if (Data.Null)
        return {};
    return OfText(Data.Text);
}

bool ParseDecimal(std::string_view Text, TDecimal& Value) {
    size_t I = 0;
    const bool Negative = !Text.empty() && Text[0] == '-';
    if (Negative)
        ++I;
    const size_t IntStart = I;
    while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
        ++I;
    const size_t IntDigits = I - IntStart;
    if (IntDigits == 0 || (IntDigits > 1 && Text[IntStart] == '0'))
        return false;
    size_t FracDigits = 0;
    if (I < Text.size()) {
        if (Text[I] != '.')
            return false;
        const size_t FracStart = ++I;
        while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9')
            ++I;
        FracDigits = I - FracStart;
        if (FracDigits == 0 || I != Text.size())
            return false;
    }
    if (IntDigits + FracDigits > kMaxDigits)
        return false;
    int64_t M = 0;
    for (size_t J = IntStart; J < Text.size(); ++J)
        if (Text[J] != '.')
            M = M * 10 + (Text[J] - '0');
    if (Negative && M == 0)
        return false;
    Value.Mantissa = Negative ? -M : M;
    Value.Scale = static_cast<int>(FracDigits);
    return true;
}

std::string_view DecimalText(const TDecimal& Value, char* Buffer) {
    char Digits[20];
    int N = 0;
    uint64_t M = Value.Mantissa < 0 ? uint64_t(0) - uint64_t(Value.Mantissa) : uint64_t(Value.Mantissa);
    do {
        Digits[N++] = static_cast<char>('0' + M % 10);
        M /= 10;
    } while (M != 0);
    while (N <= Value.Scale)
        Digits[N++] = '0';
    char* Out = Buffer;
    if (Value.Mantissa < 0)
        *Out++ = '-';
    for (int I = N - 1; I >= 0; --I) {
        *Out++ = Digits[I];
        if (I == Value.Scale && I != 0)
            *Out++ = '.';
    }
    return {Buffer, static_cast<size_t>(Out - Buffer)};
}

size_t SlotSize(const uint8_t* Slot) {
    const uint8_t Kind = Slot[0] >> kKindShift;
    if (Kind != 0)
        return 1 + MantissaBytes(Kind);
    uint64_t Length = 0;
    const uint8_t* Text = GetVarint(Slot + 1, Length);
    return static_cast<size_t>(Text - Slot) + Length;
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
    thread_local std::vector<TPlanned> Planned;
    Planned.clear();
    size_t Data = 0;
    for (size_t C = 0; C < Columns; ++C) {
        Planned.push_back(Plan(Values[C], C < Kinds.size() ? Kinds[C] : TPackKind::Text));
        Data += Planned.back().Size;
    }
    uint32_t Present = 0;
    for (const TPlanned& P : Planned)
        Present += P.Size != 0;
    const size_t Words = (Columns + 63) / 64;
    // The header, the two bitmaps, and per word of the bitmaps the present values before it.
    const size_t Fixed = sizeof(THeader) + 2 * Words * 8 + Words * 4;
    // Offsets of two bytes while every slot starts within 64 KB.
    const bool Wide = Fixed + Present * 2 + Data > 0xFFFF;
    const size_t OffsetBytes = Present * (Wide ? 4 : 2);
    const size_t Size = Fixed + OffsetBytes + Data;
    Row.FBlock.reset(new uint64_t[(Size + 7) / 8]());
    uint8_t* Base = reinterpret_cast<uint8_t*>(Row.FBlock.get());
    THeader Header{static_cast<uint32_t>(Size), static_cast<uint32_t>(Columns), Present, Wide ? 1u : 0u};
    std::memcpy(Base, &Header, sizeof Header);
    uint64_t* NotNull = Row.FBlock.get() + sizeof(THeader) / 8;
    uint64_t* PresentBits = NotNull + Words;
    uint8_t* Before = reinterpret_cast<uint8_t*>(PresentBits + Words);
    uint8_t* Offsets = Base + Fixed;
    uint8_t* Out = Offsets + OffsetBytes;
    uint32_t K = 0;
    for (size_t C = 0; C < Columns; ++C) {
        const TPlanned& P = Planned[C];
        if (P.State == TValueIn::Null)
            continue;
        NotNull[C / 64] |= uint64_t(1) << (C % 64);
        if (P.Size == 0)
            continue;
        PresentBits[C / 64] |= uint64_t(1) << (C % 64);
        const uint32_t Offset = static_cast<uint32_t>(Out - Base);
        if (Wide) {
            std::memcpy(Offsets + 4 * K, &Offset, 4);
        } else {
            const uint16_t Short = static_cast<uint16_t>(Offset);
            std::memcpy(Offsets + 2 * K, &Short, 2);
        }
        ++K;
        Out = PutSlot(Out, P);
    }
    uint32_t Running = 0;
    for (size_t W = 0; W < Words; ++W) {
        std::memcpy(Before + 4 * W, &Running, 4);
        Running += static_cast<uint32_t>(std::popcount(PresentBits[W]));
    }
    return Row;
}

TNPackedRow TNPackedRow::Pack(const std::vector<TFieldData>& Values, const std::vector<TPackKind>& Kinds) {
    thread_local std::vector<TValueIn> In;
    In.clear();
    for (const TFieldData& V : Values)
        In.push_back(TValueIn::Of(V));
    // Pack's own scratch is another vector: In stays valid while it runs.
    return Pack(In, Kinds);
}

int TNPackedRow::ColumnCount() const {
    return FBlock ? static_cast<int>(Header().Columns) : 0;
}

size_t TNPackedRow::Bytes() const {
    return FBlock ? Header().Size : 0;
}

uint32_t TNPackedRow::Rank(int Column) const {
    const uint64_t* Bits = PresentBits();
    const size_t W = static_cast<size_t>(Column / 64);
    uint32_t K;
    std::memcpy(&K, reinterpret_cast<const uint8_t*>(Bits + Words()) + 4 * W, 4);
    const uint64_t Below = (uint64_t(1) << (Column % 64)) - 1;
    return K + static_cast<uint32_t>(std::popcount(Bits[W] & Below));
}

const uint8_t* TNPackedRow::Slot(uint32_t K) const {
    const uint8_t* Offsets = Bytes0() + sizeof(THeader) + 2 * Words() * 8 + Words() * 4;
    if (Header().WideOffsets) {
        uint32_t Offset;
        std::memcpy(&Offset, Offsets + 4 * K, 4);
        return Bytes0() + Offset;
    }
    uint16_t Offset;
    std::memcpy(&Offset, Offsets + 2 * K, 2);
    return Bytes0() + Offset;
}

bool TNPackedRow::IsNull(int Column) const {
    return Column < 0 || Column >= ColumnCount() || !Bit(NotNullBits(), Column);
}

bool TNPackedRow::IsNullOrEmpty(int Column) const {
    return Column < 0 || Column >= ColumnCount() || !Bit(PresentBits(), Column);
}

TFieldData TNPackedRow::Get(int Column) const {
    if (IsNull(Column))
        return {};
    if (!Bit(PresentBits(), Column))
        return {std::string(), false};
    char Buffer[24];
    return {std::string(SlotText(Slot(Rank(Column)), Buffer)), false};
}

bool TNPackedRow::Equals(int Column, const TFieldData& Value) const {
    if (IsNull(Column))
        return Value.Null;
    if (Value.Null)
        return false;
    if (!Bit(PresentBits(), Column))
        return Value.Text.empty();
    char Buffer[24];
    return SlotText(Slot(Rank(Column)), Buffer) == Value.Text;
}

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

void TNPackedRow::AppendValues(std::vector<TValueIn>& Out) const {
    const int Count = ColumnCount();
    uint32_t K = 0;
    for (int C = 0; C < Count; ++C) {
        if (!Bit(NotNullBits(), C)) {
            Out.push_back({});
        } else if (!Bit(PresentBits(), C)) {
            Out.push_back({TValueIn::Empty, {}});
        } else {
            const uint8_t* S = Slot(K++);
            Out.push_back({TValueIn::Packed,
                           {reinterpret_cast<const char*>(S), SlotSize(S)}});
        }
    }
}
