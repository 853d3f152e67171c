/*
 * Turns the unpacked entries of an .xlsx archive into an XlsxPackage in one run of TBookReader.
 * The path goes from the content types and package relationships to the workbook, then to styles
 * and shared strings, then to the sheets, whose cells refer to both. On the way, entries that were
 * read are marked in TEntries, and workbook relationships that the model replaces are noted in
 * FMadeRelationships. What is left over is kept as raw parts and relationships, so the keeping
 * steps have to run last. Faults are raised as exceptions, and the unfinished book is dropped with
 * the reader.
 */
#include "platform/excel/XlsxReader.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxSchemaOrder.h"
#include "platform/excel/XlsxSharedStrings.h"
#include "platform/excel/XlsxSheetReader.h"
#include "platform/excel/XlsxXmlParse.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_map>

namespace XlsxReader {

namespace {

using XlsxXmlParse::IsNamed;
using XlsxXmlParse::LocalName;

// The archive's entries by part name, each taken once by what reads it.
class TEntries {
public:
    // The vector does not change size after this, so pointers and references handed out by Find,
    // Required and Rest stay valid as long as the object does. Names are indexed in lower case,
    // and emplace keeps the first entry when two names differ only in case.
    explicit TEntries(std::vector<XlsxZipEntry> Entries) : FEntries(std::move(Entries))
    {
        for (std::size_t I = 0; I < FEntries.size(); ++I)
            FByName.emplace(XlsxOpc::LowerName(FEntries[I].Name), I);
        FTaken.assign(FEntries.size(), false);
    }

    // Null when the package has no such part.
    XlsxZipEntry* Find(std::string_view Name)
    {
        const auto It = FByName.find(XlsxOpc::LowerName(Name));
        return It == FByName.end() ? nullptr : &FEntries[It->second];
    }

    // For parts the book cannot do without. NamedBy says in the message what pointed to the part,
    // and is left out when empty.
    XlsxZipEntry& Required(std::string_view Name, std::string_view NamedBy)
    {
        XlsxZipEntry* Entry = Find(Name);
        if (!Entry) {
            std::string Message = "The package has no part " + std::string(Name);
            if (!NamedBy.empty())
                Message += " (" + std::string(NamedBy) + ")";
            throw EXlsxError(Message);
        }
        return *Entry;
    }

    // The index comes from the address, so Entry must be a reference into FEntries, as Find and
    // Required return; a copy would give a meaningless index. Taking only sets a mark, so the
    // entry can still be read afterwards.
    void Take(const XlsxZipEntry& Entry) { FTaken[static_cast<std::size_t>(&Entry - FEntries.data())] = true; }

    // The entries no reader took, in the archive's order.
    std::vector<XlsxZipEntry*> Rest()
    {
        std::vector<XlsxZipEntry*> Rest;
        for (std::size_t I = 0; I < FEntries.size(); ++I)
            if (!FTaken[I])
                Rest.push_back(&FEntries[I]);
        return Rest;
    }

private:
    std::vector<XlsxZipEntry> FEntries;
    std::unordered_map<std::string, std::size_t> FByName;
    std::vector<bool> FTaken;
};

const XlsxRelationship* FindType(const std::vector<XlsxRelationship>& Relationships, std::string_view Type)
{
    // External targets lie outside the package and cannot be one of its parts, so they are passed
    // over. The first match wins.
    for (const XlsxRelationship& Rel : Relationships)
        if (Rel.Type == Type && !Rel.External)
            return &Rel;
    return nullptr;
}

// Unlike FindType this returns external relationships too, so the caller has to test for them, as
// ReadSheets does.
const XlsxRelationship* FindId(const std::vector<XlsxRelationship>& Relationships, std::string_view Id)
{
    for (const XlsxRelationship& Rel : Relationships)
        if (Rel.Id == Id)
            return &Rel;
    return nullptr;
}

// The relationships of a part, empty when it has none.
std::vector<XlsxRelationship> ReadRelationships(TEntries& Entries, std::string_view Part)
{
    XlsxZipEntry* Entry = Entries.Find(XlsxOpc::RelationshipsPartOf(Part));
    if (!Entry)
        return {};
    // Taken here so that KeepTheRest does not keep the same relationships a second time.
    Entries.Take(*Entry);
    return XlsxOpc::ParseRelationships(Entry->Name, Entry->Data);
}

// Kind is written only when the result is true. Dialog and macro sheets share the kind Other,
// which is not parsed but kept whole.
bool SheetRelType(std::string_view Type, XlsxSheetKind& Kind)
{
    if (Type == XlsxOpc::WorksheetRel) {
        Kind = XlsxSheetKind::Worksheet;
        return true;
    }
    if (Type == XlsxOpc::ChartsheetRel) {
        Kind = XlsxSheetKind::Chartsheet;
        return true;
    }
    if (Type == "http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet" ||
        Type == "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet" ||
        Type == "http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet") {
        Kind = XlsxSheetKind::Other;
        return true;
    }
    return false;
}

class TBookReader {
public:
    // The whole archive is unpacked here, under Limits, before Run looks at a single part.
    TBookReader(std::string_view Bytes, const XlsxZipLimits& Limits) : FEntries(XlsxZip::Read(Bytes, Limits)) {}

