/*
 * Turns a book held in memory into the bytes of an xlsx package. The book is checked first, so a
 * fault raises EXlsxError before anything is built. Then names are settled: kept parts reserve
 * theirs, and the sheets, styles and shared strings get part names and ids that do not clash. Only
 * then are the parts made, because relationships, the workbook and the content types must all
 * repeat the same names and ids. Worksheets come before the shared strings, which they fill, and
 * the content types come last, when the list of written parts is complete.
 */
#include "platform/excel/XlsxWriter.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxPartWriter.h"
#include "platform/excel/XlsxSchemaOrder.h"
#include "platform/excel/XlsxSharedStrings.h"
#include "platform/excel/XlsxSheetWriter.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"
#include "platform/excel/XlsxZip.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace XlsxWriter {

namespace {

using XlsxXmlText::AppendAttribute;

// Ends the save for each fault found by Check and CheckWorksheet. What is the rest of a sentence,
// so it starts in lower case, except where it opens with a message made elsewhere.
[[noreturn]] void Refuse(const std::string& What)
{
    throw EXlsxError("The book cannot be saved: " + What);
}

std::string Quoted(const std::string& Name)
{
    return "\"" + Name + "\"";
}

// Checks what the sheet's XML will rely on: positions inside the grid, styles that exist and
// column spans in order. StyleCount is the number of cell formats in the book's styles. The first
// fault ends the check.
void CheckWorksheet(const XlsxSheet& Sheet, uint32_t StyleCount)
{
    const std::string Where = "sheet " + Quoted(Sheet.Name) + ": ";
    // The owner's name is made only for the message: a sheet has many cells.
    const auto CheckStyle = [&](uint32_t Style, const auto& Owner) {
        // Style 0 passes even when the styles hold no cell formats, since it is the default. With
        // 5 formats, 0 to 4 pass and 5 is refused.
        if (Style != 0 && Style >= StyleCount)
            Refuse(Where + Owner() + " has style " + std::to_string(Style) + ", beyond the " +
                   std::to_string(StyleCount) + " cell formats");
    };
    for (const auto& [At, Cell] : Sheet.Cells) {
        if (!XlsxAddress::InGrid(At))
            Refuse(Where + XlsxAddress::OutsideGridText("cell (row " + std::to_string(At.Row) + ", column " +
                                                        std::to_string(At.Col) + ")"));
        // At is copied under its own name because it is a structured binding; the lambda runs only
        // if the style is refused.
        CheckStyle(Cell.Style, [At = At] { return "cell " + XlsxAddress::CellName(At); });
        // An error value needs a '#' and at least one more character: "#N/A" passes, "#" and an
        // empty text do not. The size test comes first, so Text[0] is read only when there is one.
        if (Cell.Type == XlsxValueType::Error && (Cell.Text.size() < 2 || Cell.Text[0] != '#'))
            Refuse(Where + "cell " + XlsxAddress::CellName(At) + " holds \"" + Cell.Text + "\" as an error value");
        // Array formulas and data tables are stored with the range they cover, and the cell that
        // carries the formula must lie within it. Other kinds of formula are not held to a range
        // here.
        if ((Cell.FormulaKind == XlsxFormulaKind::Array || Cell.FormulaKind == XlsxFormulaKind::DataTable) &&
            (!XlsxAddress::InGrid(Cell.FormulaRange) || !Cell.FormulaRange.Contains(At)))
            Refuse(Where + "the formula range of cell " + XlsxAddress::CellName(At) +
                   " is outside the grid or does not hold the cell");
    }
    for (const auto& [Row, Props] : Sheet.Rows) {
        // Rows count from 0 in the model and from 1 in messages, so row index 0 is reported as
        // "row 1".
        if (Row < 0 || Row >= XlsxAddress::MaxRows)
            Refuse(Where + XlsxAddress::OutsideGridText("row " + std::to_string(Row + 1)));
        CheckStyle(Props.Style, [Row = Row] { return "row " + std::to_string(Row + 1); });
    }
    // Starts at -1 so that the first span may begin at column 0, while a negative First is still
    // refused.
    int32_t Previous = -1;
    for (const XlsxColumn& Column : Sheet.Columns) {
        // Each span must begin after the one before it ends. Spans 0-2 and 3-3 pass; 0-2 and 2-4
        // do not, because First 2 is not above Previous 2. With First <= Last tested as well, only
        // the upper edge of the grid is left to check.
        if (Column.First > Column.Last || Column.First <= Previous || Column.Last >= XlsxAddress::MaxColumns)
            Refuse(Where + "the column spans overlap, are out of order or leave the grid");
        CheckStyle(Column.Style, [&] { return "column " + XlsxAddress::ColumnName(Column.First); });
        Previous = Column.Last;
    }
    // Corners must also be in order, top left first; a range given backwards is refused, not
    // turned round.
    for (const XlsxRangeRef& Range : Sheet.MergedCells)
        if (!XlsxAddress::InGrid(Range) || Range.First.Row > Range.Last.Row || Range.First.Col > Range.Last.Col)
            Refuse(Where + XlsxAddress::OutsideGridText("a merged range"));
}

// Runs before anything is written and settles what later steps take for granted: there is a
// visible sheet for ActiveSheet to find, each sheet kept as it came in has its part, and names are
// unique in their scope.
void Check(const XlsxPackage& Book)
{
    if (Book.Sheets.empty())
        Refuse("it has no sheets");
    if (std::none_of(Book.Sheets.begin(), Book.Sheets.end(),
                     [](const XlsxSheet& S) { return S.State == XlsxSheetState::Visible; }))
        Refuse("every sheet is hidden");
    for (std::size_t I = 0; I < Book.Sheets.size(); ++I) {
        const XlsxSheet& Sheet = Book.Sheets[I];
        if (std::string Fault = XlsxPackage::SheetNameFault(Sheet.Name); !Fault.empty())
            Refuse(Fault);
        // The lookup by name returns a single index, so of two sheets that share a name at least
        // one gets an index other than its own. The defined names below are tested the same way,
        // within their scope.
        if (Book.SheetIndex(Sheet.Name) != static_cast<int32_t>(I))
            Refuse("sheet name " + Quoted(Sheet.Name) + " is given twice");
        if (Sheet.Kind == XlsxSheetKind::Worksheet)
            CheckWorksheet(Sheet, Book.Styles.CellFormatCount());
        // Such a sheet is not built from the model; its XML comes from the kept parts, so without
        // that part the workbook would list a sheet that is not in the package.
        if (Sheet.Kind == XlsxSheetKind::Other && !Book.File.Parts.contains(Sheet.File.PartName))
            Refuse("sheet " + Quoted(Sheet.Name) + " has no part " + Sheet.File.PartName);
    }
    for (std::size_t I = 0; I < Book.DefinedNames.size(); ++I) {
        const XlsxDefinedName& Name = Book.DefinedNames[I];
        if (Name.Name.empty())
            Refuse("a defined name has no name");
        // LocalSheet is the sheet's position in the book, counted from 0, or -1 for a name that
        // belongs to the whole book. With 3 sheets, -1 to 2 are valid.
        if (Name.LocalSheet < -1 || Name.LocalSheet >= static_cast<int32_t>(Book.Sheets.size()))
            Refuse("defined name " + Quoted(Name.Name) + " belongs to a sheet the book does not have");
        if (Book.NameIndex(Name.Name, Name.LocalSheet) != static_cast<int32_t>(I))
            Refuse("defined name " + Quoted(Name.Name) + " is given twice in its scope");
    }
}

// Gives the sheet to open on: the book's choice if it exists and is visible, otherwise the first
// visible one. The final 0 is reached only when no sheet is visible, which Check has ruled out
// before Run calls this.
int32_t ActiveSheet(const XlsxPackage& Book)
{
    const int32_t Active = Book.ActiveSheet;
    if (Active >= 0 && Active < static_cast<int32_t>(Book.Sheets.size()) &&
        Book.Sheets[static_cast<std::size_t>(Active)].State == XlsxSheetState::Visible)
        return Active;
    for (std::size_t I = 0; I < Book.Sheets.size(); ++I)
        if (Book.Sheets[I].State == XlsxSheetState::Visible)
            return static_cast<int32_t>(I);
    return 0;
}

// Tells the workbook relationships that are made anew on each save from those carried over. The
// old ones of these types are dropped, so PlanSheets does not hold their ids back and
// WorkbookRelationships does not copy them.
bool MadeByWriter(const XlsxRelationship& Rel)
{
    return Rel.Type == XlsxOpc::WorksheetRel || Rel.Type == XlsxOpc::ChartsheetRel || Rel.Type == XlsxOpc::StylesRel ||
           Rel.Type == XlsxOpc::SharedStringsRel;
}

// Holds the state of one save. Run adds to the members and moves the entries out at the end, so an
// object serves for one call only. The book is held by reference and must outlive the writer.
class TBookWriter {
public:
    explicit TBookWriter(const XlsxPackage& Book) : FBook(Book) {}

