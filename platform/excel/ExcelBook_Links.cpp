// A workbook's links to other files: the external link parts the package
// carries, and breaking them into values.

#include "platform/excel/ExcelBook.h"

#include "platform/excel/XlsxFormulaText.h"
#include "platform/excel/XlsxXmlParse.h"

#include <pugixml.hpp>

#include <charconv>

namespace Excel::Detail {

namespace {

// Compares local names, so the attribute is found under whatever prefix the file uses ("r:id");
// the first match wins. The text belongs to Node's document and goes with it.
const char* RelIdOf(pugi::xml_node Node) {
    for (pugi::xml_attribute A : Node.attributes())
        if (XlsxXmlParse::LocalName(A.name()) == "id")
            return A.value();
    return "";
}

XlsxRawElement* ReferencesElement(XlsxPackage& Book) {
    for (XlsxRawElement& E : Book.File.WorkbookElements)
        if (XlsxXmlParse::LocalName(E.Name.c_str()) == "externalReferences")
            return &E;
    return nullptr;
}

// Formula text F with the link numbers "[n]" above Removed lowered by one;
// Uses tells whether it refers to link Removed itself. Text literals stay.
std::string Renumber(std::string_view F, int32_t Removed, bool& Uses) {
    std::string Out;
    Out.reserve(F.size());
    for (std::size_t P = 0; P < F.size();) {
        // Quoted text is copied whole, so a "[2]" inside it stays. Sheet names in apostrophes get
        // no such pass: in '[2]Лист 1'!A1 the number is a link number.
        if (F[P] == '"') {
            const std::size_t End = XlsxFormulaText::QuotedEnd(F, P);
            Out.append(F.substr(P, End - P));
            P = End;
            continue;
        }
        if (F[P] == '[') {
            const std::size_t Close = F.find(']', P);
            int32_t N = 0;
            // Only brackets around a whole number count as a link; "[]", "[Сумма]" or an unclosed
            // "[" fall through and are copied as they stand.
            if (Close != std::string_view::npos && Close > P + 1) {
                const auto R = std::from_chars(F.data() + P + 1, F.data() + Close, N);
                if (R.ec == std::errc() && R.ptr == F.data() + Close) {
                    // Set but never reset here, so the caller starts it at false. With Removed =
                    // 2, "[1]A!B1+[3]A!B1" becomes "[1]A!B1+[2]A!B1" and leaves Uses alone; a
                    // "[2]" is written back unchanged and sets it.
                    Uses = Uses || N == Removed;
                    Out += '[';
                    Out += std::to_string(N > Removed ? N - 1 : N);
                    Out += ']';
                    P = Close + 1;
                    continue;
                }
            }
        }
        Out += F[P++];
    }
    return Out;
}

} // namespace

// Follows each child of externalReferences through its id to a workbook relationship, from there
// to a package part, and reads kind and source from the part's XML. An entry that fails a lookup
// is left out without an error.
std::vector<TBookData::TLink> TBookData::Links() const {
    std::vector<TLink> Out;
    const XlsxRawElement* Refs = ReferencesElement(const_cast<XlsxPackage&>(FShell));
    if (!Refs)
        return Out;
    pugi::xml_document Doc;
    if (!Doc.load_string(Refs->Xml.c_str()))
        return Out;
    int32_t Number = 0;
    for (pugi::xml_node Ref : Doc.document_element().children()) {
        if (Ref.type() != pugi::node_element)
            continue;
        // Counted before the lookups, because formulas name a link by its place in the list: when
        // the second link's part is missing, the third is still 3.
        ++Number;
        TLink L;
        L.Number = Number;
        L.RelId = RelIdOf(Ref);
        const XlsxRelationship* Rel = nullptr;
        for (const XlsxRelationship& R : FShell.File.WorkbookRelationships)
            if (R.Id == L.RelId)
                Rel = &R;
        if (!Rel)
            continue;
        const auto Part = FShell.File.Parts.find(XlsxOpc::ResolveTarget(FShell.File.WorkbookPart, Rel->Target));
        if (Part == FShell.File.Parts.end())
            continue;
        pugi::xml_document Link;
        if (!Link.load_buffer(Part->second.Data.data(), Part->second.Data.size()))
            continue;
        for (pugi::xml_node Kind : Link.document_element().children()) {
            const std::string_view Name = XlsxXmlParse::LocalName(Kind.name());
            if (Name == "externalBook" || Name == "oleLink") {
                L.Type = Name == "externalBook" ? xlExcelLinks : xlOLELinks;
                // This id is looked up in the link part's own relationships, not the workbook's.
                // Without a match the link is still listed, its Source not set.
                const std::string Id = RelIdOf(Kind);
                for (const XlsxRelationship& R : Part->second.Relationships)
                    if (R.Id == Id)
                        L.Source = R.Target;
            } else if (Name == "ddeLink") {
                L.Type = xlOLELinks;
                L.Source = std::string(Kind.attribute("ddeService").value()) + "|" + Kind.attribute("ddeTopic").value();
            }
        }
        if (L.Type != 0)
            Out.push_back(std::move(L));
    }
    return Out;
}

// Rewrites cells and names first, then the package. Links above this one move down by one, so a
// TLink read earlier may carry an old Number: call Links() again before breaking another.
void TBookData::BreakLink(const TLink& Link) {
    // Cells that use the link keep the value they show; the others follow the
    // links' new numbers.
    for (std::size_t I = 0; I < FEntries.size(); ++I) {
        if (!IsWorksheet(I))
            continue;
        calc::Sheet& S = CalcSheet(I);
        struct TChange {
            calc::CellAddress At;
            calc::CellAttributes Attributes;
            std::shared_ptr<const TCellExtra> Extra;
        };
        // Gathered first and applied after the walk, so that no cell is altered while ForEachCell
        // is going over them.
        std::vector<TChange> Changed;
        S.ForEachCell(calc::RangeAddress::Rows(0, calc::MaxRows - 1), [&](calc::CellAddress A, const calc::CellView& V) {
            const TCellExtra* E = Extra(V.Attributes.Tag);
            if (!E || !E->Frozen())
                return;
            bool Uses = false;
            std::string Text = Renumber(E->FrozenFormula, Link.Number, Uses);
            auto Kept = std::make_shared<TCellExtra>(*E);
            if (Uses) {
                // Only the formula leaves the copy: rich text and metadata stay, and the value in
                // the sheet is not touched.
                Kept->FrozenKind = XlsxFormulaKind::None;
                Kept->FrozenFormula.clear();
                Kept->FormulaAttributes = {};
            } else if (Text != E->FrozenFormula) {
                Kept->FrozenFormula = std::move(Text);
            } else {
                return;
            }
            Changed.push_back({A, V.Attributes, std::move(Kept)});
        });
        for (TChange& C : Changed) {
            const TCellExtra& E = *C.Extra;
            // An extra with nothing left to hold is not stored again; the cell gets a contentless
            // tag instead.
            const bool Nothing = !E.Frozen() && !E.Rich && !E.CellMetadata && !E.ValueMetadata;
            C.Attributes.Tag = Nothing ? ContentlessTag(I, C.At, C.Attributes.Style) : AddExtra(C.Extra);
            S.SetAttributes(C.At, C.Attributes);
        }
    }
    for (const calc::DefinedNameInfo& N : Calc.Names()) {
        const std::string Definition = Calc.NameDefinition(N.Name, N.Scope).value_or("");
        bool Uses = false;
        const std::string Text = Renumber(Definition, Link.Number, Uses);
        if (Uses)
            Calc.DefineName(N.Name, "=#REF!", calc::Notation::English(), N.Scope);
        else if (Text != Definition)
            Calc.DefineName(N.Name, Text, calc::Notation::English(), N.Scope);
    }
    // The package keeps its own list of names, with formulas written without the leading "=", so
    // it needs the same pass.
    for (XlsxDefinedName& N : FShell.DefinedNames) {
        bool Uses = false;
        const std::string Text = Renumber(N.Formula, Link.Number, Uses);
        N.Formula = Uses ? "#REF!" : Text;
    }

    // The link itself goes; nothing refers to its part any more, so the
    // next save leaves it out.
    std::erase_if(FShell.File.WorkbookRelationships, [&](const XlsxRelationship& R) { return R.Id == Link.RelId; });
    XlsxRawElement* Refs = ReferencesElement(FShell);
    if (!Refs)
        return;
    pugi::xml_document Doc;
    if (!Doc.load_string(Refs->Xml.c_str()))
        return;
    pugi::xml_node Root = Doc.document_element();
    for (pugi::xml_node Ref = Root.first_child(); Ref;) {
        // Taken beforehand, since Ref cannot be stepped from once remove_child has destroyed it.
        const pugi::xml_node Next = Ref.next_sibling();
        if (Ref.type() == pugi::node_element && Link.RelId == RelIdOf(Ref))
            Root.remove_child(Ref);
        Ref = Next;
    }
    // With its last link gone the whole element is dropped, not kept empty. Refs points into the
    // list being erased from, so it must not be used afterwards.
    if (!Root.first_child()) {
        std::erase_if(FShell.File.WorkbookElements, [&](const XlsxRawElement& E) { return &E == Refs; });
        return;
    }
    Refs->Xml = XlsxXmlParse::ElementXml(Root);
}

} // namespace Excel::Detail