    // Can run only once per object, since it ends by moving FBook out. ReadWorkbook comes first
    // because it lists the sheets; styles and strings come before the sheets that use them. The
    // workbook's relationships are filtered once the steps that add to FMadeRelationships are
    // done.
    XlsxPackage Run()
    {
        XlsxZipEntry& TypesEntry = FEntries.Required(XlsxOpc::ContentTypesPart, "");
        FEntries.Take(TypesEntry);
        const XlsxContentTypes Types = XlsxOpc::ParseContentTypes(TypesEntry.Data);
        FBook.File.DefaultContentTypes = Types.Defaults;

        XlsxZipEntry& RootRels = FEntries.Required(XlsxOpc::PackageRelationshipsPart, "");
        FEntries.Take(RootRels);
        FBook.File.PackageRelationships = XlsxOpc::ParseRelationships(RootRels.Name, RootRels.Data);
        const XlsxRelationship* Office = FindType(FBook.File.PackageRelationships, XlsxOpc::OfficeDocumentRel);
        if (!Office) {
            // A strict book names its workbook by another relationship type, so it can be told
            // apart from a broken package and get a message the user can act on.
            if (FindType(FBook.File.PackageRelationships, XlsxOpc::StrictOfficeDocumentRel))
                throw EXlsxError("The book is saved as Strict Open XML, which is not read; save it as an Excel workbook");
            throw EXlsxError("_rels/.rels names no workbook");
        }
        const std::string WorkbookName = XlsxOpc::ResolveTarget("", Office->Target);
        XlsxZipEntry& Workbook = FEntries.Required(WorkbookName, "the workbook, named by _rels/.rels");
        FEntries.Take(Workbook);
        // The archive's own spelling of the name is used from here on, because the lookup ignores
        // case and the target may be written differently.
        FBook.File.WorkbookPart = Workbook.Name;
        FBook.File.WorkbookContentType = Types.TypeOf(Workbook.Name);
        if (FBook.File.WorkbookContentType.empty())
            FBook.File.WorkbookContentType = XlsxOpc::WorkbookType;
        const std::string WorkbookRelsName = XlsxOpc::RelationshipsPartOf(Workbook.Name);
        std::vector<XlsxRelationship> WorkbookRels = ReadRelationships(FEntries, Workbook.Name);

        ReadWorkbook(Workbook, WorkbookRels, WorkbookRelsName);
        ReadStyles(WorkbookRels);
        ReadSharedStrings(WorkbookRels);
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I)
            ReadSheet(FBook.Sheets[I]);
        ResolveNames();

        // The workbook keeps the relationships it does not make itself.
        for (XlsxRelationship& Rel : WorkbookRels)
            if (!FMadeRelationships.contains(Rel.Id))
                FBook.File.WorkbookRelationships.push_back(std::move(Rel));
        // Relies on the Take calls made by the steps above, and MarkReferenced in turn needs the
        // parts stored here.
        KeepTheRest(Types);
        MarkReferenced();
        // Only a calculation chain needs to know whether the formulas changed.
        if (std::any_of(FBook.File.WorkbookRelationships.begin(), FBook.File.WorkbookRelationships.end(),
                        [](const XlsxRelationship& R) { return R.Type == XlsxOpc::CalcChainRel; }))
            FBook.File.LoadedFormulas = FBook.FormulaDigest();
        // FBook is a member, so without the move the whole book would be copied.
        return std::move(FBook);
    }

private:
    TEntries FEntries;
    XlsxPackage FBook;
    std::set<std::string> FMadeRelationships; // ids of the workbook's relationships the writer makes again
    // Filled before the first sheet is read; stays empty when the workbook names no shared
    // strings.
    std::vector<XlsxSharedString> FStrings;
    struct TPendingName {
        XlsxDefinedName Name;
        std::string LocalSheetId; // as written, checked once the sheets are known
        // Place of the element in FWorkbookText, kept because the parsed document is gone by the
        // time ResolveNames reports an error.
        std::ptrdiff_t Offset;
    };
    std::vector<TPendingName> FNames;
    std::string FWorkbookText; // for positions in late errors
    int32_t FActiveTab = 0;

