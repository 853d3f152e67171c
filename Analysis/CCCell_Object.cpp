/*
 * Implements sheet cells, their compact identifiers and the cell list with its lookup indexes. A
 * cell tells its owning list before and after its identifier changes, and once when its dimensions
 * change, so that the list can keep its indexes in step. The identifier index and the dimension
 * index are built on first lookup, extended as cells are appended and dropped when an update in
 * place cannot keep them right. Dimension lookups use hashes to narrow the candidates and then
 * compare the real names and values. The const lookups share mutable scratch room, so they do
 * change the list's internal state.
 */
#include "Analysis/CCCell_Object.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Guid.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace CCCell_Object {

// The letter Z and 32 uppercase hex digits (8 + 4 + 4 + 16), 33 characters in all: the kind of
// characters TCCCellID can hold packed.
std::string NewCC_GUID() {
    static constexpr char Digits[] = "0123456789ABCDEF";
    const TGUID G = CreateGUID();
    std::string Result;
    Result.reserve(33);
    Result += 'Z';
    // Writes the highest digit first with leading zeros: 0x1F with Count 4 shifts by 12, 8, 4 and
    // 0 and gives 001F.
    auto Hex = [&Result](uint64_t Value, int Count) {
        for (int Shift = (Count - 1) * 4; Shift >= 0; Shift -= 4)
            Result += Digits[(Value >> Shift) & 0xF];
    };
    Hex(G.D1, 8);
    Hex(G.D2, 4);
    Hex(G.D3, 4);
    for (const uint8_t B : G.D4)
        Hex(B, 2);
    return Result;
}

} // namespace CCCell_Object

// ---- TCCCellID ---------------------------------------------------------------

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Every cell read comes through here: a table rather than comparisons.
struct THexValues {
    // Lowercase a to f count as no digit: View writes uppercase, so packing them would change the
    // text.
    constexpr THexValues() {
        for (int C = 0; C < 256; ++C)
            Of[C] = C >= '0' && C <= '9' ? static_cast<int8_t>(C - '0')
                    : C >= 'A' && C <= 'F' ? static_cast<int8_t>(C - 'A' + 10)
                                           : int8_t(-1);
    }
    int8_t Of[256] = {};
};
constexpr THexValues kHexValues;

// The cast keeps bytes above 127 from becoming negative indexes where char is signed.
int HexValue(char C) {
    return kHexValues.Of[static_cast<unsigned char>(C)];
}

} // namespace

// Two storage forms share FBytes. A nonzero FLead means packed: the leading letter plus two hex
// digits per byte. A zero FLead means FBytes holds a pointer to an owned heap string, or null for
// empty text.
TCCCellID::TCCCellID(std::string_view Text) {
    if (Text.empty())
        return;
    if (Text.size() == kPackedLength && Text[0] >= 'A' && Text[0] <= 'Z') {
        unsigned char Bytes[sizeof FBytes];
        bool Packed = true;
        int Bad = 0;
        for (std::size_t I = 0; I < sizeof Bytes; ++I) {
            const int High = HexValue(Text[1 + 2 * I]);
            const int Low = HexValue(Text[2 + 2 * I]);
            // A value of -1 sets the sign bit, and OR never clears it, so one test after the loop
            // finds a bad digit anywhere.
            Bad |= High | Low;
            // The digits A and 7 give 10 * 16 + 7 = 0xA7. The masks keep a -1 out of the shift.
            Bytes[I] = static_cast<unsigned char>(((High & 0xF) << 4) | (Low & 0xF));
        }
        Packed = Bad >= 0;
        // The members are written only once all digits have proved good; otherwise FLead is still
        // zero, as the heap form below needs.
        if (Packed) {
            FLead = Text[0];
            std::memcpy(FBytes, Bytes, sizeof FBytes);
            return;
        }
    }
    const std::string* Heap = new std::string(Text);
    // The pointer itself is copied in bytewise, because FBytes is a plain byte array with no
    // promise of pointer alignment.
    std::memcpy(FBytes, &Heap, sizeof Heap);
}

// Heap text is duplicated so that each identifier owns its own string; copying the pointer would
// have it deleted twice.
TCCCellID::TCCCellID(const TCCCellID& Other) {
    if (const std::string* Text = Other.HeapText()) {
        const std::string* Heap = new std::string(*Text);
        std::memcpy(FBytes, &Heap, sizeof Heap);
        return;
    }
    FLead = Other.FLead;
    std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
}

// Works for both forms, as the bytes move whatever they mean. The source is reset to empty, so its
// destructor does not delete the string taken from it.
TCCCellID::TCCCellID(TCCCellID&& Other) noexcept : FLead(Other.FLead) {
    std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
    Other.FLead = 0;
    std::memset(Other.FBytes, 0, sizeof Other.FBytes);
}

TCCCellID& TCCCellID::operator=(const TCCCellID& Other) {
    // The copy is made in full before this identifier gives up its text, so a failed allocation
    // leaves it as it was.
    if (this != &Other)
        *this = TCCCellID(Other);
    return *this;
}

