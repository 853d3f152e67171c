#pragma once
// The runtime's lists: TStrings (the abstract list of texts that string lists,
// list boxes' Items and memos' Lines share), TStringList and TList.

#include "platform/rtl/System.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The line break Text writes after every line.
inline constexpr std::string_view sLineBreak = "\r\n";

enum TDuplicates { dupIgnore, dupAccept, dupError };

// An ordered list of texts, each with an optional object. Owns its settings
// only; the entries are held by the descendant, the list by its creator (a
// control owns its Items). Positions are zero-based; a bad position raises
// EListError "List index out of bounds (N)".
//
// Comma text and delimited text: entries joined by Delimiter; an entry that
// holds a byte 0x01..0x20 (not with StrictDelimiter), QuoteChar or Delimiter is
// written quoted with inner quotes doubled; a list of one empty entry is written
// as two quotes. Reading splits at Delimiter and, unless StrictDelimiter, at
// blanks outside quotes. Bytes from 0x80 are ordinary, so UTF-8 passes through.
class TStrings : public TPersistent {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    std::string ClassName() const override { return "TStrings"; }

    virtual int Count() const = 0;
    virtual const std::string& Strings(int Index) const = 0;
    // The default keeps the entry's object: Delete, then InsertObject.
    virtual void SetStrings(int Index, const std::string& S);
    const std::string& operator[](int Index) const { return Strings(Index); }
    virtual TObject* Objects(int Index) const = 0;
    virtual void SetObjects(int Index, TObject* AObject) = 0;

    // Both return the index of the new entry.
    virtual int Add(const std::string& S);
    virtual int AddObject(const std::string& S, TObject* AObject);
    void Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }
    virtual void InsertObject(int Index, const std::string& S, TObject* AObject) = 0;
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int Index1, int Index2);
    // Moves the entry at CurIndex so that it ends up at NewIndex.
    virtual void Move(int CurIndex, int NewIndex);

    // First entry equal to S (case-insensitive unless the list says otherwise), or -1.
    virtual int IndexOf(const std::string& S) const;
    // First name=value entry whose name is Name, or -1; entries without the
    // separator have no name.
    virtual int IndexOfName(const std::string& Name) const;
    int IndexOfObject(const TObject* AObject) const;

    // Appends every entry of Source with its object.
    void AddStrings(const TStrings& Source);
    // Same count and the same texts (byte for byte) in the same order.
    bool Equals(const TStrings& Other) const;
    // From another TStrings: its entries, its separator, quote and delimiter
    // settings, and the very same objects (shared: a list that owns objects
    // must not be assigned objects another list owns).
    void Assign(const TPersistent* Source) override;

    // Name=value entries, split at the first NameValueSeparator.
    std::string Names(int Index) const;
    std::string Values(const std::string& Name) const;
    // An empty Value removes the pair; a missing name appends "Name=Value".
    void SetValues(const std::string& Name, const std::string& Value);
    // Empty for an entry without the separator.
    std::string ValueFromIndex(int Index) const;
    // An empty Value removes the entry.
    void SetValueFromIndex(int Index, const std::string& Value);
    char NameValueSeparator() const { return FNameValueSeparator; }
    virtual void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

    // Every line followed by sLineBreak; reading splits at CR LF, LF or CR, and
    // a final line break adds no empty line.
    std::string Text() const;
    void SetText(const std::string& Value);
    // The file's lines (SetText of its text): a byte-order mark decides its
    // encoding, else CodePage, 0 being the system's ANSI code page
    // (Encoding.h). EFOpenError when it cannot be read.
    void LoadFromFile(const std::string& FileName, int CodePage = 0);
    // Text() in CodePage (0: the ANSI code page), without a byte-order mark,
    // every line ended by CR LF; EFCreateError when it cannot be written.
    void SaveToFile(const std::string& FileName, int CodePage = 0) const;
    // Delimited text with ',', '"' and StrictDelimiter off, whatever the list's own settings.
    std::string CommaText() const;
    void SetCommaText(const std::string& Value);
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& Value);
    // The items a list would read from a delimited text (Strict as its
    // StrictDelimiter; ',', '"' and not strict for comma text), without a list.
    static std::vector<std::string> SplitDelimited(const std::string& Value, char Delim,
                                                   char Quote, bool Strict);
    // The comma text of a list holding only Entry, without a list: for
    // writers that put one computed entry before text already joined.
    static std::string CommaTextOf(const std::string& Entry);
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char Value) { FDelimiter = Value; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

    // Brackets nest; change notification is held back until the outermost ends.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Called when the outermost update bracket opens (true) and closes (false).
    virtual void SetUpdateState(bool Updating);
    // The equality that IndexOf and IndexOfName use; SameText here.
    virtual bool SameStrings(std::string_view S1, std::string_view S2) const;
    [[noreturn]] static void ListIndexError(int Index);

private:
    std::string ComposeDelimited(char Delim, char Quote, bool Strict) const;
    void ParseDelimited(const std::string& Value, char Delim, char Quote, bool Strict);

    char FDelimiter = ',';
    char FQuoteChar = '"';
    char FNameValueSeparator = '=';
    bool FStrictDelimiter = false;
    int FUpdateCount = 0;
};

