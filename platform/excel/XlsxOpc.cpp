/*
 * Reads and writes the package's relationship and content-type XML and translates between part
 * names and the targets written in relationships. The parsers load the text through XlsxXmlParse,
 * raise on missing types and repeated keys, and return plain structs; the writers turn such
 * structs back into XML in stored order without repeating those checks. Override names are held
 * without a leading slash, which is removed on reading and put back on writing. Content types are
 * looked up without regard to ASCII case, while overrides keep their spelling for output.
 */
#include "platform/excel/XlsxOpc.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxXmlParse.h"
#include "platform/excel/XlsxXmlText.h"

#include <unordered_set>

namespace {

constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

std::string_view ExtensionOf(std::string_view PartName)
{
    const std::size_t Slash = PartName.rfind('/');
    const std::size_t Dot = PartName.rfind('.');
    // A dot in a folder is no extension: "xl/v1.2/data" has none, while "_rels/.rels" gives
    // "rels".
    if (Dot == std::string_view::npos || (Slash != std::string_view::npos && Dot < Slash))
        return {};
    return PartName.substr(Dot + 1);
}

} // namespace

std::string XlsxContentTypes::DefaultOf(std::string_view Extension) const
{
    // Only the argument is lowered: Defaults has to hold lower-case extensions, as
    // ParseContentTypes stores them, or an entry with capitals is never found.
    const std::string Lower = XlsxOpc::LowerName(Extension);
    for (const auto& [Ext, Type] : Defaults)
        if (Ext == Lower)
            return Type;
    return {};
}

std::string XlsxContentTypes::TypeOf(std::string_view PartName) const
{
    const std::string Lower = XlsxOpc::LowerName(PartName);
    for (const auto& [Name, Type] : Overrides)
        if (XlsxOpc::LowerName(Name) == Lower)
            return Type;
    return DefaultOf(ExtensionOf(PartName));
}

namespace XlsxOpc {

std::string LowerName(std::string_view Name)
{
    std::string L(Name);
    for (char& C : L)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return L;
}

std::string RelationshipsPartOf(std::string_view PartName)
{
    if (PartName.empty())
        return std::string(PackageRelationshipsPart);
    const std::size_t Slash = PartName.rfind('/');
    if (Slash == std::string_view::npos)
        return "_rels/" + std::string(PartName) + ".rels";
    return std::string(PartName.substr(0, Slash + 1)) + "_rels/" + std::string(PartName.substr(Slash + 1)) + ".rels";
}

bool IsRelationshipsPart(std::string_view Name, std::string& Source)
{
    constexpr std::string_view Suffix = ".rels";
    // The length is tested first because the unsigned subtraction would wrap on a shorter name.
    if (Name.size() < Suffix.size() || LowerName(Name.substr(Name.size() - Suffix.size())) != Suffix)
        return false;
    const std::size_t Slash = Name.rfind('/');
    const std::string_view Folder = Slash == std::string_view::npos ? std::string_view() : Name.substr(0, Slash);
    const std::string_view File = Slash == std::string_view::npos ? Name : Name.substr(Slash + 1);
    const std::size_t FolderSlash = Folder.rfind('/');
    const std::string_view Last = FolderSlash == std::string_view::npos ? Folder : Folder.substr(FolderSlash + 1);
    if (LowerName(Last) != "_rels")
        return false;
    const std::string_view Parent =
        FolderSlash == std::string_view::npos ? std::string_view() : Folder.substr(0, FolderSlash + 1);
    // From "xl/_rels/workbook.xml.rels", Parent is "xl/" and File loses its suffix, giving
    // "xl/workbook.xml"; "_rels/.rels" leaves both empty, which stands for the package. Source is
    // written only when the result is true.
    Source = std::string(Parent) + std::string(File.substr(0, File.size() - Suffix.size()));
    return true;
}

std::string ResolveTarget(std::string_view Source, std::string_view Target)
{
    std::vector<std::string_view> Segments;
    const auto Push = [&](std::string_view Path) {
        std::size_t Start = 0;
        // Without a further slash End is the size, so the last segment is still handled and Start
        // then passes the size and ends the loop.
        while (Start <= Path.size()) {
            const std::size_t End = std::min(Path.find('/', Start), Path.size());
            const std::string_view Segment = Path.substr(Start, End - Start);
            if (Segment == "..") {
                if (Segments.empty())
                    return false;
                Segments.pop_back();
            } else if (!Segment.empty() && Segment != ".") {
                Segments.push_back(Segment);
            }
            Start = End + 1;
        }
        return true;
    };
    // An empty target gives the same empty result as one that leaves the package, so callers
    // cannot tell the two apart.
    if (Target.empty())
        return {};
    if (Target.front() != '/') {
        const std::size_t Slash = Source.rfind('/');
        // Only the folder is pushed, since a target is relative to it and not to the part: after
        // "xl/worksheets", "../drawings/d1.xml" pops "worksheets" and adds two segments.
        if (Slash != std::string_view::npos && !Push(Source.substr(0, Slash)))
            return {};
    }
    if (!Push(Target))
        return {};
    std::string Name;
    for (const std::string_view Segment : Segments) {
        if (!Name.empty())
            Name += '/';
        Name += Segment;
    }
    return Name;
}

std::string RelativeTarget(std::string_view Source, std::string_view Part)
{
    const std::size_t Slash = Source.rfind('/');
    const std::string_view Folder = Slash == std::string_view::npos ? std::string_view() : Source.substr(0, Slash + 1);
    // Folder ends in its slash, so "xl/work/" is no prefix of "xl/worksheets/sheet1.xml". A source
    // at the root has an empty folder, which matches any part.
    if (Part.substr(0, Folder.size()) == Folder)
        return std::string(Part.substr(Folder.size()));
    // Outside the folder the absolute form is used instead of ".." steps; ResolveTarget reads
    // both. A folder that differs only in case also lands here.
    return "/" + std::string(Part);
}

std::vector<XlsxRelationship> ParseRelationships(std::string_view Part, std::string_view Text)
{
    pugi::xml_document Doc;
    const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, Part, Text, "Relationships", "Relationships");
    std::vector<XlsxRelationship> Relationships;
    std::unordered_set<std::string> Ids;
    for (pugi::xml_node R = Root.first_child(); R; R = R.next_sibling()) {
        if (!XlsxXmlParse::IsNamed(R, "Relationship"))
            continue;
        // pugixml gives an empty string for a missing attribute, so absent and empty look alike
        // below; any TargetMode other than exactly "External" counts as internal.
        XlsxRelationship Rel{R.attribute("Id").value(), R.attribute("Type").value(), R.attribute("Target").value(),
                             std::string_view(R.attribute("TargetMode").value()) == "External"};
        if (Rel.Id.empty() || Rel.Type.empty())
            XlsxError::Raise(Part, Text, R.offset_debug(), "a relationship without Id or Type");
        // Ids are compared with case. Raise does not return, so a repeated id never reaches the
        // vector.
        if (!Ids.insert(Rel.Id).second)
            XlsxError::Raise(Part, Text, R.offset_debug(), "relationship " + Rel.Id + " is given twice");
        Relationships.push_back(std::move(Rel));
    }
    return Relationships;
}