TCCCellID& TCCCellID::operator=(TCCCellID&& Other) noexcept {
    if (this != &Other) {
        // The old heap string goes first, as the copy below overwrites the only pointer to it. The
        // self check above keeps an identifier from freeing the text it is about to take.
        Free();
        FLead = Other.FLead;
        std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
        Other.FLead = 0;
        std::memset(Other.FBytes, 0, sizeof Other.FBytes);
    }
    return *this;
}

TCCCellID::~TCCCellID() {
    Free();
}

// For packed and empty identifiers HeapText is null and the delete does nothing. Zeroing
// afterwards leaves a valid empty identifier instead of a stale pointer.
void TCCCellID::Free() noexcept {
    delete HeapText();
    FLead = 0;
    std::memset(FBytes, 0, sizeof FBytes);
}

// Null stands for both packed and empty, so a caller that must tell them apart looks at FLead as
// well.
const std::string* TCCCellID::HeapText() const {
    if (FLead)
        return nullptr;
    const std::string* Heap = nullptr;
    std::memcpy(&Heap, FBytes, sizeof Heap);
    return Heap;
}

// The view points into Buffer when packed and into the heap string otherwise: it holds only while
// Buffer lives and the identifier is unchanged.
std::string_view TCCCellID::View(char (&Buffer)[kPackedLength]) const {
    if (!FLead) {
        const std::string* Heap = HeapText();
        return Heap ? std::string_view(*Heap) : std::string_view();
    }
    Buffer[0] = FLead;
    for (std::size_t I = 0; I < sizeof FBytes; ++I) {
        Buffer[1 + 2 * I] = kHexDigits[FBytes[I] >> 4];
        Buffer[2 + 2 * I] = kHexDigits[FBytes[I] & 0xF];
    }
    return std::string_view(Buffer, kPackedLength);
}

std::string TCCCellID::Text() const {
    char Buffer[kPackedLength];
    return std::string(View(Buffer));
}

// The constructor packs whatever it can, so equal texts take the same form and differing FLead
// values mean differing texts. The last comparison treats a null pointer as empty text.
bool operator==(const TCCCellID& A, const TCCCellID& B) {
    if (A.FLead != B.FLead)
        return false;
    if (A.FLead)
        return std::memcmp(A.FBytes, B.FBytes, sizeof A.FBytes) == 0;
    const std::string* X = A.HeapText();
    const std::string* Y = B.HeapText();
    return (X ? std::string_view(*X) : std::string_view()) == (Y ? std::string_view(*Y) : std::string_view());
}

namespace {

// Dimensions with an empty value do not count. A filled total dimension alone gives ctTotal, none
// of either sort gives ctStandart, and filled ones of both sorts raise.
TCellType KindOf(const TCCDimensions& Dimensions) {
    bool Extra = false;
    bool Total = false;
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        if (D->Value().empty())
            continue;
        Extra = Extra || D->IsExtraSectionDimension();
        Total = Total || D->IsTotalDimension();
    }
    if (Extra && Total)
        throw EAssertionFailed("Ячейка не может содержать измерения \"Блок констант\" и \"Итог\" одновременно!",
                               "Analysis\\CCCell_Object", __LINE__);
    return Extra ? ctExtraSection : (Total ? ctTotal : ctStandart);
}

// Spreads the input bits over the whole word. Each step can be undone, so distinct inputs keep
// distinct results; zero stays zero.
uint64_t Mix(uint64_t X) {
    X ^= X >> 33;
    X *= 0xFF51AFD7ED558CCDull;
    X ^= X >> 33;
    X *= 0xC4CEB9FE1A85EC53ull;
    X ^= X >> 33;
    return X;
}

// The distinct hashes of the name/value pairs of a set, sorted, into Pairs.
void PairsOf(const TCCDimensions& Dimensions, std::vector<uint64_t>& Pairs) {
    Pairs.clear();
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        // The name's hash is mixed before the value's is added, so swapping name and value does
        // not give the same sum.
        Pairs.push_back(Mix(Mix(D->SharedName().Hash()) + D->SharedValue().Hash()));
    }
    // Sorting and removing repeats makes the list independent of the order and repetition of
    // dimensions: pairs b, a, a and pairs a, b give the same list, and so the same set key.
    std::sort(Pairs.begin(), Pairs.end());
    Pairs.erase(std::unique(Pairs.begin(), Pairs.end()), Pairs.end());
}

// The fold depends on order, so Pairs must come sorted and distinct from PairsOf. An empty list
// gives the starting constant, so cells without dimensions share one bucket.
uint64_t SetKeyOf(const std::vector<uint64_t>& Pairs) {
    uint64_t Key = 0x9E3779B97F4A7C15ull;
    for (const uint64_t Pair : Pairs)
        Key = Mix(Key + Pair);
    return Key;
}