    std::string Run()
    {
        Check(FBook);
        FActive = ActiveSheet(FBook);
        // Names of kept parts are reserved before any new name is chosen, together with the names
        // their relationships would take, so that a new part cannot land on either.
        for (const auto& [Name, Part] : FBook.File.Parts) {
            Reserve(Name);
            Reserve(XlsxOpc::RelationshipsPartOf(Name));
        }
        for (const std::string& Name :
             {FBook.File.WorkbookPart, XlsxOpc::RelationshipsPartOf(FBook.File.WorkbookPart),
              std::string(XlsxOpc::ContentTypesPart), std::string(XlsxOpc::PackageRelationshipsPart)})
            Reserve(Name);
        // Sheets are planned before the styles and strings, so a sheet keeps its own part name and
        // OwnPart moves the others out of its way.
        PlanSheets();
        FStylesPart = OwnPart(FBook.File.StylesPart, "xl/styles");
        FSharedStringsPart = OwnPart(FBook.File.SharedStringsPart, "xl/sharedStrings");

        // One table for the whole book: each worksheet is written with it, and its own XML can be
        // made only after the last of them. A book whose sheets add no strings gets neither the
        // part nor a relationship to it.
        XlsxSharedStringTable Strings;
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I) {
            const XlsxSheet& Sheet = FBook.Sheets[I];
            const bool Selected = static_cast<int32_t>(I) == FActive;
            if (Sheet.Kind == XlsxSheetKind::Worksheet)
                Add(FPlan[I].Part, XlsxSheetWriter::WorksheetXml(Sheet, Strings, Selected), XlsxOpc::WorksheetType);
            else if (Sheet.Kind == XlsxSheetKind::Chartsheet)
                Add(FPlan[I].Part, XlsxSheetWriter::ChartsheetXml(Sheet, Selected), XlsxOpc::ChartsheetType);
            else
                continue;
            // Not reached for sheets kept as they came in; AddKeptParts writes their part and its
            // relationships.
            AddRelationships(FPlan[I].Part, Sheet.File.Relationships);
        }
        Add(FStylesPart, FBook.Styles.Xml(), XlsxOpc::StylesType);
        if (!Strings.Empty())
            Add(FSharedStringsPart, Strings.Xml(), XlsxOpc::SharedStringsType);
        const std::vector<XlsxRelationship> WorkbookRels = WorkbookRelationships(!Strings.Empty());
        AddRelationships(FBook.File.WorkbookPart, WorkbookRels);
        Add(FBook.File.WorkbookPart, WorkbookXml(), FBook.File.WorkbookContentType);
        std::vector<XlsxRelationship> PackageRels = PackageRelationships();
        AddRelationships("", PackageRels);

