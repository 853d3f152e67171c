/*
 * Collects routines the planning forms share: calculation-method descriptions, server messages,
 * year lists, index lookups, read-only switching, CSV splitting and tree filling. Most work in
 * layers: both CSV routines run on ParseRecord, the index lookups on FindIndexKey, and a data set
 * is first copied into records that FillTreeFromRecords then places. Two pieces of state outlive a
 * call: the cache of method descriptions, guarded by its mutex, and the list of controls made
 * read-only, which SetChildControlsReadOnly needs to know what it may unlock again.
 */
#include "Planning/PlanningUtils.h"

#include "platform/db/NDataSet.h"
#include "platform/host/Stdtreenodes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/RequestXML.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Planning_dm.h"
#include "platform/sys/Sys_dm.h"
#include "platform/sys/Utils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/xml/Xmlutils.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Where assertion failures of this unit say they come from.
constexpr const char* UnitSource = "Planning\\PlanningUtils";

// ---- Calculation-method descriptions ----

// Class name -> XML text of the server's description. Lives until the
// library unloads; never invalidated.
struct TCalcMethodCache {
    // Guards Texts and is held only for the map access, not during a server request.
    std::mutex Lock;
    // Text is kept instead of elements, so a caller served from the cache gets a document parsed
    // for it alone and may change it.
    std::unordered_map<std::string, std::string> Texts;
};

TCalcMethodCache& CalcMethodCache() {
    // Created on first use; the language makes this initialisation safe between threads.
    static TCalcMethodCache Cache;
    return Cache;
}

// An XML text as its root element; Exception when the text is not XML.
XmlElement LoadRequiredXML(const std::string& Text) {
    const XmlDocument Doc = XmlDocument::Create();
    if (!Doc.LoadXML(Text))
        throw Exception("Некорректный XML: " + Doc.ParseError());
    return Doc.DocumentElement();
}

// ---- Read-only controls ----

// The controls SetChildControlsReadOnly made read-only and has not restored.
// Asks each for a free notification, so a control freed meanwhile leaves
// the list and is never touched again.
class TReadOnlyControls : public TComponent {
public:
    TReadOnlyControls() : TComponent(nullptr) {}

    bool Contains(const TControl* Control) const {
        return std::find(FControls.begin(), FControls.end(), Control) != FControls.end();
    }
    void Add(TControl* Control) {
        // A control locked twice is kept once, so a single Remove forgets it completely.
        if (Contains(Control))
            return;
        FControls.push_back(Control);
        Control->FreeNotification(this);
    }
    void Remove(TControl* Control) {
        FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
        RemoveFreeNotification(Control);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != TOperation::opRemove)
            return;
        // The component may be in the middle of its destruction, so only addresses are compared
        // and nothing is called on it.
        FControls.erase(std::remove_if(FControls.begin(), FControls.end(),
                                       [AComponent](const TControl* C) {
                                           return static_cast<const TComponent*>(C) == AComponent;
                                       }),
                        FControls.end());
    }

private:
    std::vector<TControl*> FControls;
};

TReadOnlyControls& RememberedControls() {
    static TReadOnlyControls List;
    return List;
}

// ---- CSV ----

// A finished field's value: a field that begins with the quote loses it and
// everything from the next single quote on, doubled quotes read as one.
// Views Field or Buffer.
std::string_view FieldValue(const std::string& Field, char Quote, std::string& Buffer,
                            PlanningUtils::TQuotedEmptyField QuotedEmpty) {
    // Quotes further inside do not matter: ab"c" is returned as it stands, quotes included.
    if (Field.empty() || Field[0] != Quote)
        return Field;
    Buffer.clear();
    // With the double quote as Quote, the field "a""b"c gives a"b: the doubled quote yields one,
    // the next single quote ends the value, and the c after it is dropped.
    for (std::size_t I = 1; I < Field.size(); ++I) {
        if (Field[I] == Quote) {
            if (I + 1 < Field.size() && Field[I + 1] == Quote) {
                Buffer.push_back(Quote);
                ++I;
                continue;
            }
            break;
        }
        Buffer.push_back(Field[I]);
    }
    // A field of just two quotes is told apart from a truly empty one only when the caller asks
    // for it; the value is then the two quotes themselves.
    if (Buffer.empty() && QuotedEmpty == PlanningUtils::TQuotedEmptyField::Quotes)
        Buffer.assign(2, Quote);
    return Buffer;
}

