/*
 * Builds a complete copy of a sheet first and puts it into the target book last. A TCopier made
 * for the one call translates whatever depends on the book: style numbers, differential formats
 * and the parts reached through relationships, remembering each translation so that shared things
 * stay shared. Names are chosen before the cells are gone through, because formulas need the new
 * sheet name. Defined names are collected before the insertion and added after it, when the place
 * of the copy is known.
 */
#include "platform/excel/XlsxSheetCopy.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxFormulaText.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/rtl/StrUtils.h"

#include <map>
#include <set>
#include <unordered_map>

namespace XlsxSheetCopy {

namespace {

// Sheet names are limited in UTF-16 units, not bytes or characters: a character from 0x10000 up,
// such as an emoji, counts as two.
std::size_t Utf16Length(std::string_view S)
{
    std::size_t Units = 0;
    std::size_t Pos = 0;
    while (Pos < S.size())
        Units += Utf8Next(S, Pos) >= 0x10000 ? 2 : 1;
    return Units;
}

// Name, or "Name (2)", "Name (3)"... the first the book does not have, cut to 31 characters.
std::string FreeSheetName(const XlsxPackage& Book, const std::string& Name)
{
    if (Book.SheetIndex(Name) < 0)
        return Name;
    // A copy of a copy counts on: "Лист1 (2)" gives "Лист1 (3)".
    std::string Stem = Name;
    const std::size_t Open = Name.rfind(" (");
    // Only a suffix of digits in brackets is taken off. In "Plan (12)" the bracket opens at 5 and
    // the first non-digit after it is the last character, so the stem is "Plan"; "Plan ()" has no
    // digit and stays whole.
    if (Open != std::string::npos && Name.back() == ')' && Open + 3 < Name.size() &&
        Name.find_first_not_of("0123456789", Open + 2) == Name.size() - 1)
        Stem = Name.substr(0, Open);
    for (int N = 2;; ++N) {
        const std::string Suffix = " (" + std::to_string(N) + ")";
        std::string Base = Stem;
        // Cut anew from the whole stem for each suffix, a character at a time so that none is
        // split. A stem of 31 units keeps 27 before " (2)" and 26 before " (10)".
        while (!Base.empty() && Utf16Length(Base) + Suffix.size() > 31)
            Base = Utf8Copy(Base, 0, Utf8Length(Base) - 1);
        if (Book.SheetIndex(Base + Suffix) < 0)
            return Base + Suffix;
    }
}

std::string FreeCodeName(const XlsxPackage& Book, const std::string& CodeName)
{
    const auto Taken = [&](const std::string& Name) {
        if (AnsiSameText(Book.CodeName, Name))
            return true;
        for (const XlsxSheet& S : Book.Sheets)
            if (AnsiSameText(S.CodeName, Name))
                return true;
        return false;
    };
    // An empty code name stays empty and is never numbered. The workbook's own code name counts as
    // taken too, and letter case makes no difference.
    if (CodeName.empty() || !Taken(CodeName))
        return CodeName;
    // The number goes after the whole name: a taken "Sheet1" becomes "Sheet11", then "Sheet12".
    for (int N = 1;; ++N)
        if (!Taken(CodeName + std::to_string(N)))
            return CodeName + std::to_string(N);
}

// Carries over what belongs to a book rather than to a sheet. It keeps references to both
// packages, which may be the same one; style numbers then stay as they are, but parts are still
// copied.
class TCopier {
public:
    TCopier(XlsxPackage& To, const XlsxPackage& From) : FTo(To), FFrom(From)
    {
        // Names are compared in lower case, as part names differing only in case are the same
        // part. Sheets are added from their own list.
        for (const auto& [Name, Part] : To.File.Parts)
            FTaken.insert(XlsxOpc::LowerName(Name));
        for (const XlsxSheet& S : To.Sheets)
            FTaken.insert(XlsxOpc::LowerName(S.File.PartName));
    }

    uint32_t Style(uint32_t Xf)
    {
        if (&FTo == &FFrom)
            return Xf;
        // The 0 only holds the place until the import gives the real number; a style used by many
        // cells is imported once.
        const auto [It, New] = FStyles.emplace(Xf, 0);
        if (New)
            It->second = FTo.Styles.Import(FFrom.Styles, Xf);
        return It->second;
    }