        // The starting points for finding kept parts: the relationships of the package, the
        // workbook and each sheet, as they are now written. Roots holds pointers into these lists,
        // so they must stay alive and unmoved until AddKeptParts returns.
        std::vector<XlsxPackageFile::TSource> Roots = {{"", &PackageRels}, {FBook.File.WorkbookPart, &WorkbookRels}};
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I)
            Roots.emplace_back(FPlan[I].Part, &FBook.Sheets[I].File.Relationships);
        AddKeptParts(Roots);

        std::vector<XlsxZipEntry> Entries;
        Entries.reserve(FEntries.size() + 1);
        // Stands first in the archive but is made after all other parts, since it lists what Add
        // has recorded.
        Entries.push_back({std::string(XlsxOpc::ContentTypesPart), ContentTypesXml()});
        // The package's relationships and the workbook first, as spreadsheet programs write them.
        std::stable_partition(FEntries.begin(), FEntries.end(), [&](const XlsxZipEntry& E) {
            return E.Name == XlsxOpc::PackageRelationshipsPart || E.Name == FBook.File.WorkbookPart ||
                   E.Name == XlsxOpc::RelationshipsPartOf(FBook.File.WorkbookPart);
        });
        for (XlsxZipEntry& E : FEntries)
            Entries.push_back(std::move(E));
        return XlsxZip::Write(Entries);
    }