class TStringList;

// CustomSort's comparison: <0 when the entry at Index1 goes before the one at Index2.
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

// The runtime's string list, owned by its creator. Owns its entries; owns their
// objects only when OwnsObjects (then Delete, Clear and the destructor free
// them; replacing an object with SetObjects does not). References returned by
// Strings() are invalidated by any change of the list.
//
// Sorted lists keep their order by CompareStrings (Russian collation, case
// ignored unless CaseSensitive); Insert, Move and SetStrings raise EListError
// "Operation not allowed on sorted list" there, and Add of a text already
// present follows Duplicates ("String list does not allow duplicates").
//
// Every change is announced through Changing() and Changed(); OnChanging and
// OnChange fire only outside an update bracket, and once when it ends.
class TStringList : public TStrings {
public:
    TStringList() = default;
    explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
    ~TStringList() override;
    std::string ClassName() const override { return "TStringList"; }

    int Count() const override { return static_cast<int>(FList.size()); }
    const std::string& Strings(int Index) const override;
    void SetStrings(int Index, const std::string& S) override;
    TObject* Objects(int Index) const override;
    void SetObjects(int Index, TObject* AObject) override;

    int Add(const std::string& S) override;
    int AddObject(const std::string& S, TObject* AObject) override;
    void InsertObject(int Index, const std::string& S, TObject* AObject) override;
    void Delete(int Index) override;
    void Clear() override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;
    int IndexOf(const std::string& S) const override;

    // Binary search by CompareStrings: true when found; Index is the first equal
    // entry or the insertion point. Meaningful on sorted lists only.
    virtual bool Find(const std::string& S, int& Index) const;
    // Both do nothing on a list that is already Sorted.
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    virtual void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    // A sorted list sorts itself again.
    virtual void SetCaseSensitive(bool Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // What the change that Changed() announces did, for descendants that keep
    // indexes over the entries: texts changed or moved anywhere, one entry
    // appended at LastChangeIndex(), only objects changed, or an update bracket
    // ended (each change inside it was announced already).
    enum TListChange { lcTexts, lcAppended, lcObjects, lcUpdateEnded };
    TListChange LastChange() const { return FLastChange; }
    int LastChangeIndex() const { return FLastChangeIndex; }

    // Before and after every change, inside update brackets too.
    virtual void Changing();
    virtual void Changed();
    void SetUpdateState(bool Updating) override;
    // The order of sorted lists and Find.
    virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
    bool SameStrings(std::string_view S1, std::string_view S2) const override;
    // Every insertion ends here, at a checked Index.
    virtual void InsertItem(int Index, const std::string& S, TObject* AObject);

private:
    struct TStringItem {
        std::string FString;
        TObject* FObject = nullptr;
    };

    void CheckIndex(int Index) const;
    void CheckUnsorted() const;
    void Announce(TListChange Change, int Index = -1);
    void SortItems();

    std::vector<TStringItem> FList;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TListChange FLastChange = lcTexts;
    int FLastChangeIndex = -1;
};

// TList's sort comparison: <0 when Item1 goes before Item2.
using TListSortCompare = std::function<int(TObject* Item1, TObject* Item2)>;

// A list of object pointers, owned by its creator; owns none of the objects
// unless a descendant says so. Clear is virtual so that an
// owning descendant frees its items first; such a descendant calls Clear in its
// own destructor, since ~TList can only run TList::Clear.
class TList : public TObject {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() override;
    std::string ClassName() const override { return "TList"; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TObject* Items(int Index) const;
    void SetItems(int Index, TObject* Item);
    TObject* First() const { return Items(0); }
    TObject* Last() const { return Items(Count() - 1); }

    int Add(TObject* Item);
    void Insert(int Index, TObject* Item);
    void Delete(int Index);
    // Removes the first occurrence; its former index, or -1.
    int Remove(const TObject* Item);
    // Removes the first occurrence and returns it; null when absent.
    TObject* Extract(const TObject* Item);
    int IndexOf(const TObject* Item) const;
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Sort(const TListSortCompare& Compare);
    virtual void Clear();

private:
    void CheckIndex(int Index) const;

    std::vector<TObject*> FItems;
};