// A shared text's identity as a fixed-size component of a key.
void AppendIdentity(std::string& Key, const TCCSharedText& Text) {
    const void* Identity = Text.Identity();
    Key.append(reinterpret_cast<const char*>(&Identity), sizeof Identity);
}

// The full keys of the row part and of the column part of a cell's
// dimensions (the sets RowDims and ColDims would copy): the identities of
// the names and values, fixed in size, so that no two sets share one while
// the cells live. Keeps its working room from one cell to the next.
class TPartKeys {
public:
    // The key of Cell's column part (Columns) or row part.
    const std::string& Of(const TCCCell& Cell, bool Columns) {
        // Whatever is not dtColumn belongs to the row part. The returned reference is to FKey,
        // which the next call overwrites, so a caller must copy the key before asking for another.
        const TCCDimensions& Dimensions = Cell.Dimensions();
        FPart.clear();
        for (int32_t J = 0; J < Dimensions.Count(); ++J)
            if ((Dimensions.Get(J)->DimensionType() == dtColumn) == Columns)
                FPart.push_back(Dimensions.Get(J));
        CCDimension_Object::InKeyOrder(FPart, FOrdered, FPicks);
        FKey.clear();
        for (const TCCDimension* D : FOrdered) {
            AppendIdentity(FKey, D->SharedName());
            AppendIdentity(FKey, D->SharedValue());
        }
        return FKey;
    }

private:
    std::vector<const TCCDimension*> FPart;
    std::vector<const TCCDimension*> FOrdered;
    std::vector<int32_t> FPicks;
    std::string FKey;
};

// Keys met so far; Add tells whether a key is new.
class TSeenKeys {
public:
    bool Add(const std::string& Key) {
        if (FSeen.contains(Key))
            return false;
        // The set stores its own copy, so the caller may reuse the buffer behind Key.
        FSeen.insert(Key);
        return true;
    }
    std::size_t Size() const { return FSeen.size(); }

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const {
            return std::hash<std::string_view>{}(S);
        }
    };
    std::unordered_set<std::string, THash, std::equal_to<>> FSeen;
};

// Takes Cell off the bucket under Key, and the key off Index when the bucket empties.
template <class Index>
void Unindex(Index& Buckets, uint64_t Key, const TCCCell* Cell) {
    // Remove returns true only when it took the last cell. Erasing such a bucket keeps the rule
    // that an indexed bucket has a First, which the similar-cell lookup reads without a null
    // check.
    const auto Found = Buckets.find(Key);
    if (Found != Buckets.end() && Found->second.Remove(Cell))
        Buckets.erase(Found);
}

} // namespace

// ---- TCCCell -----------------------------------------------------------------

TCCCell::TCCCell() : FCC_GUID(CCCell_Object::NewCC_GUID()) {
    FDimensions.SetObserver(this);
}

// Leaves the identifier empty and spares making one; CreateFromXML uses it because loadFromXML
// always sets an identifier, read or new.
TCCCell::TCCCell(TNoIdentifier) {
    FDimensions.SetObserver(this);
}

std::unique_ptr<TCCCell> TCCCell::CreateFromXML(const XmlElement& XML) {
    std::unique_ptr<TCCCell> Cell(new TCCCell(TNoIdentifier{}));
    Cell->loadFromXML(XML);
    return Cell;
}

TCCCell::~TCCCell() {
    // Taken off before FDimensions is destroyed, so that its teardown cannot call back into a cell
    // that is itself going away.
    FDimensions.SetObserver(nullptr);
}

// The cached kind depends on the dimensions, so it is forgotten here and worked out again by the
// next getCellType.
void TCCCell::DimensionsChanged() {
    FKind = kUnknownKind;
    if (FOwner)
        FOwner->CellDimensionsChanged();
}

// The identifier is copied too, so a copy added to the same list makes a repeated identifier.
// FOwner is not touched: the target stays in the list it belongs to.
void TCCCell::Assign(const TPersistent* Source) {
    const auto* C = ExactOrCast<TCCCell>(Source);
    if (!C) {
        TCCListItem::Assign(Source);
        return;
    }
    FAmount = C->FAmount;
    // The target gets its own record of the seldom used texts, or none when the source has none.
    FRare = C->FRare ? std::make_unique<TRare>(*C->FRare) : nullptr;
    SetCellID(C->FCC_GUID);
    FDimensions.Assign(&C->FDimensions);
}

std::string TCCCell::Info() const {
    return CCUtils::InfoText(TCCListItem::Info(),
                             {"GUID: " + CC_GUID(), "Formula: " + Formula(), "VirginFormula: " + VirginFormula(),
                              "Amount: " + FAmount, "VirginAmount: " + VirginAmount(),
                              "Dimensions: $" + CCUtils::ObjectIdentity(&FDimensions)});
}

void TCCCell::SetCC_GUID(std::string_view Value) {
    SetCellID(TCCCellID(Value));
}