    // Kept conditional formatting with its formats taken into the book's styles.
    std::string ConditionalFormats(const std::string& Xml)
    {
        if (&FTo == &FFrom)
            return Xml;
        pugi::xml_document Doc;
        // XML that does not parse is handed back unchanged rather than failing the copy.
        if (!Doc.load_buffer(Xml.data(), Xml.size(), XlsxXmlParse::DefaultOptions))
            return Xml;
        for (pugi::xml_node Rule = Doc.document_element().first_child(); Rule; Rule = Rule.next_sibling()) {
            pugi::xml_attribute Dxf = Rule.attribute("dxfId");
            if (!XlsxXmlParse::IsNamed(Rule, "cfRule") || !Dxf)
                continue;
            const uint32_t Index = Dxf.as_uint(UINT32_MAX);
            // Rules with the same dxfId share one imported format.
            const auto [It, New] = FDifferentials.emplace(Index, 0);
            if (New)
                It->second = FTo.Styles.ImportDifferential(FFrom.Styles, Index);
            Dxf.set_value(It->second);
        }
        return XlsxXmlParse::ElementXml(Doc.document_element());
    }

    // The relationships of a copied part, their targets copied too.
    std::vector<XlsxRelationship> Relationships(const std::string& Source, const std::vector<XlsxRelationship>& Rels)
    {
        std::vector<XlsxRelationship> Copied = Rels;
        for (XlsxRelationship& Rel : Copied) {
            if (Rel.External)
                continue;
            const std::string Target = XlsxOpc::ResolveTarget(Source, Rel.Target);
            // The leading slash makes the target absolute, so it holds wherever the copied source
            // part ends up. A target that is not among the parts of From keeps its old text.
            if (const std::string Copy = Part(Target); !Copy.empty())
                Rel.Target = "/" + Copy;
        }
        return Copied;
    }

private:
    XlsxPackage& FTo;
    const XlsxPackage& FFrom;
    std::unordered_map<uint32_t, uint32_t> FStyles;
    std::unordered_map<uint32_t, uint32_t> FDifferentials;
    std::map<std::string, std::string> FParts; // source part -> its copy
    std::set<std::string> FTaken;

    // The copy of a part of From, made once; empty when From has no such part.
    std::string Part(const std::string& Name)
    {
        const auto Done = FParts.find(Name);
        if (Done != FParts.end())
            return Done->second;
        const XlsxPart* Source = nullptr;
        std::string SourceName;
        // The source is found before anything is added to the target, since both may be the same
        // collection.
        for (const auto& [N, P] : FFrom.File.Parts)
            if (XlsxOpc::LowerName(N) == XlsxOpc::LowerName(Name)) {
                Source = &P;
                SourceName = N;
            }
        if (!Source)
            return {};
        const std::string Copy = FreePartName(SourceName);
        // Recorded before the relationships are followed: two parts that refer to each other would
        // otherwise copy one another without end.
        FParts.emplace(Name, Copy);
        XlsxPart Part = *Source;
        Part.Referenced = true;
        Part.Relationships = Relationships(SourceName, Source->Relationships);
        FTo.File.Parts[Copy] = std::move(Part);
        return Copy;
    }

    // "xl/drawings/drawing1.xml" -> "xl/drawings/drawing2.xml", the first not taken.
    std::string FreePartName(const std::string& Name)
    {
        const std::size_t Slash = Name.rfind('/');
        const std::size_t Dot = Name.rfind('.');
        // A dot counts as the start of an extension only after the last slash, so "xl/a.b/item3"
        // has none and its number is still found at the end.
        const std::size_t StemEnd = Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash) ? Name.size() : Dot;
        std::size_t DigitsStart = StemEnd;
        while (DigitsStart > 0 && Name[DigitsStart - 1] >= '0' && Name[DigitsStart - 1] <= '9')
            --DigitsStart;
        const std::string Stem = Name.substr(0, DigitsStart);
        const std::string Extension = Name.substr(StemEnd);
        for (int N = 1;; ++N) {
            std::string Candidate = Stem + std::to_string(N) + Extension;
            // The insertion both tests the name and reserves it for later calls. A name whose
            // relationships part is already there is passed over, so the copy does not pick up
            // relationships that are not its own.
            if (FTaken.insert(XlsxOpc::LowerName(Candidate)).second &&
                !FTaken.contains(XlsxOpc::LowerName(XlsxOpc::RelationshipsPartOf(Candidate))))
                return Candidate;
        }
    }
};

} // namespace