std::string RelationshipsXml(const std::vector<XlsxRelationship>& Relationships)
{
    std::string Out(Declaration);
    Out += "<Relationships xmlns=\"";
    Out += PackageRelationshipsNs;
    Out += "\">";
    for (const XlsxRelationship& Rel : Relationships) {
        Out += "<Relationship";
        XlsxXmlText::AppendAttribute(Out, "Id", Rel.Id);
        XlsxXmlText::AppendAttribute(Out, "Type", Rel.Type);
        XlsxXmlText::AppendAttribute(Out, "Target", Rel.Target);
        // Left out for parts inside the package, which ParseRelationships reads back as External =
        // false.
        if (Rel.External)
            XlsxXmlText::AppendAttribute(Out, "TargetMode", "External");
        Out += "/>";
    }
    Out += "</Relationships>";
    return Out;
}

XlsxContentTypes ParseContentTypes(std::string_view Text)
{
    pugi::xml_document Doc;
    const pugi::xml_node Root = XlsxXmlParse::LoadRoot(Doc, ContentTypesPart, Text, "Types", "Types");
    XlsxContentTypes Types;
    // One content type per extension and per part, and never an empty one:
    // the first would hide the others (and the writer, finding none, add one
    // on every save).
    std::unordered_set<std::string> Extensions;
    std::unordered_set<std::string> Parts;
    for (pugi::xml_node T = Root.first_child(); T; T = T.next_sibling()) {
        const bool IsDefault = XlsxXmlParse::IsNamed(T, "Default");
        if (!IsDefault && !XlsxXmlParse::IsNamed(T, "Override"))
            continue;
        const std::string Type = T.attribute("ContentType").value();
        if (Type.empty())
            XlsxError::Raise(ContentTypesPart, Text, T.offset_debug(), "a content type that is empty");
        if (IsDefault) {
            // Lowered before the check, so "PNG" and "png" count as the same extension.
            std::string Extension = LowerName(T.attribute("Extension").value());
            if (!Extensions.insert(Extension).second)
                XlsxError::Raise(ContentTypesPart, Text, T.offset_debug(),
                                 "the content type of extension \"" + Extension + "\" is given twice");
            Types.Defaults.emplace_back(std::move(Extension), Type);
            continue;
        }
        // A view into text owned by Doc, so the name is copied into Types before Doc goes away.
        std::string_view Name = T.attribute("PartName").value();
        if (!Name.empty() && Name.front() == '/')
            Name.remove_prefix(1);
        // The set holds the lower-case name for comparison, while Overrides below keeps the
        // written one.
        if (!Parts.insert(LowerName(Name)).second)
            XlsxError::Raise(ContentTypesPart, Text, T.offset_debug(),
                             "the content type of part /" + std::string(Name) + " is given twice");
        Types.Overrides.emplace_back(std::string(Name), Type);
    }
    return Types;
}

std::string ContentTypesXml(const XlsxContentTypes& Types)
{
    std::string Out(Declaration);
    Out += "<Types xmlns=\"";
    Out += ContentTypesNs;
    Out += "\">";
    for (const auto& [Extension, Type] : Types.Defaults) {
        Out += "<Default";
        XlsxXmlText::AppendAttribute(Out, "Extension", Extension);
        XlsxXmlText::AppendAttribute(Out, "ContentType", Type);
        Out += "/>";
    }
    for (const auto& [Name, Type] : Types.Overrides) {
        Out += "<Override";
        // Restores the slash that ParseContentTypes strips; a stored name that already had one
        // would get two.
        XlsxXmlText::AppendAttribute(Out, "PartName", "/" + Name);
        XlsxXmlText::AppendAttribute(Out, "ContentType", Type);
        Out += "/>";
    }
    Out += "</Types>";
    return Out;
}

std::string NewRelationshipId(const std::vector<XlsxRelationship>& Relationships)
{
    // Ends after at most one more try than there are relationships. With rId1 and rId3 taken it
    // returns rId2.
    for (int N = 1;; ++N) {
        std::string Id = "rId" + std::to_string(N);
        bool Taken = false;
        for (const XlsxRelationship& Rel : Relationships)
            Taken = Taken || Rel.Id == Id;
        if (!Taken)
            return Id;
    }
}

} // namespace XlsxOpc