// An unchanged identifier returns early and leaves the owner's index alone. regenerateGUIDs does
// not come through here: it drops the index and sets the field itself.
void TCCCell::SetCellID(TCCCellID New) {
    if (New == FCC_GUID)
        return;
    // The owner's index reads the identifier in place: it takes the entry
    // off before the identifier changes and puts it back after.
    if (FOwner)
        FOwner->CellGUIDChanging(this);
    FCC_GUID = std::move(New);
    if (FOwner)
        FOwner->CellGUIDChanged(this);
}

// The contents move into the existing FDimensions, so that object and its observer stay the same;
// null empties it.
void TCCCell::SetDimensions(std::unique_ptr<TCCDimensions> Value) {
    if (Value)
        FDimensions.TakeOver(*Value);
    else
        FDimensions.Clear();
    DimensionsChanged();
}

void TCCCell::regenGUID() {
    SetCC_GUID(CCCell_Object::NewCC_GUID());
}

// Computed on demand and kept. When KindOf raises, FKind stays unknown, so the next call checks
// again and raises again.
TCellType TCCCell::getCellType() const {
    if (FKind == kUnknownKind)
        FKind = static_cast<int8_t>(KindOf(FDimensions));
    return static_cast<TCellType>(FKind);
}

bool TCCCell::IsExtraSectionCell() const {
    return getCellType() == ctExtraSection;
}

bool TCCCell::IsTotalCell() const {
    return getCellType() == ctTotal;
}

bool TCCCell::IsMainGroupCell() const {
    return getCellType() == ctStandart;
}

// The value of the first filled total dimension in list order, or the text -1 when there is none.
std::string TCCCell::getTotalRow() const {
    for (int32_t I = 0; I < FDimensions.Count(); ++I) {
        const TCCDimension* D = FDimensions.Get(I);
        if (D->IsTotalDimension() && !D->Value().empty())
            return D->Value();
    }
    return "-1";
}

// Compares name and value; the dimension type plays no part.
bool TCCCell::IsSimilarDimension(const TCCDimension& ADimension) const {
    for (int32_t I = 0; I < FDimensions.Count(); ++I) {
        const TCCDimension* D = FDimensions.Get(I);
        if (D->SharedName() == ADimension.SharedName() && D->SharedValue() == ADimension.SharedValue())
            return true;
    }
    return false;
}

// A subset test: a cell with A=1 and B=2 is similar to the set A=1 but not to A=1, C=3. An empty
// set is refused, since it would otherwise match every cell.
bool TCCCell::IsSimilarDimensions(const TCCDimensions& ADimensions) const {
    if (ADimensions.Count() == 0)
        return false;
    for (int32_t I = 0; I < ADimensions.Count(); ++I)
        if (!IsSimilarDimension(*ADimensions.Get(I)))
            return false;
    return true;
}

std::string TCCCell::getColumnCaptions() const {
    TStringList Entries;
    for (const TCCDimension* D : FDimensions.ColDims().SortedDimensions())
        Entries.Add(D->Name() + "=" + D->Value());
    return Entries.CommaText();
}

