#pragma once
// The packaging layer under the workbook: parts named like paths, the
// relationships from a part to others (kept in "<folder>/_rels/<name>.rels"),
// and the content type of each part ([Content_Types].xml).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XlsxRelationship {
    std::string Id;     // "rId3"
    std::string Type;   // the relationship type URI
    std::string Target; // as written: relative to the source part's folder, or absolute ("/xl/...")
    bool External = false; // TargetMode="External": a URI outside the package

    bool operator==(const XlsxRelationship&) const = default;
};

// The content types: a type per file extension, and overrides per part.
struct XlsxContentTypes {
    std::vector<std::pair<std::string, std::string>> Defaults;  // extension (lower case) -> type
    std::vector<std::pair<std::string, std::string>> Overrides; // part name (no leading "/") -> type

    // The part's type: its override, else the default of its extension, else empty.
    std::string TypeOf(std::string_view PartName) const;
    std::string DefaultOf(std::string_view Extension) const;
};

namespace XlsxOpc {

// Namespaces and relationship types of SpreadsheetML.
inline constexpr std::string_view MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view StrictMainNs = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view RelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view PackageRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view ContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";

inline constexpr std::string_view OfficeDocumentRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view StrictOfficeDocumentRel =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
inline constexpr std::string_view WorksheetRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view ChartsheetRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet";
inline constexpr std::string_view StylesRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view SharedStringsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr std::string_view CalcChainRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr std::string_view VbaProjectRel = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

inline constexpr std::string_view WorkbookType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
inline constexpr std::string_view WorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr std::string_view ChartsheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml";
inline constexpr std::string_view StylesType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr std::string_view SharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr std::string_view RelationshipsType = "application/vnd.openxmlformats-package.relationships+xml";

inline constexpr std::string_view ContentTypesPart = "[Content_Types].xml";
inline constexpr std::string_view PackageRelationshipsPart = "_rels/.rels";

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for the package ("").
std::string RelationshipsPartOf(std::string_view PartName);
// Whether Name is a relationships part, and of which source part ("" for the package).
bool IsRelationshipsPart(std::string_view Name, std::string& Source);

// The part a relationship of Source points at: Target taken relative to
// Source's folder ("../drawings/d1.xml" from "xl/worksheets/sheet1.xml" is
// "xl/drawings/d1.xml"), or from the package root when it starts with "/".
// Empty when it climbs above the root.
std::string ResolveTarget(std::string_view Source, std::string_view Target);
// The target text that reaches Part from Source's folder.
std::string RelativeTarget(std::string_view Source, std::string_view Part);

// ASCII lower case: part names compare without case.
std::string LowerName(std::string_view Name);

// Readers and writers of the two kinds of packaging parts. Parse failures
// raise EXlsxError naming Part.
std::vector<XlsxRelationship> ParseRelationships(std::string_view Part, std::string_view Text);
std::string RelationshipsXml(const std::vector<XlsxRelationship>& Relationships);
XlsxContentTypes ParseContentTypes(std::string_view Text);
std::string ContentTypesXml(const XlsxContentTypes& Types);

// A relationship id not yet among Relationships: "rId<n>" with the least n.
std::string NewRelationshipId(const std::vector<XlsxRelationship>& Relationships);

} // namespace XlsxOpc