    // The relationship-namespace prefix of the workbook's root ("r:").
    static std::string RelationshipPrefix(pugi::xml_node Root)
    {
        // The prefix is the file's choice: xmlns:rel bound to the relationships namespace gives
        // "rel:", and the sheets are then looked up by rel:id. Without such a declaration the
        // usual "r:" is assumed.
        for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute()) {
            const std::string_view Name = A.name();
            if (Name.substr(0, 6) == "xmlns:" && A.value() == XlsxOpc::RelationshipsNs)
                return std::string(Name.substr(6)) + ":";
        }
        return "r:";
    }

    // Splits the workbook's children between the model and the kept XML: workbookPr, sheets and
    // definedNames are taken apart, other elements go to WorkbookElements. bookViews does both,
    // giving the active tab and staying as it is.
    void ReadWorkbook(const XlsxZipEntry& Entry, const std::vector<XlsxRelationship>& Rels,
                      const std::string& RelsName)
    {
        FWorkbookText = Entry.Data;
        pugi::xml_document Doc;
        const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, Entry.Name, Entry.Data, "workbook", "a workbook");
        XlsxSheetReader::CheckNamespace(Root, Entry.Name, Entry.Data);
        XlsxXmlParse::CopyAttributes(Root, FBook.File.WorkbookRootAttributes);
        const std::string RId = RelationshipPrefix(Root) + "id";