void TCCCell::loadFromXML(const XmlElement& XML) {
    // The name/value texts are gathered first (views into the element, a few
    // in place) and the cell changed only when all of the element has been read.
    struct TNameValue {
        std::string_view Name;
        std::string_view Value;
    };
    // The first eight entries stay on the stack. The ninth moves them all to Overflow, so at any
    // time one of the two holds the whole list, and Overflow being empty tells which.
    TNameValue InPlace[8];
    std::vector<TNameValue> Overflow;
    std::size_t ReadCount = 0;
    // A dimension named twice keeps its first value, the one lookups by name
    // find: read any other way the sheet's synchronisation copies the
    // repeat into new cells, and the sheet grows on every read and write.
    std::unordered_set<std::string_view> ReadNames;
    // Below 16 entries a scan is enough. The first call with 16 kept loads their names into the
    // set, and from then on the insertion itself is the test. It records the name as seen, so it
    // is called once for an entry, just before that entry is kept.
    const auto IsRepeat = [&](std::string_view Name) {
        const TNameValue* Sofar = Overflow.empty() ? InPlace : Overflow.data();
        if (ReadCount < 16)
            return std::any_of(Sofar, Sofar + ReadCount, [&](const TNameValue& R) { return R.Name == Name; });
        if (ReadNames.empty())
            for (std::size_t I = 0; I < ReadCount; ++I)
                ReadNames.insert(Sofar[I].Name);
        return !ReadNames.insert(Name).second;
    };
    const XmlNode First = XML.FirstChild();
    // An empty container has no children either and so reads as the older form: its lone DIM
    // carries no value and is passed over below, which gives no dimensions, as it should.
    if (First) {
        // The container's children, or (older form) CELL's own children.
        const bool Contained = First.HasChildNodes();
        const XmlElement Parent = Contained ? First.AsElement() : XML;
        // The order matters: the first four are value attributes by preference, the last two the
        // spellings of the name. The bounds and indexes of 4 and 5 below depend on it.
        static constexpr std::string_view Names[] = {
            "VAL", "DIMENSIONVALUE", "TEXT", "DIMENSION_TEXT", "NAME", "SHEETDIMENSION_NAME"};
        std::string_view Values[std::size(Names)];
        for (XmlNode Node = Contained ? First.FirstChild() : First; Node; Node = Node.NextSibling()) {
            const XmlElement E = CCUtils::ChildAsElement(Node, Parent);
            if (!E.NodeNameIs("DIM") && !E.NodeNameIs("CELLDIMENSION"))
                continue;
            E.GetAttributeViews(Names, Values);
            // The first value that is not empty wins. An entry with none is dropped, which matches
            // saveToXML, where dimensions without a value are not written.
            const auto Chosen =
                std::find_if(Values, Values + 4, [](std::string_view V) { return !V.empty(); });
            if (Chosen == Values + 4)
                continue;
            const TNameValue Read{Values[4].empty() ? Values[5] : Values[4], *Chosen};
            if (IsRepeat(Read.Name))
                continue;
            if (ReadCount < std::size(InPlace)) {
                InPlace[ReadCount] = Read;
            } else {
                // ReadCount is 8 the first time this is reached, so the whole stack array is
                // carried over before the ninth entry is added.
                if (Overflow.empty())
                    Overflow.assign(InPlace, InPlace + ReadCount);
                Overflow.push_back(Read);
            }
            ++ReadCount;
        }
    }

    static constexpr std::string_view Names[] = {"AMOUNT", "CALC", "CC_GUID", "FORMULA"};
    std::string_view Values[std::size(Names)];
    XML.GetAttributeViews(Names, Values);
    // A missing or empty identifier is replaced by a new one. The temporary string behind the view
    // lives to the end of this statement, by which time TCCCellID has its own copy.
    TCCCellID GUID(Values[2].empty() ? std::string_view(CCCell_Object::NewCC_GUID()) : Values[2]);
    const TNameValue* Read = Overflow.empty() ? InPlace : Overflow.data();
    FAmount = Values[0];
    SetCalculatedValue(Values[1]);
    SetCellID(std::move(GUID));
    SetFormula(Values[3]);
    // Old dimensions go first, so loading into a used cell replaces them instead of adding to
    // them.
    FDimensions.Clear();
    FDimensions.Reserve(static_cast<int32_t>(ReadCount));
    for (std::size_t I = 0; I < ReadCount; ++I) {
        auto D = std::make_unique<TCCDimension>(TCCSharedText(Read[I].Name));
        D->SetValue(TCCSharedText(Read[I].Value));
        FDimensions.Add(std::move(D));
    }
}

// Returns a reference, so a cell without the extra record needs a lasting empty string to refer
// to.
const std::string& TCCCell::Text(std::string TRare::*Field) const {
    static const std::string None;
    return FRare ? (*FRare).*Field : None;
}

void TCCCell::SetText(std::string TRare::*Field, std::string_view Value) {
    // The record is created by the first text that is not empty, so cells that never have one pay
    // just for a null pointer. Once made, it stays even when its texts are emptied.
    if (!FRare) {
        if (Value.empty())
            return;
        FRare = std::make_unique<TRare>();
    }
    ((*FRare).*Field).assign(Value);
}

void TCCCell::saveToXML(const XmlElement& XML) const {
    // Backs the view passed for CC_GUID, so it must outlive the SetAttributes call.
    char GUID[TCCCellID::kPackedLength];
    XML.SetAttributes({{"AMOUNT", FAmount},
                       {"CALC", CalculatedValue()},
                       {"CC_GUID", FCC_GUID.View(GUID)},
                       {"FORMULA", Formula()}});
    const XmlElement Container = XML.AppendElement("DIM");
    for (int32_t I = 0; I < FDimensions.Count(); ++I) {
        const TCCDimension* D = FDimensions.Get(I);
        if (D->Value().empty())
            continue;
        // The attribute name follows the kind of dimension, but loadFromXML accepts either, so a
        // value comes back whichever was written.
        const bool AsText =
            D->DimensionType() == dtColumn || D->IsExtraSectionDimension() || D->IsTotalDimension();
        Container.AppendElement("DIM").SetAttributes(
            {{"NAME", D->Name()}, {AsText ? "TEXT" : "VAL", D->Value()}});
    }
}

// ---- TCCCells ----------------------------------------------------------------

TCCCells::TCCCells() : TCCList(&CCListItemClass<TCCCell>) {}

TCCCells::~TCCCells() {
    // The index reaches identifiers through the cell pointers, so it is emptied while the cells
    // still exist.
    DropGUIDIndex();
    EraseEntries();
}

void TCCCells::CheckItem(const TCCListItem* Item) const {
    CheckItemOf<TCCCell>(Item, "A cell list holds cells only");
}