// One record from line First on; each field's value goes to Emit. The
// number of further lines the record took. Field and Buffer are the
// caller's, reused from record to record.
template <class TEmit>
int ParseRecord(const TStrings& Lines, int First, char Quote, char Delimiter, std::string& Field,
                std::string& Buffer, PlanningUtils::TQuotedEmptyField QuotedEmpty, TEmit&& Emit) {
    Field.clear();
    // Carried from line to line: a record ends only at a line end outside quotes.
    bool InQuotes = false;
    int Extra = 0;
    const auto Finish = [&] {
        // The view passed on points into Field or Buffer, both of which are reused, so Emit must
        // copy what it wants to keep.
        Emit(FieldValue(Field, Quote, Buffer, QuotedEmpty));
        Field.clear();
    };
    const int Count = Lines.Count();
    for (int L = std::max(First, 0); L < Count; ++L) {
        const std::string& Line = Lines.Strings(L);
        // With one character in both roles, each occurrence flips the state first, and only the
        // one that closes the quotes ends a field. With a comma as both, a,b,c gives the fields
        // "a,b" and "c".
        if (Quote == Delimiter) {
            for (const char C : Line) {
                if (C == Quote)
                    InQuotes = !InQuotes;
                if (InQuotes || C != Delimiter)
                    Field.push_back(C);
                else
                    Finish();
            }
        } else {
            // The same rule a run at a time: both quotes stay in the field.
            const char* P = Line.data();
            const char* const End = P + Line.size();
            // A doubled quote flips InQuotes twice and so leaves the state unchanged; FieldValue
            // reduces the pair to one later.
            while (P < End) {
                const char* Q = P;
                if (InQuotes) {
                    while (Q < End && *Q != Quote)
                        ++Q;
                } else {
                    // Delimiters are looked for only outside quotes; inside, they are ordinary
                    // text.
                    while (Q < End && *Q != Quote && *Q != Delimiter)
                        ++Q;
                }
                Field.append(P, Q);
                if (Q == End)
                    break;
                if (*Q == Quote) {
                    Field.push_back(Quote);
                    InQuotes = !InQuotes;
                } else {
                    Finish();
                }
                P = Q + 1;
            }
        }
        // The last field has no delimiter after it and is finished here, so an empty line yields
        // one empty field.
        if (!InQuotes) {
            Finish();
            return Extra;
        }
        // The field goes on with the next line and no line break is put between: the lines "ab and
        // cd" give the single value abcd.
        ++Extra;
    }
    // The lines ran out inside quotes; what has been collected still counts as a field.
    if (InQuotes)
        Finish();
    return Extra;
}

// Appends one entry of comma text as the string lists write it.
void AppendCommaEntry(std::string& Out, std::string_view S) {
    bool Quoted = false;
    for (const char C : S) {
        // A zero byte ends the search, so characters after it do not cause quoting.
        if (C == '\0')
            break;
        // The cast matters: where char is signed, bytes above 127, such as those of Cyrillic
        // letters, would be negative and pass for control characters.
        if (C == '"' || C == ',' || static_cast<unsigned char>(C) <= ' ') {
            Quoted = true;
            break;
        }
    }
    if (!Quoted) {
        Out.append(S);
        return;
    }
    Out.push_back('"');
    // Inner quotes are doubled, so a"b is written as "a""b".
    for (const char C : S) {
        Out.push_back(C);
        if (C == '"')
            Out.push_back('"');
    }
    Out.push_back('"');
}

// Whether the records may overwrite the lines one by one: not in a sorted
// list, and not where lines carry objects (replacing the content drops them).
bool CanRewriteInPlace(const TStrings& Lines) {
    if (const auto* List = dynamic_cast<const TStringList*>(&Lines);
        List != nullptr && List->Sorted())
        return false;
    for (int I = 0; I < Lines.Count(); ++I)
        if (Lines.Objects(I) != nullptr)
            return false;
    return true;
}

// ---- Trees ----

// The last child of Parent (top level for null), carrying the record's keys
// in the host's node classes.
TTreeNode* AddRecordNode(TTreeNodes& Nodes, TTreeNode* Parent, const std::string& Caption,
                         const std::string& ID, const std::string& Version,
                         const std::string& TypeName) {
    TTreeNode* Node = Nodes.AddChild(Parent, Caption);
    // What can be stored depends on the node class the tree creates: a TStdTreeNode takes
    // identifier, type and version, a TStdRefTreeNode just the identifier, any other node only the
    // caption. An identifier that is not a number becomes -1.
    if (auto* Std = dynamic_cast<TStdTreeNode*>(Node)) {
        Std->SetID(StrToInt64Def(ID, -1));
        Std->SetTypeName(TypeName);
        if (!Version.empty())
            Std->SetVersion(StrToInt64Def(Version, -1));
    } else if (auto* Ref = dynamic_cast<TStdRefTreeNode*>(Node)) {
        Ref->SetID(StrToInt64Def(ID, -1));
    }
    return Node;
}