private:
    const XlsxPackage& FBook;
    int32_t FActive = 0;
    struct TPlan {
        std::string Part;
        std::string RelId;
        uint32_t SheetId = 0;
    };
    std::vector<TPlan> FPlan;
    std::string FStylesPart;
    std::string FSharedStringsPart;
    std::set<std::string> FReserved; // part names in use, lower case
    std::vector<XlsxZipEntry> FEntries;
    std::vector<std::pair<std::string, std::string>> FTypes; // written part -> content type

    // Part names in a package are compared without regard to case, so "xl/Styles.xml" also blocks
    // "xl/styles.xml". Reserving a name twice does no harm.
    void Reserve(const std::string& Name) { FReserved.insert(XlsxOpc::LowerName(Name)); }
    bool Free(const std::string& Name) const { return !FReserved.contains(XlsxOpc::LowerName(Name)); }

    // Records data and content type together, so that each entry added here is known to
    // ContentTypesXml.
    void Add(const std::string& Name, std::string Data, std::string_view Type)
    {
        FTypes.emplace_back(Name, std::string(Type));
        FEntries.push_back({Name, std::move(Data)});
    }

    // The part the book had for its styles or strings, unless another part
    // holds that name (one kept as it came in, a sheet): then Stem and the
    // first number that gives a free name. Reserved either way.
    std::string OwnPart(const std::string& Name, std::string_view Stem)
    {
        // If "xl/styles.xml" is taken, "xl/styles1.xml" is tried, then "xl/styles2.xml" and so on.
        std::string Part = Name;
        for (int N = 1; !Free(Part); ++N)
            Part = std::string(Stem) + std::to_string(N) + ".xml";
        Reserve(Part);
        return Part;
    }

    // Writes the relationships part that goes with Source, where an empty Source stands for the
    // package itself. A part with no relationships gets no such part.
    void AddRelationships(const std::string& Source, const std::vector<XlsxRelationship>& Rels)
    {
        if (Rels.empty())
            return;
        Add(XlsxOpc::RelationshipsPartOf(Source), XlsxOpc::RelationshipsXml(Rels), XlsxOpc::RelationshipsType);
    }

    // Parts, relationship ids and sheet ids for the sheets: theirs when they
    // have them and no other sheet does, new ones otherwise.
    void PlanSheets()
    {
        // Works in two passes. The first lets each sheet claim what it already has; the second
        // fills the gaps. In a single pass, a new sheet placed early could take a name or id that
        // a later sheet brought along.
        FPlan.resize(FBook.Sheets.size());
        std::set<std::string> Parts;
        std::set<std::string> Ids;
        std::set<uint32_t> SheetIds;
        // Ids of relationships that are carried over stay as they are, because kept workbook
        // elements may refer to them; a sheet with the same id gets a new one.
        for (const XlsxRelationship& Rel : FBook.File.WorkbookRelationships)
            if (!MadeByWriter(Rel))
                Ids.insert(Rel.Id);
        // Taken over all sheets before any number is given out, so new ids start above each
        // existing one. Sheet ids 3, 3 and 0 become 3, 4 and 5: the first keeps its own, the
        // repeated one and the missing one count on from 3.
        uint32_t MaxSheetId = 0;
        for (const XlsxSheet& Sheet : FBook.Sheets)
            MaxSheetId = std::max(MaxSheetId, Sheet.SheetId);
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I) {
            const XlsxSheet& Sheet = FBook.Sheets[I];
            TPlan& Plan = FPlan[I];
            const std::string Lower = XlsxOpc::LowerName(Sheet.File.PartName);
            // A sheet kept as it came in holds on to its name in any case, as its part is written
            // under that name. Other sheets keep theirs unless an earlier sheet has it, as a
            // copied sheet might.
            if (Sheet.Kind == XlsxSheetKind::Other || (!Sheet.File.PartName.empty() && !Parts.contains(Lower))) {
                Plan.Part = Sheet.File.PartName;
                Reserve(Plan.Part);
                Reserve(XlsxOpc::RelationshipsPartOf(Plan.Part));
            }
            Parts.insert(Lower);
            if (!Sheet.File.RelId.empty() && !Ids.contains(Sheet.File.RelId))
                Plan.RelId = Sheet.File.RelId;
            Ids.insert(Plan.RelId);
            // An id of 0 means none yet. The insert fails for an id an earlier sheet has claimed,
            // which leaves Plan.SheetId at 0 for the second pass.
            if (Sheet.SheetId != 0 && SheetIds.insert(Sheet.SheetId).second)
                Plan.SheetId = Sheet.SheetId;
        }
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I) {
            TPlan& Plan = FPlan[I];
            if (Plan.Part.empty()) {
                const bool Chart = FBook.Sheets[I].Kind == XlsxSheetKind::Chartsheet;
                for (int N = 1; Plan.Part.empty(); ++N) {
                    std::string Name = (Chart ? "xl/chartsheets/sheet" : "xl/worksheets/sheet") + std::to_string(N) + ".xml";
                    // The matching relationships name must be free too, or the sheet's
                    // relationships could fall on a part that is already there.
                    if (Free(Name) && Free(XlsxOpc::RelationshipsPartOf(Name)))
                        Plan.Part = std::move(Name);
                }
            }
            Reserve(Plan.Part);
            Reserve(XlsxOpc::RelationshipsPartOf(Plan.Part));
            // Takes the lowest free number: with rId1 and rId3 in use, the sheet gets rId2. The
            // loop does not run for a sheet that kept its id.
            for (int N = 1; Plan.RelId.empty(); ++N)
                if (std::string Id = "rId" + std::to_string(N); !Ids.contains(Id)) {
                    Plan.RelId = Id;
                    Ids.insert(Id);
                }
            if (Plan.SheetId == 0)
                Plan.SheetId = ++MaxSheetId;
        }
    }

    // Builds the workbook's list from the carried-over relationships, then the sheets, then styles
    // and strings. WithStrings must match whether the strings part is written, or the relationship
    // would point to nothing.
    std::vector<XlsxRelationship> WorkbookRelationships(bool WithStrings) const
    {
        std::vector<XlsxRelationship> Rels;
        for (const XlsxRelationship& Rel : FBook.File.WorkbookRelationships) {
            // The calculation chain lists the cells with formulas, so it is kept only while the
            // formulas are the same as when loaded. Without this relationship its part is no
            // longer reached from the workbook, and AddKeptParts can leave it out.
            if (MadeByWriter(Rel) ||
                (Rel.Type == XlsxOpc::CalcChainRel && FBook.FormulaDigest() != FBook.File.LoadedFormulas))
                continue;
            Rels.push_back(Rel);
        }
        const std::string& Workbook = FBook.File.WorkbookPart;
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I) {
            const XlsxSheet& Sheet = FBook.Sheets[I];
            const std::string_view Type = Sheet.Kind == XlsxSheetKind::Worksheet    ? XlsxOpc::WorksheetRel
                                          : Sheet.Kind == XlsxSheetKind::Chartsheet ? XlsxOpc::ChartsheetRel
                                                                                    : Sheet.File.RelType;
            // Uses the planned id, the same one AppendSheets writes into the sheet element; the
            // two must agree for the sheet to be found.
            Rels.push_back({FPlan[I].RelId, std::string(Type), XlsxOpc::RelativeTarget(Workbook, FPlan[I].Part), false});
        }
        // The new id is chosen from the list as it stands, so this comes after the sheets, whose
        // ids are already fixed. The strings follow for the same reason.
        Rels.push_back({XlsxOpc::NewRelationshipId(Rels), std::string(XlsxOpc::StylesRel),
                        XlsxOpc::RelativeTarget(Workbook, FStylesPart), false});
        if (WithStrings)
            Rels.push_back({XlsxOpc::NewRelationshipId(Rels), std::string(XlsxOpc::SharedStringsRel),
                            XlsxOpc::RelativeTarget(Workbook, FSharedStringsPart), false});
        return Rels;
    }

    // Keeps the package's relationships but allows one main document: the first such entry is
    // pointed at the workbook part, further ones are dropped, and one is added if there was none.
    std::vector<XlsxRelationship> PackageRelationships() const
    {
        std::vector<XlsxRelationship> Rels;
        bool Office = false;
        for (XlsxRelationship Rel : FBook.File.PackageRelationships) {
            if (Rel.Type == XlsxOpc::OfficeDocumentRel) {
                if (Office)
                    continue;
                Office = true;
                // The target is resolved from the package root, so the part name serves as it is,
                // with no RelativeTarget.
                Rel.Target = FBook.File.WorkbookPart;
                Rel.External = false;
            }
            Rels.push_back(std::move(Rel));
        }
        if (!Office)
            Rels.push_back({XlsxOpc::NewRelationshipId(Rels), std::string(XlsxOpc::OfficeDocumentRel),
                            FBook.File.WorkbookPart, false});
        return Rels;
    }

    // Finds the prefix the workbook's root already binds to the relationships namespace, so the
    // sheets' id attributes match it: "xmlns:rel" gives "rel:". A default namespace would not do,
    // because it does not apply to attributes.
    std::string RelationshipPrefix() const
    {
        for (const auto& [Name, Value] : FBook.File.WorkbookRootAttributes.Items)
            if (Name.substr(0, 6) == "xmlns:" && Value == XlsxOpc::RelationshipsNs)
                return Name.substr(6) + ":";
        return "r:";
    }

    std::string WorkbookXml() const
    {
        std::string Out;
        // A copy, since the namespace declaration may have to be added and the book is not to
        // change.
        XlsxAttributes Root = FBook.File.WorkbookRootAttributes;
        const std::string R = RelationshipPrefix();
        if (R == "r:" && !Root.Find("xmlns:r"))
            Root.Set("xmlns:r", std::string(XlsxOpc::RelationshipsNs));
        XlsxPartWriter::AppendRoot(Out, "workbook", Root);
        // Decides who writes the views. A kept bookViews element is patched with the active tab;
        // only without one does the slot below make its own, so the element does not appear twice.
        const bool KeptViews = std::any_of(FBook.File.WorkbookElements.begin(), FBook.File.WorkbookElements.end(),
                                           [](const XlsxRawElement& E) {
                                               return XlsxXmlParse::LocalName(E.Name.c_str()) == "bookViews";
                                           });
        // Empty for the first sheet, because activeTab is 0 when it is left out.
        const std::string ActiveTab = FActive == 0 ? std::string() : std::to_string(FActive);
        // The schema fixes the order of the workbook's children, so each generated element carries
        // its rank for AppendBody to place it among the kept ones. The lambdas refer to locals
        // here and are valid only within this call.
        const std::vector<XlsxPartWriter::TSlot> Slots = {
            {XlsxSchemaOrder::WorkbookRank("workbookPr"),
             [&](std::string& O) {
                 if (FBook.CodeName.empty() && FBook.File.WorkbookPrAttributes.Empty())
                     return;
                 O += "<workbookPr";
                 if (!FBook.CodeName.empty())
                     AppendAttribute(O, "codeName", FBook.CodeName);
                 XlsxPartWriter::AppendAttributes(O, FBook.File.WorkbookPrAttributes);
                 O += "/>";
             }},
            {XlsxSchemaOrder::WorkbookRank("bookViews"),
             [&](std::string& O) {
                 if (!KeptViews && !ActiveTab.empty())
                     O += "<bookViews><workbookView activeTab=\"" + ActiveTab + "\"/></bookViews>";
             }},
            {XlsxSchemaOrder::WorkbookRank("sheets"), [&](std::string& O) { AppendSheets(O, R); }},
            {XlsxSchemaOrder::WorkbookRank("definedNames"), [&](std::string& O) { AppendDefinedNames(O); }},
        };
        XlsxPartWriter::AppendBody(Out, FBook.File.WorkbookElements, Slots,
                                   [&](std::string& O, const XlsxRawElement& E) {
                                       if (XlsxXmlParse::LocalName(E.Name.c_str()) == "bookViews")
                                           O += XlsxPartWriter::PatchViews(E.Xml, "activeTab", ActiveTab);
                                       else
                                           O += E.Xml;
                                   });
        Out += "</workbook>";
        return Out;
    }

    // The order of the elements matters: activeTab and localSheetId count sheets by position in
    // this list, not by sheetId. It is the order of FBook.Sheets, which FActive and LocalSheet
    // also index.
    void AppendSheets(std::string& Out, const std::string& RelPrefix) const
    {
        Out += "<sheets>";
        for (std::size_t I = 0; I < FBook.Sheets.size(); ++I) {
            const XlsxSheet& Sheet = FBook.Sheets[I];
            Out += "<sheet";
            AppendAttribute(Out, "name", Sheet.Name);
            AppendAttribute(Out, "sheetId", static_cast<int64_t>(FPlan[I].SheetId));
            // A visible sheet gets no state attribute, as visible is the default.
            if (Sheet.State == XlsxSheetState::Hidden)
                AppendAttribute(Out, "state", "hidden");
            else if (Sheet.State == XlsxSheetState::VeryHidden)
                AppendAttribute(Out, "state", "veryHidden");
            AppendAttribute(Out, RelPrefix + "id", FPlan[I].RelId);
            Out += "/>";
        }
        Out += "</sheets>";
    }

    void AppendDefinedNames(std::string& Out) const
    {
        if (FBook.DefinedNames.empty())
            return;
        Out += "<definedNames>";
        for (const XlsxDefinedName& Name : FBook.DefinedNames) {
            Out += "<definedName";
            AppendAttribute(Out, "name", Name.Name);
            XlsxPartWriter::AppendAttributes(Out, Name.Extra);
            // Left out for -1, which makes the name valid in the whole book.
            if (Name.LocalSheet >= 0)
                AppendAttribute(Out, "localSheetId", Name.LocalSheet);
            if (Name.Hidden)
                AppendAttribute(Out, "hidden", "1");
            Out += '>';
            XlsxXmlText::AppendText(Out, Name.Formula);
            Out += "</definedName>";
        }
        Out += "</definedNames>";
    }

    // The kept parts something written refers to, and those nothing referred to when loaded.
    void AddKeptParts(const std::vector<XlsxPackageFile::TSource>& Roots)
    {
        // Sheets kept as they came in are passed as reached from the start, so their parts and
        // whatever these refer to are written.
        std::vector<std::string> Seeds;
        for (const XlsxSheet& Sheet : FBook.Sheets)
            if (Sheet.Kind == XlsxSheetKind::Other)
                Seeds.push_back(Sheet.File.PartName);
        const std::set<std::string> Reached = FBook.File.ReachedParts(Roots, Seeds);
        for (const auto& [Name, Part] : FBook.File.Parts) {
            // Leaves out a part that was referred to when loaded but no longer is, such as a
            // drawing whose sheet has been removed. A part that nothing referred to even then has
            // lost nothing and is kept.
            if (!Reached.contains(Name) && Part.Referenced)
                continue;
            Add(Name, Part.Data, Part.ContentType);
            AddRelationships(Name, Part.Relationships);
        }
    }

    // Must run after the last Add, because it works from FTypes.
    std::string ContentTypesXml() const
    {
        XlsxContentTypes Types;
        Types.Defaults = FBook.File.DefaultContentTypes;
        // Supplies the two defaults the writer's own parts count on, but a default the book
        // already has for either extension stays as loaded.
        for (const auto& [Extension, Type] :
             {std::pair<std::string, std::string>{"rels", std::string(XlsxOpc::RelationshipsType)},
              {"xml", "application/xml"}})
            if (Types.DefaultOf(Extension).empty())
                Types.Defaults.emplace_back(Extension, Type);
        for (const auto& [Name, Type] : FTypes) {
            const std::size_t Slash = Name.rfind('/');
            const std::size_t Dot = Name.rfind('.');
            // The extension is what follows the last dot, provided that dot is in the last
            // segment: "_rels/.rels" gives "rels", while "a.b/c" gives none.
            const std::string Extension =
                Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash) ? "" : Name.substr(Dot + 1);
            // Only parts whose type differs from their extension's default are listed by name.
            // With "xml" at application/xml, a worksheet part needs an entry of its own; a .rels
            // part usually does not.
            if (!Type.empty() && Types.DefaultOf(Extension) != Type)
                Types.Overrides.emplace_back(Name, Type);
        }
        return XlsxOpc::ContentTypesXml(Types);
    }
};

} // namespace

// Returns the whole archive as bytes in memory. A new writer is made for each call, so saves share
// no state, and the book itself is not changed.
std::string Save(const XlsxPackage& Book)
{
    return TBookWriter(Book).Run();
}

} // namespace XlsxWriter