// The new cell is the last one, so adding it alone keeps the indexes in list order. An index that
// is not valid is left for its next full build.
void TCCCells::Appended(int32_t Index) {
    Get(Index)->FOwner = this;
    if (FGUIDIndexValid)
        IndexGUID(Index);
    if (FDimensionIndexValid)
        IndexDimensions(Index);
}

// Hashes the identifier's text, so that a cell and a plain string with the same text land in the
// same place and findByGUID needs no cell to search with.
std::size_t TCCCells::TGUIDHash::operator()(const TCCCell* Cell) const {
    char Buffer[TCCCellID::kPackedLength];
    return (*this)(Cell->CellID().View(Buffer));
}

bool TCCCells::TGUIDEqual::operator()(std::string_view A, const TCCCell* B) const {
    char Buffer[TCCCellID::kPackedLength];
    return A == B->CellID().View(Buffer);
}

void TCCCells::IndexGUID(int32_t Index) const {
    // A failed insert leaves the earlier cell in place, so the index holds the first holder of
    // each identifier in list order. The flag records that later holders exist which the index
    // does not know.
    if (!FGUIDIndex.insert(Get(Index)).second)
        FGUIDRepeats = true;
}

// The first cell sits in the bucket itself, so a bucket of one needs no vector storage. More keeps
// the order in which cells were added.
void TCCCells::TCellBucket::Add(TCCCell* Cell) {
    if (!First)
        First = Cell;
    else
        More.push_back(Cell);
}

// Returns true only when the bucket has become empty. Removing a from a, b, c makes b the First
// and leaves c in More, so list order survives.
bool TCCCells::TCellBucket::Remove(const TCCCell* Cell) {
    if (First == Cell) {
        if (More.empty()) {
            First = nullptr;
            return true;
        }
        First = More.front();
        More.erase(More.begin());
        return false;
    }
    const auto At = std::find(More.begin(), More.end(), Cell);
    if (At != More.end())
        More.erase(At);
    return false;
}

// A cell with three distinct pairs enters three pair buckets and one set bucket. Working from
// distinct pairs keeps it from entering the same bucket twice.
void TCCCells::IndexDimensions(int32_t Index) const {
    TCCCell* Cell = Get(Index);
    PairsOf(Cell->Dimensions(), FPairsScratch);
    for (const uint64_t Pair : FPairsScratch)
        FPairIndex[Pair].Add(Cell);
    FSetIndex[SetKeyOf(FPairsScratch)].Add(Cell);
    FMaxPairs = std::max(FMaxPairs, FPairsScratch.size());
}

void TCCCells::EnsureGUIDIndex() const {
    if (FGUIDIndexValid)
        return;
    DropGUIDIndex();
    FGUIDIndex.reserve(static_cast<std::size_t>(Count()));
    for (int32_t I = 0; I < Count(); ++I)
        IndexGUID(I);
    // Set last: if an insertion throws, the index still counts as not valid and the next call
    // starts over.
    FGUIDIndexValid = true;
}

void TCCCells::EnsureDimensionIndex() const {
    if (FDimensionIndexValid)
        return;
    // Clears what remains of an index that has gone stale, or of a build that did not finish.
    FPairIndex.clear();
    FSetIndex.clear();
    FSetIndex.reserve(static_cast<std::size_t>(Count()));
    FMaxPairs = 0;
    for (int32_t I = 0; I < Count(); ++I)
        IndexDimensions(I);
    FDimensionIndexValid = true;
}

void TCCCells::DropGUIDIndex() const {
    FGUIDIndex.clear();
    FGUIDRepeats = false;
    FGUIDIndexValid = false;
}

void TCCCells::CellGUIDChanging(const TCCCell* Cell) {
    if (!FGUIDIndexValid)
        return;
    // The search hashes the cell's identifier, so this must run while the cell still has the old
    // one.
    const auto Found = FGUIDIndex.find(const_cast<TCCCell*>(Cell));
    // With repeated identifiers the first holder of each is only known by a rebuild.
    if (FGUIDRepeats || Found == FGUIDIndex.end() || *Found != Cell) {
        DropGUIDIndex();
        return;
    }
    FGUIDIndex.erase(Found);
}

// The insertion fails when another cell already has the new identifier. Which of the two comes
// first in the list is not known here, so the index is left to a rebuild.
void TCCCells::CellGUIDChanged(TCCCell* Cell) {
    if (FGUIDIndexValid && !FGUIDIndex.insert(Cell).second)
        DropGUIDIndex();
}

void TCCCells::Clear() {
    DropGUIDIndex();
    TCCList::Clear();
    FPairIndex.clear();
    FSetIndex.clear();
    FMaxPairs = 0;
    FDimensionIndexValid = false;
}