        int32_t Rank = 0;
        for (pugi::xml_node Node = Root.first_child(); Node; Node = Node.next_sibling()) {
            if (Node.type() != pugi::node_element)
                continue;
            const std::string_view Local = LocalName(Node.name());
            // An element the schema order does not list takes the rank of the last known one
            // before it, so it keeps its place behind that neighbour: after bookViews (5) it gets
            // 5, before any known element 0. Modelled elements count too, which is why this comes
            // ahead of the branches below.
            if (const int32_t Known = XlsxSchemaOrder::WorkbookRank(Local))
                Rank = Known;
            if (Local == "workbookPr") {
                for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
                    if (std::string_view(A.name()) == "codeName")
                        FBook.CodeName = A.value();
                    else
                        FBook.File.WorkbookPrAttributes.Items.emplace_back(A.name(), A.value());
                }
                continue;
            }
            if (Local == "sheets") {
                ReadSheets(Entry, Node, Rels, RelsName, RId);
                continue;
            }
            if (Local == "definedNames") {
                ReadDefinedNames(Node);
                continue;
            }
            if (Local == "bookViews") {
                // A missing view or attribute reads as empty text, on which from_chars fails, so
                // the active tab stays at 0.
                const pugi::xml_node View = XlsxXmlParse::Child(Node, "workbookView");
                uint32_t Tab = 0;
                const std::string_view Text = View.attribute("activeTab").value();
                // The cap at INT32_MAX keeps the cast from turning negative, which would slip
                // through the range test at the end.
                if (std::from_chars(Text.data(), Text.data() + Text.size(), Tab).ec == std::errc())
                    FActiveTab = static_cast<int32_t>(std::min<uint32_t>(Tab, INT32_MAX));
            }
            FBook.File.WorkbookElements.push_back({Rank, Node.name(), XlsxXmlParse::ElementXml(Node)});
        }
        if (FBook.Sheets.empty())
            XlsxError::Raise(Entry.Name, "the workbook has no sheets");
        // A spreadsheet program shows at least one sheet; nor could the book be saved.
        if (std::none_of(FBook.Sheets.begin(), FBook.Sheets.end(),
                         [](const XlsxSheet& S) { return S.State == XlsxSheetState::Visible; }))
            XlsxError::Raise(Entry.Name, "every sheet of the workbook is hidden");
        // Tested only now that the sheets are counted: with three sheets, tab 2 is kept and tab 7
        // falls back to 0.
        FBook.ActiveSheet = FActiveTab < static_cast<int32_t>(FBook.Sheets.size()) ? FActiveTab : 0;
    }

    // Builds an XlsxSheet for each sheet element, in the order of the list, and checks it against
    // those before it. The part only has to exist at this point; ReadSheet reads it later, so its
    // entry is not taken yet.
    void ReadSheets(const XlsxZipEntry& Entry, pugi::xml_node List, const std::vector<XlsxRelationship>& Rels,
                    const std::string& RelsName, const std::string& RId)
    {
        std::set<uint32_t> Ids;
        std::set<std::string> Parts;
        for (pugi::xml_node Node = List.first_child(); Node; Node = Node.next_sibling()) {
            if (!IsNamed(Node, "sheet"))
                continue;
            // The code below counts on Fail not returning: Rel, for one, is used right after its
            // null test.
            const auto Fail = [&](const std::string& What) {
                XlsxError::Raise(Entry.Name, Entry.Data, Node.offset_debug(), What);
            };
            XlsxSheet Sheet;
            Sheet.Name = Node.attribute("name").value();
            if (std::string Fault = XlsxPackage::SheetNameFault(Sheet.Name); !Fault.empty())
                Fail(Fault);
            if (FBook.SheetIndex(Sheet.Name) >= 0)
                Fail("sheet name \"" + Sheet.Name + "\" is given twice");
            const std::string_view IdText = Node.attribute("sheetId").value();
            // Parsing has to reach the end of the text, so "12a" is refused. Empty text would pass
            // that test and needs one of its own, and zero is not accepted as an id.
            if (std::from_chars(IdText.data(), IdText.data() + IdText.size(), Sheet.SheetId).ptr !=
                    IdText.data() + IdText.size() ||
                IdText.empty() || Sheet.SheetId == 0)
                Fail("sheet \"" + Sheet.Name + "\" has no valid sheetId");
            if (!Ids.insert(Sheet.SheetId).second)
                Fail("sheetId " + std::to_string(Sheet.SheetId) + " is given twice");
            const std::string_view State = Node.attribute("state").value();
            if (State == "hidden")
                Sheet.State = XlsxSheetState::Hidden;
            else if (State == "veryHidden")
                Sheet.State = XlsxSheetState::VeryHidden;
            else if (!State.empty() && State != "visible")
                Fail("sheet \"" + Sheet.Name + "\" has an unknown state \"" + std::string(State) + "\"");
            Sheet.File.RelId = Node.attribute(RId.c_str()).value();
            const XlsxRelationship* Rel = FindId(Rels, Sheet.File.RelId);
            if (!Rel)
                Fail("sheet \"" + Sheet.Name + "\" names relationship \"" + Sheet.File.RelId + "\", which " +
                     RelsName + " does not hold");
            // An external target names no part of the package, so it is refused even when its type
            // is known.
            if (!SheetRelType(Rel->Type, Sheet.Kind) || Rel->External)
                Fail("sheet \"" + Sheet.Name + "\" is of an unknown kind (" + Rel->Type + ")");
            Sheet.File.PartName = XlsxOpc::ResolveTarget(Entry.Name, Rel->Target);
            const XlsxZipEntry* Part = FEntries.Find(Sheet.File.PartName);
            if (!Part)
                throw EXlsxError("The package has no part " + Sheet.File.PartName + " (sheet \"" + Sheet.Name + "\")");
            Sheet.File.PartName = Part->Name;
            // ReadSheet gives a part's text away after reading it, so a second sheet on the same
            // part would find nothing. Lower case catches names that differ only in case.
            if (!Parts.insert(XlsxOpc::LowerName(Part->Name)).second)
                Fail("sheet \"" + Sheet.Name + "\" shares its part " + Part->Name + " with another sheet");
            // Several relationship types end up as Other, so Kind alone could not tell which one
            // the file had.
            if (Sheet.Kind == XlsxSheetKind::Other)
                Sheet.File.RelType = Rel->Type;
            FMadeRelationships.insert(Rel->Id);
            FBook.Sheets.push_back(std::move(Sheet));
        }
    }

    // Only collects the names. They are checked in ResolveNames, because a localSheetId can be
    // judged only against the full list of sheets. Attributes without a field of their own go to
    // Extra.
    void ReadDefinedNames(pugi::xml_node List)
    {
        for (pugi::xml_node Node = List.first_child(); Node; Node = Node.next_sibling()) {
            if (!IsNamed(Node, "definedName"))
                continue;
            TPendingName Pending;
            Pending.Offset = Node.offset_debug();
            for (pugi::xml_attribute A = Node.first_attribute(); A; A = A.next_attribute()) {
                const std::string_view Name = A.name();
                if (Name == "name")
                    Pending.Name.Name = A.value();
                else if (Name == "localSheetId")
                    Pending.LocalSheetId = A.value();
                else if (Name == "hidden")
                    Pending.Name.Hidden = XlsxXmlParse::IsTrue(A.value());
                else
                    Pending.Name.Extra.Items.emplace_back(A.name(), A.value());
            }
            Pending.Name.Formula = Node.child_value();
            FNames.push_back(std::move(Pending));
        }
    }

    // Gives the pending names their scope and moves them into the book in the file's order. A
    // negative LocalSheet stands for the whole workbook.
    void ResolveNames()
    {
        const std::string& Part = FBook.File.WorkbookPart;
        for (TPendingName& Pending : FNames) {
            const auto Fail = [&](const std::string& What) { XlsxError::Raise(Part, FWorkbookText, Pending.Offset, What); };
            XlsxDefinedName& Name = Pending.Name;
            if (Name.Name.empty())
                Fail("a defined name without a name");
            if (!Pending.LocalSheetId.empty()) {
                uint32_t Sheet = 0;
                const std::string& T = Pending.LocalSheetId;
                // The number is a zero-based position in the list of sheets, not a sheetId: with
                // three sheets, 2 is the last one and 3 is refused.
                if (std::from_chars(T.data(), T.data() + T.size(), Sheet).ptr != T.data() + T.size() ||
                    Sheet >= FBook.Sheets.size())
                    Fail("defined name \"" + Name.Name + "\" belongs to sheet " + T + ", which the workbook does not have");
                Name.LocalSheet = static_cast<int32_t>(Sheet);
            }
            // A name may stand in the workbook and again in a sheet; only a repeat within one
            // scope is refused. The search comes before the push, so a name does not meet itself.
            if (FBook.NameIndex(Name.Name, Name.LocalSheet) >= 0)
                Fail("defined name \"" + Name.Name + "\" is given twice in " +
                     (Name.LocalSheet < 0 ? std::string("the workbook")
                                          : "sheet \"" + FBook.Sheets[static_cast<std::size_t>(Name.LocalSheet)].Name + "\""));
            FBook.DefinedNames.push_back(std::move(Name));
        }
    }

    // A workbook without a styles relationship is accepted and keeps the default Styles, but one
    // that names a missing part is refused.
    void ReadStyles(const std::vector<XlsxRelationship>& Rels)
    {
        const XlsxRelationship* Rel = FindType(Rels, XlsxOpc::StylesRel);
        if (!Rel)
            return;
        FMadeRelationships.insert(Rel->Id);
        const std::string Name = XlsxOpc::ResolveTarget(FBook.File.WorkbookPart, Rel->Target);
        XlsxZipEntry& Entry = FEntries.Required(Name, "the styles, named by the workbook");
        FEntries.Take(Entry);
        FBook.File.StylesPart = Entry.Name;
        // The text is moved out because nothing reads it afterwards; the entry's Name stays
        // usable.
        FBook.Styles = XlsxStyles::Parse(Entry.Name, std::move(Entry.Data));
    }

    // The strings stay in the reader and do not become part of the book by themselves;
    // ReadWorksheet gets them through its context.
    void ReadSharedStrings(const std::vector<XlsxRelationship>& Rels)
    {
        const XlsxRelationship* Rel = FindType(Rels, XlsxOpc::SharedStringsRel);
        if (!Rel)
            return;
        FMadeRelationships.insert(Rel->Id);
        const std::string Name = XlsxOpc::ResolveTarget(FBook.File.WorkbookPart, Rel->Target);
        XlsxZipEntry& Entry = FEntries.Required(Name, "the shared strings, named by the workbook");
        FEntries.Take(Entry);
        FBook.File.SharedStringsPart = Entry.Name;
        FStrings = XlsxSharedStrings::Parse(Entry.Name, Entry.Data);
    }

    void ReadSheet(XlsxSheet& Sheet)
    {
        // Returning before Take leaves the entry, and its relationships, for KeepTheRest.
        if (Sheet.Kind == XlsxSheetKind::Other)
            return; // kept whole with the other parts
        XlsxZipEntry& Entry = FEntries.Required(Sheet.File.PartName, "");
        FEntries.Take(Entry);
        if (Sheet.Kind == XlsxSheetKind::Worksheet) {
            // Carries what a cell's style and string references are resolved against, so both must
            // be loaded by now.
            const XlsxSheetReader::TContext Context{FStrings, FBook.Styles.CellFormatCount(), FBook.Date1904()};
            XlsxSheetReader::ReadWorksheet(Sheet, Entry.Name, Entry.Data, Context);
        } else {
            XlsxSheetReader::ReadChartsheet(Sheet, Entry.Name, Entry.Data);
        }
        Sheet.File.Relationships = ReadRelationships(FEntries, Entry.Name);
        // The text is not needed once read; the memory goes back early for large books.
        std::string().swap(Entry.Data);
    }

    // Every part left is kept as it is, with its relationships.
    void KeepTheRest(const XlsxContentTypes& Types)
    {
        // Relationship parts wait for a second pass, since one can stand in the archive before the
        // part it belongs to.
        std::vector<XlsxZipEntry*> RelationshipParts;
        for (XlsxZipEntry* Entry : FEntries.Rest()) {
            std::string Source;
            if (XlsxOpc::IsRelationshipsPart(Entry->Name, Source)) {
                RelationshipParts.push_back(Entry);
                continue;
            }
            XlsxPart Part;
            Part.ContentType = Types.TypeOf(Entry->Name);
            Part.Data = std::move(Entry->Data);
            FBook.File.Parts.emplace(Entry->Name, std::move(Part));
        }
        // Keyed in lower case, because a relationships part may spell its owner's name in another
        // case.
        std::unordered_map<std::string, XlsxPart*> ByName;
        for (auto& [Name, Part] : FBook.File.Parts)
            ByName.emplace(XlsxOpc::LowerName(Name), &Part);
        for (XlsxZipEntry* Entry : RelationshipParts) {
            std::string Source;
            XlsxOpc::IsRelationshipsPart(Entry->Name, Source);
            // For example, xl/drawings/_rels/drawing1.xml.rels is attached to
            // xl/drawings/drawing1.xml and is not kept as a part of its own.
            const auto Owner = ByName.find(XlsxOpc::LowerName(Source));
            if (Owner != ByName.end()) {
                Owner->second->Relationships = XlsxOpc::ParseRelationships(Entry->Name, Entry->Data);
                continue;
            }
            // Relationships of a part that is not there: kept as they are.
            XlsxPart Part;
            Part.ContentType = Types.TypeOf(Entry->Name);
            Part.Data = std::move(Entry->Data);
            FBook.File.Parts.emplace(Entry->Name, std::move(Part));
        }
    }

    // Which kept parts something refers to, following relationships from the package's.
    void MarkReferenced()
    {
        // Sheets are added as roots of their own below, because the relationships that lead to
        // them are no longer among the workbook's kept ones.
        std::vector<XlsxPackageFile::TSource> Roots = {{"", &FBook.File.PackageRelationships},
                                                       {FBook.File.WorkbookPart, &FBook.File.WorkbookRelationships}};
        std::vector<std::string> Seeds;
        for (const XlsxSheet& Sheet : FBook.Sheets) {
            Roots.emplace_back(Sheet.File.PartName, &Sheet.File.Relationships);
            // A sheet of this kind lives in Parts, yet its workbook relationship counts as made,
            // so no kept one leads to it. The seed names the part itself as reached.
            if (Sheet.Kind == XlsxSheetKind::Other)
                Seeds.push_back(Sheet.File.PartName);
        }
        const std::set<std::string> Reached = FBook.File.ReachedParts(Roots, Seeds);
        // Parts that were not reached stay in the book, with Referenced false.
        for (auto& [Name, Part] : FBook.File.Parts)
            Part.Referenced = Reached.contains(Name);
    }
};

} // namespace

// The reader lives only for this call, so no state passes from one book to the next.
XlsxPackage Load(std::string_view Bytes, const XlsxZipLimits& Limits)
{
    return TBookReader(Bytes, Limits).Run();
}

} // namespace XlsxReader