// ";"-separated names, trimmed, empty ones dropped (as the store reads index fields).
std::vector<std::string> SplitFieldNames(const std::string& Names) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    // Start may equal the size, which covers a trailing ";" and an empty string: both give an
    // empty name that is dropped. "ID; YEAR;" gives ID and YEAR.
    while (Start <= Names.size()) {
        std::size_t End = Names.find(';', Start);
        if (End == std::string::npos)
            End = Names.size();
        std::string Name = Trim(std::string_view(Names).substr(Start, End - Start));
        if (!Name.empty())
            Result.push_back(std::move(Name));
        Start = End + 1;
    }
    return Result;
}

// The reply root's attribute ResultName to a "PL_DEPTAFFILIATION" lookup.
std::string DeptAffiliationLookup(const std::string& Action, const std::string& KeyName,
                                  const std::string& KeyValue, const std::string& ResultName) {
    const XmlElement Request =
        RequestXML::Reference("PL_DEPTAFFILIATION", Action, {{KeyName, KeyValue}});
    const XmlDocument Reply = Servintf::ParseResult(Servintf::ExecXML(Request));
    return Reply.DocumentElement().GetAttribute(ResultName);
}

} // namespace

namespace PlanningUtils {

// ---- Calculation methods ----

bool FindCalcMethodType(std::string_view Name, TCalcMethodTypes& Type) {
    // The match is exact, so callers pass the name in the table's case; Type is left untouched
    // when nothing matches.
    for (const TCalcMethodTypeName& Entry : CalcMethodTypeNames)
        if (Entry.Name == Name) {
            Type = Entry.Type;
            return true;
        }
    return false;
}

// Returns the description of one method class, from the cache when it is there and otherwise from
// the server. An empty class name gives a null element without a request.
XmlElement GetCalcMethodInfoXML(const std::string& ClassName) {
    if (ClassName.empty())
        return {};
    TCalcMethodCache& Cache = CalcMethodCache();
    std::string Cached;
    {
        const std::lock_guard<std::mutex> Guard(Cache.Lock);
        const auto Found = Cache.Texts.find(ClassName);
        // Copied out under the lock, so that the parsing below needs no lock.
        if (Found != Cache.Texts.end())
            Cached = Trim(Found->second);
    }
    if (!Cached.empty())
        return Xmlutils::LoadFromXML(Cached);

    const XmlElement Request = RequestXML::Processor("PLCALCMETHODACTORPROCESSOR", "getinfo",
                                                     {{"JAVACLASS_NAME", ClassName}});
    const XmlElement Root = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    // An empty reply is not cached; the next call asks the server again.
    if (!Root)
        return {};
    // Locked only now that the server has answered. Two threads may therefore ask for the same
    // class at once; the later text simply replaces the earlier.
    const std::lock_guard<std::mutex> Guard(Cache.Lock);
    Cache.Texts[ClassName] = Root.Xml();
    return Root;
}

void GetCalcMethodsInfo(const std::string& ClassNames, TCalcMethodInfo& Info) {
    // Cleared first, so an exception from a request below cannot leave an old true behind.
    Info.InfoLoaded = false;
    int Count = 0;
    TStringList Names;
    // One string may name several classes; each is looked up on its own, and those without a
    // description are skipped.
    Names.SetCommaText(ClassNames);
    for (int I = 0; I < Names.Count(); ++I) {
        const XmlElement Root = GetCalcMethodInfoXML(Names[I]);
        if (!Root)
            continue;
        const XmlElement MethodInfo = Root.FirstElementByTagName("CALCMETHOD_INFO");
        if (!MethodInfo)
            continue;
        // With several classes the flag and the caption come from the last one that has a
        // description, while the types of all of them are collected.
        Info.AllowManualRowOperations =
            MethodInfo.GetAttribute("ALLOW_MANUAL_ROW_OPERATIONS") == "1";
        Info.MethodCaption = MethodInfo.GetAttribute("CAPTION");
        TCalcMethodTypes Type;
        if (FindCalcMethodType(AnsiUpperCase(MethodInfo.GetAttribute("CALCMETHODTYPE")), Type)) {
            ++Count;
            // Resizing to Count at each hit discards types the caller's array held before: three
            // old entries and two hits leave two. With no hit the array is not touched, so it is
            // meaningful only when InfoLoaded is true.
            Info.CalcMethodType.resize(static_cast<std::size_t>(Count));
            Info.CalcMethodType[static_cast<std::size_t>(Count - 1)] = Type;
        }
    }
    Info.InfoLoaded = Count > 0;
}

bool ByteInArray(const TCalcMethodArray& Types, TCalcMethodTypes Type) {
    return std::find(Types.begin(), Types.end(), Type) != Types.end();
}

std::string GetCalcMethodClassName(int64_t CalcMethodID) {
    const TNDataStore* Store = PlanningDM().ndsPlCalcMethod;
    if (Store == nullptr)
        return std::string();
    // An empty string stands for a method not found as well as for one without a class, and
    // GetCalcMethodInfoXML accepts it.
    const Variant Value = Store->LookupValues("JAVACLASS_NAME", Variant(CalcMethodID));
    return VarIsNull(Value) ? std::string() : VarToStr(Value);
}

XmlElement BuildCalcMethodRequest(const std::string& ParamsXML, const std::string& ClassName,
                                  const std::string& Action, const std::string& DocumentXML) {
    const XmlElement Request = RequestXML::Processor("PLCALCMETHODACTORPROCESSOR", Action,
                                                     {{"JAVACLASS_NAME", ClassName}});
    // The document goes in before the parameters, and an empty text adds no element. Text that is
    // not XML raises an exception before the caller has a request to send.
    if (!DocumentXML.empty())
        Request.AppendChild(LoadRequiredXML(DocumentXML));
    if (!ParamsXML.empty())
        Request.AppendChild(LoadRequiredXML(ParamsXML));
    return Request;
}

// ---- Server messages and errors ----

void ShowServerMessages(const XmlElement& Messages, bool ShowDialogs,
                        const TServerMessageEvent& OnMessage) {
    if (!Messages)
        return;
    const int Count = static_cast<int>(Messages.GetElementsByTagName("MESSAGE").size());
    int Number = 0;
    for (XmlElement Child = Messages.FirstChildElement(); Child;
         Child = Child.NextSiblingElement()) {
        // Counted before the blank test, so the number shown is the message's place in the list,
        // even after skipped ones.
        ++Number;
        std::string Text = Trim(Child.GetAttribute("TEXT"));
        if (Text.empty())
            continue;
        const int Type = StrToIntDef(Child.GetAttribute("TYPE"), 0);
        // A type outside 1 to 3, or one that is not a number, shows a box without an icon.
        const int Icon = Type == 1   ? MB_ICONINFORMATION
                         : Type == 2 ? MB_ICONWARNING
                         : Type == 3 ? MB_ICONERROR
                                     : 0;
        // Called before the dialog and also when dialogs are off, so a caller can log messages
        // silently.
        if (OnMessage)
            OnMessage(Text, Type);
        if (!ShowDialogs)
            continue;
        const std::string Box =
            "Сообщение " + IntToStr(Number) + "/" + IntToStr(Count) + ":\r\r" + Text;
        // The last message has nothing after it to ask about and gets only an OK button.
        if (Number == Count) {
            Utils::ShowMessage(Box, Icon | MB_OK);
            continue;
        }
        // Any answer but yes ends the loop, so the remaining messages do not reach OnMessage
        // either.
        if (Utils::ShowMessage(Box + "\r\rПродолжить вывод сообщений ?", Icon | MB_YESNO) != IDYES)
            break;
    }
}

int ParseServerErrorXML(const std::string& ErrorText, XmlElement& Xml) {
    // Reset first, so the caller never sees an element from an earlier error.
    Xml = XmlElement();
    int Kind = 0;
    // The first four characters are the error code and the rest is XML: "3048" followed by an
    // element gives kind 2 and that element. A text shorter than four characters is taken whole,
    // and one that is not a number counts as 0.
    switch (StrToIntDef(std::string_view(ErrorText).substr(0, 4), 0)) {
    case 3020:
        Kind = 1;
        break;
    case 3048:
        Kind = 2;
        break;
    case 3054:
        Kind = 3;
        break;
    default:
        return 0;
    }
    if (ErrorText.size() > 4)
        Xml = Xmlutils::LoadFromXML(std::string_view(ErrorText).substr(4));
    // A known code without a usable document also counts as an ordinary error, so a non-zero
    // result guarantees that Xml is set.
    return Xml ? Kind : 0;
}

// ---- Years ----

void InitYearsReferenceEdit(TCustomReferenceEdit* Edit, bool MultiSelect, int FirstYear,
                            int LastYear, bool UseDelta) {
    if (Edit == nullptr)
        return;
    TStringList Years;
    // With UseDelta the range comes from the system parameter, and FirstYear and LastYear are
    // ignored.
    if (UseDelta)
        FillYearsListByDelta(&Years);
    else
        FillYearsList(&Years, FirstYear, LastYear);
    const XmlElement Refs = Xmlutils::CreateDocumentWithRoot("REFS");
    for (int I = 0; I < Years.Count(); ++I) {
        const XmlElement Ref = Refs.AppendElement("REF");
        // The year is both key and caption, so the edit's key can be read directly as a year.
        Ref.SetAttribute("ID", Years[I]);
        Ref.SetAttribute("CAPTION", Years[I]);
    }
    Edit->SetObj(Edit->Obj());
    Edit->SetRefName("COMMONREFERENCE");
    Edit->SetKeyFieldName("ID");
    Edit->SetResultFieldName("CAPTION");
    TStringList Params;
    Params.Add("CAPTION=Года");
    Params.Add(MultiSelect ? "MULTISELECT=1" : "MULTISELECT=0");
    Params.Add("HEAD=Год");
    Params.Add("ROWS=" + Refs.Xml());
    // Comma text quotes the entries that need it, which keeps the XML in ROWS, full of spaces and
    // quotes, together as one entry.
    Edit->SetReferenceParams(Params.CommaText());
}

void FillYearsList(TStrings* List, int FirstYear, int LastYear) {
    if (List == nullptr)
        return;
    // Zero means no bound given. A first year after the last one leaves the list empty.
    if (FirstYear == 0)
        FirstYear = 2002;
    if (LastYear == 0)
        LastYear = SysDM().WorkYear() + 5;
    const TUpdateBracket Update(*List);
    List->Clear();
    for (int Year = FirstYear; Year <= LastYear; ++Year)
        List->Add(IntToStr(Year));
}

void FillYearsListByDelta(TStrings* List) {
    if (List == nullptr)
        return;
    const std::string Delta = SysDM().GetSysParamValue("planning.years_delta");
    // Each side has its own default: with working year 2024 and no parameter the list runs from
    // 2020 to 2026, and "DELTA_PREV=1;DELTA_NEXT=3" makes it 2023 to 2027.
    const int Prev = StrToIntDef(GetDelimitedParamValue(Delta, "DELTA_PREV"), 4);
    const int Next = StrToIntDef(GetDelimitedParamValue(Delta, "DELTA_NEXT"), 2);
    const int WorkYear = SysDM().WorkYear();
    const TUpdateBracket Update(*List);
    List->Clear();
    for (int Year = WorkYear - Prev; Year <= WorkYear + Next; ++Year)
        List->Add(IntToStr(Year));
}

std::string GetDelimitedParamValue(const std::string& Params, const std::string& Name) {
    const std::string Key = Name + "=";
    const std::size_t Start = Params.find(Key);
    if (Start == std::string::npos)
        return std::string();
    const std::size_t From = Start + Key.size();
    // The last value needs no ";" after it: in "A=1;B=2" the value of B runs to the end of the
    // string.
    const std::size_t End = Params.find(';', From);
    return Params.substr(From, End == std::string::npos ? std::string::npos : End - From);
}

// ---- Index keys ----

TNIndexDef* FindIndexKey(TNDataStore* Store, const std::string& KeyFields, const XmlElement& Record,
                         int& Position) {
    // The result and Position answer different questions: null means there is no such index, while
    // an index with Position -1 means that no row matches.
    Position = -1;
    if (Store == nullptr)
        return nullptr;
    TNIndexDef* Index = Store->IndexDefs().FindKey(KeyFields);
    if (Index == nullptr)
        return nullptr;
    // A key with a field missing would put the later values under the
    // wrong fields: such a record matches no row.
    std::vector<std::string> Values;
    // Values are gathered in the order of KeyFields, since the index is given them by place and
    // not by name.
    for (const std::string& Field : SplitFieldNames(KeyFields)) {
        if (!Record.HasAttribute(Field))
            return Index;
        Values.push_back(Record.GetAttribute(Field));
    }
    if (Values.empty())
        return Index;
    int Found = -1;
    // Found is taken over only on success, so a failed search cannot leave a stray position in the
    // result.
    if (Index->FindByKeyWithCheck(Values, Found))
        Position = Found;
    return Index;
}

int FindRowByIndexKey(TNDataStore* Store, const std::string& KeyFields, const XmlElement& Record) {
    int Position = -1;
    const TNIndexDef* Index = FindIndexKey(Store, KeyFields, Record, Position);
    if (Index == nullptr || Position < 0)
        return -1;
    // Position counts within the index's own order; Get turns it into the row.
    return Index->Get(Position);
}

bool IsKeyUniqueInIndexes(TNDataStore* Store, const XmlElement& Record) {
    // Without a store nothing can be confirmed, so the answer is false; a store without indexes
    // gives true.
    if (Store == nullptr)
        return false;
    const TNIndexDefs& Indexes = Store->IndexDefs();
    // One match in one index is enough to refuse. An index with a field the record lacks finds no
    // row and so does not object.
    for (int I = 0; I < Indexes.Count(); ++I)
        if (FindRowByIndexKey(Store, Indexes[I]->Fields(), Record) >= 0)
            return false;
    return true;
}

// ---- Planning kinds ----

int GetPlanningKind(const std::string& KindName) {
    // Names match in exact case. The listed "UNKNOWN" gives 0, whereas a name not listed gives -1.
    static constexpr std::pair<std::string_view, int> Kinds[] = {
        {"UNKNOWN", 0}, {"INCOME", 1}, {"ZELCOR", 2}, {"EXPENSE", 3}, {"SOURCE", 4}};
    for (const auto& [Name, Kind] : Kinds)
        if (KindName == Name)
            return Kind;
    return -1;
}

std::string GetKBKFieldNameParam(int Kind) {
    // These numbers are not those of GetPlanningKind: expense is 2 here and 3 there, so a kind
    // from one must not be handed to the other.
    switch (Kind) {
    case 1:
        return "INCOME_FIELDNAME_KBK";
    case 2:
        return "EXPENSE_FIELDNAME_KBK";
    case 3:
        return "SOURCE_FIELDNAME_KBK";
    default:
        return std::string();
    }
}

const std::string& ImportSettingsFileName() {
    // Worked out once, from the folder of the executable; the reference returned stays valid for
    // the rest of the run.
    static const std::string FileName =
        (std::filesystem::path(Application()->ExeName()).parent_path() / "Lumo2Imp.ini").string();
    return FileName;
}

// ---- Read-only controls ----

void SetControlReadOnly(TControl* Control, bool Editable) {
    if (Control == nullptr)
        return;
    // Editable is true to unlock and false to lock, the reverse of what the function's name
    // suggests. Every control gets at least this step.
    Control->SetEnabled(Editable);
    const TColor Color = Editable ? clWindow : clBtnFace;
    // Tested before the general edit and left early, so a reference edit's colour is not changed
    // here.
    if (auto* RefEdit = dynamic_cast<TCustomReferenceEdit*>(Control)) {
        RefEdit->SetReadOnly(!Editable);
        return;
    }
    // Plain, masked, numeric and date edits; a memo is not one of them.
    if (auto* Edit = dynamic_cast<TCustomEdit*>(Control);
        Edit != nullptr && dynamic_cast<TCustomMemo*>(Control) == nullptr) {
        // Memos do not come this far: they are enabled or disabled above but keep their colour and
        // read-only flag.
        Edit->SetReadOnly(!Editable);
        Edit->SetColor(Color);
        return;
    }
    if (auto* Combo = dynamic_cast<TCustomComboBox*>(Control))
        Combo->SetColor(Color);
}

// Locks or unlocks the direct children of Parent, except those listed. Controls nested deeper are
// not visited one by one.
void SetChildControlsReadOnly(bool Editable, const std::vector<TControl*>& Except,
                              TWinControl* Parent) {
    if (Parent == nullptr)
        return;
    TReadOnlyControls& Remembered = RememberedControls();
    // Works on a copy of the children, so the loop does not depend on Parent's own list while
    // controls are being changed.
    std::vector<TControl*> Children;
    Children.reserve(static_cast<std::size_t>(Parent->ControlCount()));
    for (int I = 0; I < Parent->ControlCount(); ++I)
        Children.push_back(Parent->Controls(I));
    for (TControl* Child : Children) {
        if (std::find(Except.begin(), Except.end(), Child) != Except.end())
            continue;
        if (!Editable) {
            // A control already disabled for another reason is neither touched nor remembered, so
            // unlocking later does not enable it by mistake. One remembered from an earlier call
            // is disabled too, but is locked again.
            if (Child->Enabled() || Remembered.Contains(Child)) {
                SetControlReadOnly(Child, false);
                Remembered.Add(Child);
            }
        } else if (Remembered.Contains(Child)) {
            // Only what this routine locked is unlocked, and it is then forgotten, so a second
            // unlock does nothing.
            SetControlReadOnly(Child, true);
            Remembered.Remove(Child);
        }
    }
}

// ---- Departmental affiliations ----

std::string GetDeptAffiliationOrgIDs(const std::string& DeptAffiliationID) {
    return DeptAffiliationLookup("get_listorgid", "PL_DEPTAFFILIATION_ID", DeptAffiliationID,
                                 "LIST_VIEW_ORG_ID");
}

std::string GetOrgDeptAffiliationIDs(const std::string& OrgID) {
    return DeptAffiliationLookup("get_listidbyorg", "ORG_ID", OrgID, "LIST_VIEW_ID");
}

// ---- CSV ----

void SplitCSVLines(TStrings* Lines, char Quote, char Delimiter, TStrings* DeltaList,
                   TQuotedEmptyField QuotedEmpty) {
    if (Lines == nullptr)
        return;
    // Checked before anything is changed, so Lines is still intact when the exception is raised.
    if (DeltaList == nullptr)
        throw Exception("Необходимо указать DeltaList");
    DeltaList->Clear();
    const TUpdateBracket Update(*Lines);
    // Decided once, before any line is overwritten, and kept for the whole run.
    const bool InPlace = CanRewriteInPlace(*Lines);
    std::vector<std::string> Records;
    std::string Record;
    std::string Field;
    std::string Buffer;
    const int Count = Lines->Count();
    int Line = 0;
    int Written = 0;
    int Total = 0;
    while (Line < Count) {
        Record.clear();
        int Fields = 0;
        bool LastEmpty = false;
        const int Extra =
            ParseRecord(*Lines, Line, Quote, Delimiter, Field, Buffer, QuotedEmpty,
                        [&](std::string_view Value) {
                if (Fields++ > 0)
                    Record.push_back(',');
                AppendCommaEntry(Record, Value);
                LastEmpty = Value.empty();
            });
        // A lone empty field would be written as an empty line, which reads back as no field at
        // all; a pair of quotes keeps it.
        if (Fields == 1 && LastEmpty)
            Record = "\"\"";
        // Record n begins on line n or later: its own line has been read already.
        if (InPlace)
            Lines->SetStrings(Written, Record);
        else
            Records.push_back(Record);
        ++Written;
        Total += Extra;
        if (Total > 0)
            DeltaList->Add(IntToStr(Written) + DeltaList->NameValueSeparator() + IntToStr(Total));
        Line += Extra + 1;
    }
    if (InPlace) {
        // From the end backwards, so that deleting a line does not shift those still to be
        // deleted.
        for (int I = Count - 1; I >= Written; --I)
            Lines->Delete(I);
        return;
    }
    Lines->Clear();
    for (const std::string& R : Records)
        Lines->Add(R);
}

int ParseCSVRecord(const TStrings* Lines, TStrings* Fields, int FirstLine, char Quote,
                   char Delimiter) {
    if (Lines == nullptr || Fields == nullptr)
        return 0;
    // Collected first and written at the end, so Fields may be the same list as Lines. Each view
    // is copied, because the parser reuses its buffers.
    std::vector<std::string> Values;
    std::string Field;
    std::string Buffer;
    const int Extra = ParseRecord(*Lines, FirstLine, Quote, Delimiter, Field, Buffer,
                                  TQuotedEmptyField::Empty,
                                  [&](std::string_view Value) { Values.emplace_back(Value); });
    const TUpdateBracket Update(*Fields);
    Fields->Clear();
    for (const std::string& Value : Values)
        Fields->Add(Value);
    // The next record starts at FirstLine plus this number plus 1.
    return Extra;
}

// ---- Trees ----

void FillTreeFromDataSet(TCustomTreeView* Tree, TDataSet* DataSet, const std::string& IDFieldName,
                         const std::string& ParentIDFieldName, const std::string& CaptionFieldName,
                         const std::string& TypeName, const std::string& RootCaption) {
    if (DataSet == nullptr)
        return;
    // Opened when needed and left open afterwards.
    if (!DataSet->Active())
        DataSet->Open();
    const TField* IDField = DataSet->FindField(IDFieldName);
    if (IDField == nullptr)
        throw EAssertionFailed("IDField not assigned!", UnitSource, __LINE__);
    const TField* ParentIDField = DataSet->FindField(ParentIDFieldName);
    if (ParentIDField == nullptr)
        throw EAssertionFailed("ParentIDField not assigned!", UnitSource, __LINE__);
    const TField* CaptionField = DataSet->FindField(CaptionFieldName);
    if (CaptionField == nullptr)
        throw EAssertionFailed("CaptionField not assigned!", UnitSource, __LINE__);
    // The version is optional: without this field the records carry an empty one, and
    // AddRecordNode then leaves the node's version alone.
    const TField* VersionField = DataSet->FindField("VERSION");

    std::vector<TRecord> Records;
    {
        // Held only while the rows are read, so bound controls do not follow the cursor; it ends
        // before the tree is built.
        const TControlsDisabled Disabled(*DataSet);
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            Records.push_back({IDField->AsString(),
                               VersionField != nullptr ? VersionField->AsString() : std::string(),
                               ParentIDField->AsString(), CaptionField->AsString(), TypeName});
    }
    FillTreeFromRecords(Tree, &Records, RootCaption);
}

void FillTreeFromRecords(TCustomTreeView* Tree, const std::vector<TRecord>* RecordsList,
                         const std::string& RootCaption) {
    // Tested before the tree, so a null list raises an exception even when there is no tree to
    // fill.
    if (RecordsList == nullptr)
        throw EAssertionFailed("RecordsList not assigned!", UnitSource, __LINE__);
    if (Tree == nullptr)
        return;
    TTreeNodes& Nodes = *Tree->Items();
    const TUpdateBracket Update(Nodes);
    Nodes.Clear();

    TTreeNode* Root = nullptr;
    if (!RootCaption.empty())
        Root = AddRecordNode(Nodes, nullptr, RootCaption, "-1", "-1", std::string());

    // The first node of each identifier, and the nodes whose parent has not
    // come yet with the parent identifier they wait for. Holding nodes, not
    // identifiers, keeps a repeated identifier from taking over the nodes
    // already placed under the first one.
    std::unordered_map<std::string, TTreeNode*> ByID;
    std::vector<std::pair<TTreeNode*, std::string>> Pending;
    for (const TRecord& Record : *RecordsList) {
        // Records without a parent go under the root caption's node, or to the top level when
        // there is none; so do those whose parent has not come, for good if it never does.
        TTreeNode* Parent = Root;
        bool ParentFound = false;
        if (!Record.ParentID.empty()) {
            const auto Found = ByID.find(Record.ParentID);
            if (Found != ByID.end()) {
                Parent = Found->second;
                ParentFound = true;
            }
        }
        TTreeNode* Node = AddRecordNode(Nodes, Parent, Record.Caption, Record.ID, Record.Version,
                                        Record.TypeName);
        // Entered after the parent lookup, so a record naming itself as parent does not find
        // itself and waits in Pending like any other.
        const bool FirstOfID = ByID.try_emplace(Record.ID, Node).second;
        if (!ParentFound && !Record.ParentID.empty())
            Pending.emplace_back(Node, Record.ParentID);
        if (!FirstOfID)
            continue;
        // Parents may come after their children: if 2 with parent 1 precedes 1, node 2 is first
        // put under the root and moved below 1 here. Going backwards lets an entry be erased
        // without skipping another.
        for (std::size_t I = Pending.size(); I-- > 0;) {
            if (Pending[I].second != Record.ID)
                continue;
            // Into its own subtree (a cycle) the move does nothing.
            Pending[I].first->MoveTo(Node, naAddChild);
            Pending.erase(Pending.begin() + static_cast<std::ptrdiff_t>(I));
        }
    }
}

} // namespace PlanningUtils

namespace PlanningUtils {

std::string GetConsolidationBudgetLevels(const Variant& LevelId) {
    TNDataSet* Levels = PlanningDM().cdsPlVaultBudgLevel;
    if (!Levels->Active())
        Levels->Open();
    Levels->Locate("ID", LevelId);
    std::string Result;
    // With no rows there are no fields to read, and the answer is empty.
    if (Levels->IsEmpty())
        return Result;
    for (int Level = 1; Level <= 7; ++Level)
        if (Levels->FieldByName("BUDGLEVEL_" + IntToStr(Level))->AsInteger() == 1)
            Result += "," + IntToStr(Level);
    // Each level was added with a comma before it, so the first one is cut off: flags on levels 1
    // and 3 give ",1,3" and then "1,3".
    return Result.empty() ? Result : Result.substr(1);
}

} // namespace PlanningUtils