// Both indexes are updated before the base class removes the cell, because its identifier and
// dimensions are read to find its entries.
void TCCCells::Delete(int32_t Index) {
    CheckIndex(Index);
    const TCCCell* Cell = Get(Index);
    if (FGUIDIndexValid) {
        const auto Found = FGUIDIndex.find(const_cast<TCCCell*>(Cell));
        // A later holder of a repeated identifier is not in the index, so deleting it changes
        // nothing there.
        if (Found != FGUIDIndex.end() && *Found == Cell) {
            // Another cell may have to take over as first holder, and a rebuild finds it.
            if (FGUIDRepeats)
                DropGUIDIndex();
            else
                FGUIDIndex.erase(Found);
        }
    }
    if (FDimensionIndexValid) {
        // FMaxPairs stays an upper bound, which is all the lookup needs.
        PairsOf(Cell->Dimensions(), FPairsScratch);
        // The keys are computed anew from the present dimensions, so this finds the right buckets
        // only if the dimensions are unchanged since the cell was indexed.
        for (const uint64_t Pair : FPairsScratch)
            Unindex(FPairIndex, Pair, Cell);
        Unindex(FSetIndex, SetKeyOf(FPairsScratch), Cell);
    }
    TCCList::Delete(Index);
}

void TCCCells::Delete(const TCCCell* Cell) {
    // The owner test spares a scan of the list for a cell that is not in it.
    if (!Cell || Cell->FOwner != this)
        return;
    for (int32_t I = 0; I < Count(); ++I)
        if (Get(I) == Cell) {
            Delete(I);
            return;
        }
}

// Cells are paired by identifier, not by position. Amounts are compared as numbers and formulas as
// text; dimensions are not compared.
bool TCCCells::Equals(const TCCList* List) const {
    const auto* Other = dynamic_cast<const TCCCells*>(List);
    if (!Other || Other->Count() != Count())
        return false;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        char Buffer[TCCCellID::kPackedLength];
        const TCCCell* Match = Other->findByGUID(Cell->CellID().View(Buffer));
        if (!Match || CCUtils::CompareNumberStrings(Cell->Amount(), Match->Amount()) != 0 ||
            Cell->Formula() != Match->Formula())
            return false;
    }
    return true;
}

// The first call after the index was dropped goes through the whole list; later ones are a single
// hash lookup.
TCCCell* TCCCells::findByGUID(std::string_view GUID) const {
    EnsureGUIDIndex();
    const auto Found = FGUIDIndex.find(GUID);
    return Found == FGUIDIndex.end() ? nullptr : *Found;
}

void TCCCells::regenerateGUIDs() {
    // Dropped first, since the loop sets the identifiers directly and the owner hears nothing of
    // it. Formulas keep the identifiers they name.
    DropGUIDIndex();
    for (int32_t I = 0; I < Count(); ++I)
        Get(I)->FCC_GUID = TCCCellID(CCCell_Object::NewCC_GUID());
}

// For a template, a cell whose calculated value differs from its amount gets a dash: amount 5 with
// calculated 7 is marked, while 5 with 5 stays. Otherwise the amount is simply copied over.
void TCCCells::setCalculatedValues(bool Template) {
    for (int32_t I = 0; I < Count(); ++I) {
        TCCCell* Cell = Get(I);
        if (!Template)
            Cell->SetCalculatedValue(Cell->Amount());
        else if (Cell->CalculatedValue() != Cell->Amount())
            Cell->SetCalculatedValue("-");
    }
}

// Copies the first standard cell of each distinct column or row part, in list order. For cells
// (row 1, A), (row 2, A), (row 1, B) and dtColumn, it copies the first and the third. The copies
// keep the identifiers of their sources.
std::unique_ptr<TCCCells> TCCCells::getUniqueCells(TDimensionType DimensionType) const {
    auto Result = std::make_unique<TCCCells>();
    TPartKeys Keys;
    TSeenKeys Seen;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        // The kind is tested first, so that the key of a cell that is not standard does not enter
        // Seen and hide a standard one.
        if (Cell->getCellType() != ctStandart ||
            !Seen.Add(Keys.Of(*Cell, DimensionType == dtColumn)))
            continue;
        auto Copy = std::make_unique<TCCCell>();
        Copy->Assign(Cell);
        Result->Add(std::move(Copy));
    }
    return Result;
}

// Gives the sizes getUniqueCells would have for rows and columns without copying a cell. One
// TPartKeys serves both, as each key is copied into its set before the next is made.
TCCCells::TUniqueCounts TCCCells::getUniqueCounts() const {
    TPartKeys Keys;
    TSeenKeys Rows;
    TSeenKeys Columns;
    TUniqueCounts Counts;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        if (Cell->getCellType() != ctStandart)
            continue;
        ++Counts.Standard;
        Rows.Add(Keys.Of(*Cell, false));
        Columns.Add(Keys.Of(*Cell, true));
    }
    Counts.Rows = static_cast<int32_t>(Rows.Size());
    Counts.Columns = static_cast<int32_t>(Columns.Size());
    return Counts;
}