XlsxSheet& Copy(XlsxPackage& To, const XlsxPackage& From, std::size_t Index, std::size_t Position)
{
    if (Index >= From.Sheets.size())
        throw EXlsxError("There is no sheet " + std::to_string(Index + 1) + " to copy");
    const XlsxSheet& Source = From.Sheets[Index];
    if (Source.Kind == XlsxSheetKind::Other)
        throw EXlsxError("Sheet \"" + Source.Name + "\" is a dialog or macro sheet, which is not copied");

    TCopier Copier(To, From);
    XlsxSheet Sheet = Source;
    Sheet.Name = FreeSheetName(To, Source.Name);
    Sheet.CodeName = FreeCodeName(To, Source.CodeName);
    // The id, relationship id and part name identify the source within its book, so the copy
    // starts without them. The source's part name is still needed to resolve its relative targets.
    Sheet.SheetId = 0;
    Sheet.File.RelId.clear();
    Sheet.File.Relationships = Copier.Relationships(Source.File.PartName, Source.File.Relationships);
    Sheet.File.PartName.clear();
    const bool Renamed = !AnsiSameStr(Sheet.Name, Source.Name);
    for (auto& [At, Cell] : Sheet.Cells) {
        Cell.Style = Copier.Style(Cell.Style);
        if (Renamed && Cell.HasFormula())
            Cell.Formula = XlsxFormulaText::RenameSheet(Cell.Formula, Source.Name, Sheet.Name);
    }
    for (auto& [Row, Props] : Sheet.Rows)
        Props.Style = Copier.Style(Props.Style);
    for (XlsxColumn& Column : Sheet.Columns)
        Column.Style = Copier.Style(Column.Style);
    for (XlsxRawElement& Element : Sheet.File.Elements)
        if (XlsxXmlParse::LocalName(Element.Name.c_str()) == "conditionalFormatting")
            Element.Xml = Copier.ConditionalFormats(Element.Xml);

    // The names that come along (and whether each is the copy's own), taken
    // before the sheet moves the indexes.
    std::vector<std::pair<XlsxDefinedName, bool>> Names;
    const auto At = static_cast<int32_t>(Index);
    for (const XlsxDefinedName& Name : From.DefinedNames) {
        // Sheet-level names come along in either case. Book-level ones that refer to the sheet
        // come only from another book; within the same book they go on meaning the original.
        const bool Local = Name.LocalSheet == At;
        const bool Global = Name.LocalSheet < 0 && XlsxFormulaText::RefersToSheet(Name.Formula, Source.Name);
        if (!Local && !(Global && &To != &From))
            continue;
        XlsxDefinedName Copy = Name;
        Copy.Formula = XlsxFormulaText::RenameSheet(Name.Formula, Source.Name, Sheet.Name);
        // A book-level name the book has already stays with the copy alone.
        Names.emplace_back(std::move(Copy), Local || To.NameIndex(Name.Name) >= 0);
    }

    // A position past the end appends: 10 in a book of three sheets gives place 3. From here on
    // Source is not used, as inserting into the same book may move its sheets.
    const std::size_t Place = std::min(Position, To.Sheets.size());
    XlsxSheet& Placed = To.InsertSheet(Place, std::move(Sheet));
    for (auto& [Name, Own] : Names) {
        Name.LocalSheet = Own ? static_cast<int32_t>(Place) : -1;
        // A name already present at the same level is kept and the incoming one dropped.
        if (To.NameIndex(Name.Name, Name.LocalSheet) < 0)
            To.DefinedNames.push_back(std::move(Name));
    }
    return Placed;
}

} // namespace XlsxSheetCopy