std::unique_ptr<TCCDimensions> TCCCells::getUniqueDimensions() const {
    auto Result = std::make_unique<TCCDimensions>();
    std::unordered_set<std::string> Seen;
    for (int32_t I = 0; I < Count(); ++I) {
        const TCCCell* Cell = Get(I);
        if (Cell->getCellType() != ctStandart)
            continue;
        for (int32_t J = 0; J < Cell->Dimensions().Count(); ++J) {
            const TCCDimension* D = Cell->Dimensions().Get(J);
            // Type and value make the key, the name does not: of dimensions that differ in name
            // alone, the first met is the one returned.
            if (!Seen.insert(std::to_string(D->DimensionType()) + ":" + D->Value()).second)
                continue;
            auto Copy = std::make_unique<TCCDimension>();
            Copy->Assign(D);
            Result->Add(std::move(Copy));
        }
    }
    return Result;
}

// Lists the cells under each name_value key, as they are now; later changes do not reach the
// table. It refers to the cells by pointer, so it must not be used after they are freed.
std::unique_ptr<TIndexStringList> TCCCells::getCellsTable() const {
    auto Table = std::make_unique<TIndexStringList>(true);
    for (int32_t I = 0; I < Count(); ++I) {
        TCCCell* Cell = Get(I);
        for (int32_t J = 0; J < Cell->Dimensions().Count(); ++J) {
            const TCCDimension* D = Cell->Dimensions().Get(J);
            const std::string Key = D->Name() + "_" + D->Value();
            int Index = Table->IndexOf(Key);
            if (Index < 0) {
                auto Cells = std::make_unique<TIndexStringList>();
                Index = Table->AddObject(Key, Cells.get());
                // Let go only after AddObject has returned; if that throws, the pointer still
                // frees the list.
                Cells.release();
            }
            static_cast<TIndexStringList*>(Table->Objects(Index))->AddObject(Cell->CC_GUID(), Cell);
        }
    }
    return Table;
}

TCCCell* TCCCells::getSimilarCellByDimensions(const TCCDimensions& Dimensions, TCellType CellType) const {
    if (Dimensions.Count() == 0)
        return nullptr;
    EnsureDimensionIndex();
    // Indexing uses the same scratch list, so the query's pairs are filled in after
    // EnsureDimensionIndex, which may overwrite it.
    std::vector<uint64_t>& Pairs = FPairsScratch;
    PairsOf(Dimensions, Pairs);
    // No indexed cell has more than FMaxPairs pairs, so none can contain a larger set.
    if (Pairs.size() > FMaxPairs)
        return nullptr;
    const TCellBucket* Candidates = nullptr;
    if (Pairs.size() == FMaxPairs) {
        // No cell has more pairs, so every similar cell has exactly these.
        const auto Found = FSetIndex.find(SetKeyOf(Pairs));
        if (Found == FSetIndex.end())
            return nullptr;
        Candidates = &Found->second;
    } else {
        // A similar cell is in the bucket of every pair, so scanning the smallest is enough: with
        // buckets of 40 and 3 cells, 3 are checked. A pair without a bucket rules out a match at
        // once.
        for (const uint64_t Pair : Pairs) {
            const auto Found = FPairIndex.find(Pair);
            if (Found == FPairIndex.end())
                return nullptr;
            if (!Candidates || Found->second.Size() < Candidates->Size())
                Candidates = &Found->second;
        }
    }
    // Different pairs can share a hash, so names and values are compared here before a candidate
    // is accepted.
    auto Matches = [&](const TCCCell* Cell) {
        return Cell->IsSimilarDimensions(Dimensions) && Cell->getCellType() == CellType;
    };
    if (Matches(Candidates->First))
        return Candidates->First;
    for (TCCCell* Cell : Candidates->More)
        if (Matches(Cell))
            return Cell;
    return nullptr;
}

// Works from CellsTable alone, not from this list, and takes a match of any cell type. The
// shortest list is scanned, as a similar cell must be in the lists of all the dimensions.
TCCCell* TCCCells::getSimilarCellByDimensions(const TCCDimensions& Dimensions,
                                              const TIndexStringList& CellsTable) const {
    if (Dimensions.Count() == 0)
        return nullptr;
    const TIndexStringList* Shortest = nullptr;
    for (int32_t I = 0; I < Dimensions.Count(); ++I) {
        const TCCDimension* D = Dimensions.Get(I);
        const int Index = CellsTable.IndexOf(D->Name() + "_" + D->Value());
        if (Index < 0)
            return nullptr;
        const auto* Cells = dynamic_cast<const TIndexStringList*>(CellsTable.Objects(Index));
        if (!Cells)
            return nullptr;
        if (!Shortest || Cells->Count() < Shortest->Count())
            Shortest = Cells;
    }
    // "name_value" keys can coincide ("a_b"+"c", "a"+"b_c"), so the candidates are checked.
    for (int I = 0; I < Shortest->Count(); ++I) {
        auto* Cell = dynamic_cast<TCCCell*>(Shortest->Objects(I));
        if (Cell && Cell->IsSimilarDimensions(Dimensions))
            return Cell;
    }
    return nullptr;
}
