#include "platform/excel/XlsxStyles.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxXmlParse.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

using XlsxXmlParse::Child;
using XlsxXmlParse::IsNamed;
using XlsxXmlParse::IsTrue;

constexpr std::string_view NewBookStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\r\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><color theme="1"/><name val="Calibri"/><family val="2"/>)"
    R"(<charset val="204"/><scheme val="minor"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/><tableStyles count="0" defaultTableStyle="TableStyleMedium2" defaultPivotStyle="PivotStyleLight16"/>)"
    R"(</styleSheet>)";

struct TBuiltIn {
    uint32_t Id;
    const char* Code;
    // Codes that mean the same in every locale are matched back to their id;
    // the date and time ones display per locale, so a code is given its own entry.
    bool ByCode;
};

constexpr TBuiltIn BuiltIns[] = {
    {0, "General", true},        {1, "0", true},
    {2, "0.00", true},           {3, "#,##0", true},
    {4, "#,##0.00", true},       {9, "0%", true},
    {10, "0.00%", true},         {11, "0.00E+00", true},
    {12, "# ?/?", true},         {13, "# ?\?/?\?", true},
    {14, "mm-dd-yy", false},     {15, "d-mmm-yy", false},
    {16, "d-mmm", false},        {17, "mmm-yy", false},
    {18, "h:mm AM/PM", false},   {19, "h:mm:ss AM/PM", false},
    {20, "h:mm", false},         {21, "h:mm:ss", false},
    {22, "m/d/yy h:mm", false},  {37, "#,##0 ;(#,##0)", false},
    {38, "#,##0 ;[Red](#,##0)", false}, {39, "#,##0.00;(#,##0.00)", false},
    {40, "#,##0.00;[Red](#,##0.00)", false}, {45, "mm:ss", false},
    {46, "[h]:mm:ss", false},    {47, "mmss.0", false},
    {48, "##0.0E+0", false},     {49, "@", true},
};

// The first custom number format id.
constexpr uint32_t FirstCustomFormat = 164;

uint32_t ToUint(const char* Text, uint32_t Default = 0)
{
    uint32_t V = Default;
    const std::string_view S(Text);
    if (S.empty() || std::from_chars(S.data(), S.data() + S.size(), V).ec != std::errc())
        return Default;
    return V;
}

// An element as a text that does not depend on its attributes' order: equal
// cell formats give equal keys.
void AppendKey(std::string& Key, pugi::xml_node Node)
{
    std::vector<std::pair<std::string_view, std::string_view>> Attributes;
    XlsxXmlParse::Walk(
        Node,
        [&](pugi::xml_node N) {
            if (N.type() == pugi::node_pcdata || N.type() == pugi::node_cdata) {
                Key += N.value();
                return;
            }
            if (N.type() != pugi::node_element)
                return;
            Key += '<';
            Key += XlsxXmlParse::LocalName(N.name());
            Attributes.clear();
            for (pugi::xml_attribute A = N.first_attribute(); A; A = A.next_attribute())
                Attributes.emplace_back(A.name(), A.value());
            std::sort(Attributes.begin(), Attributes.end());
            for (const auto& [Name, Value] : Attributes) {
                Key += ' ';
                Key += Name;
                Key += '=';
                Key += Value;
                Key += '\x1F';
            }
            Key += '>';
        },
        [&](pugi::xml_node N) {
            if (N.type() == pugi::node_element)
                Key += "</>";
        });
}

std::string KeyOf(pugi::xml_node Node)
{
    std::string Key;
    AppendKey(Key, Node);
    return Key;
}

void SetCount(pugi::xml_node List)
{
    const std::size_t N = static_cast<std::size_t>(std::distance(List.children().begin(), List.children().end()));
    pugi::xml_attribute Count = List.attribute("count");
    if (!Count)
        Count = List.append_attribute("count");
    Count.set_value(static_cast<unsigned long long>(N));
}

} // namespace

struct XlsxStyles::TImpl {
    pugi::xml_document Doc;
    std::string Original;
    bool Modified = false;
    std::string Prefix; // of the style sheet's elements
    std::vector<pugi::xml_node> Xfs;
    // Filled on the first Derive: the key of each cell format and the first index of each key.
    std::vector<std::string> Keys;
    std::unordered_map<std::string, uint32_t> ByKey;

    void Index(std::string_view Part)
    {
        const pugi::xml_node Root = Doc.document_element();
        if (!IsNamed(Root, "styleSheet"))
            XlsxError::Raise(Part, "the root element is not a style sheet");
        Prefix = XlsxXmlParse::Prefix(Root.name());
        Xfs.clear();
        Keys.clear();
        ByKey.clear();
        for (pugi::xml_node Xf = Child(Child(Root, "cellXfs"), "xf"); Xf; Xf = Xf.next_sibling())
            if (IsNamed(Xf, "xf"))
                Xfs.push_back(Xf);
    }

    std::string Name(std::string_view Local) const { return Prefix + std::string(Local); }

    // The index of a cell format equal to Format: an entry there already, or a copy of Format appended.
    uint32_t AddCellFormat(pugi::xml_node Format)
    {
        BuildKeys();
        std::string Key = KeyOf(Format);
        if (const auto Found = ByKey.find(Key); Found != ByKey.end())
            return Found->second;
        pugi::xml_node List = CellXfs();
        const auto Index = static_cast<uint32_t>(Xfs.size());
        Xfs.push_back(List.append_copy(Format));
        Keys.push_back(Key);
        ByKey.emplace(std::move(Key), Index);
        SetCount(List);
        Modified = true;
        return Index;
    }

    // A book without cell formats has its cells in the default one, which is made explicit.
    void EnsureDefault()
    {
        if (!Xfs.empty())
            return;
        pugi::xml_node List = CellXfs();
        pugi::xml_node Default = List.append_child(Name("xf").c_str());
        for (const char* Attribute : {"numFmtId", "fontId", "fillId", "borderId", "xfId"})
            Default.append_attribute(Attribute).set_value(0);
        SetCount(List);
        Xfs.push_back(Default);
        Keys.clear();
        ByKey.clear();
        Modified = true;
    }

    void BuildKeys()
    {
        if (Keys.size() == Xfs.size())
            return;
        for (std::size_t I = Keys.size(); I < Xfs.size(); ++I) {
            Keys.push_back(KeyOf(Xfs[I]));
            ByKey.emplace(Keys.back(), static_cast<uint32_t>(I));
        }
    }

    pugi::xml_node CellXfs()
    {
        pugi::xml_node Root = Doc.document_element();
        pugi::xml_node List = Child(Root, "cellXfs");
        if (List)
            return List;
        // Before cellStyles and whatever follows in the schema's order.
        pugi::xml_node After = Child(Root, "cellStyleXfs");
        if (!After)
            After = Child(Root, "borders");
        if (!After)
            After = Child(Root, "fills");
        if (!After)
            After = Child(Root, "fonts");
        if (!After)
            After = Child(Root, "numFmts");
        List = After ? Root.insert_child_after(Name("cellXfs").c_str(), After)
                     : Root.prepend_child(Name("cellXfs").c_str());
        return List;
    }

    std::string FormatCode(uint32_t Id) const
    {
        for (pugi::xml_node F = Child(Child(Doc.document_element(), "numFmts"), "numFmt"); F; F = F.next_sibling())
            if (IsNamed(F, "numFmt") && ToUint(F.attribute("numFmtId").value(), UINT32_MAX) == Id)
                return F.attribute("formatCode").value();
        const std::string BuiltIn = XlsxStyles::BuiltInFormat(Id);
        return BuiltIn.empty() ? std::string("General") : BuiltIn;
    }

    // The list of that name, made in its place in the schema's order when missing.
    pugi::xml_node List(std::string_view Local)
    {
        static constexpr std::string_view Order[] = {"numFmts", "fonts", "fills", "borders", "cellStyleXfs",
                                                     "cellXfs", "cellStyles", "dxfs", "tableStyles", "colors", "extLst"};
        pugi::xml_node Root = Doc.document_element();
        if (pugi::xml_node Found = Child(Root, Local))
            return Found;
        const auto Rank = [&](std::string_view Name) {
            for (std::size_t I = 0; I < std::size(Order); ++I)
                if (Order[I] == Name)
                    return I;
            return std::size(Order);
        };
        for (pugi::xml_node C = Root.first_child(); C; C = C.next_sibling())
            if (C.type() == pugi::node_element && Rank(XlsxXmlParse::LocalName(C.name())) > Rank(Local))
                return Root.insert_child_before(Name(Local).c_str(), C);
        return Root.append_child(Name(Local).c_str());
    }

    // The index in this list of an entry equal to Node (of a part with prefix
    // FromPrefix), appended when there is none.
    uint32_t Place(std::string_view ListName, pugi::xml_node Node, std::string_view FromPrefix)
    {
        pugi::xml_node Target = List(ListName);
        pugi::xml_document Scratch;
        pugi::xml_node Copy = Scratch.append_copy(Node);
        XlsxXmlParse::Reprefix(Copy, FromPrefix, Prefix);
        const std::string Key = KeyOf(Copy);
        uint32_t Index = 0;
        for (pugi::xml_node C = Target.first_child(); C; C = C.next_sibling()) {
            if (C.type() != pugi::node_element)
                continue;
            if (KeyOf(C) == Key)
                return Index;
            ++Index;
        }
        Target.append_copy(Copy);
        SetCount(Target);
        Modified = true;
        return Index;
    }

    uint32_t FormatId(const std::string& Code)
    {
        pugi::xml_node Root = Doc.document_element();
        pugi::xml_node List = Child(Root, "numFmts");
        uint32_t Last = FirstCustomFormat - 1;
        for (pugi::xml_node F = Child(List, "numFmt"); F; F = F.next_sibling()) {
            if (!IsNamed(F, "numFmt"))
                continue;
            const uint32_t Id = ToUint(F.attribute("numFmtId").value(), 0);
            if (Code == F.attribute("formatCode").value())
                return Id;
            Last = std::max(Last, Id);
        }
        for (const TBuiltIn& B : BuiltIns)
            if (B.ByCode && Code == B.Code)
                return B.Id;
        if (!List)
            List = Root.prepend_child(Name("numFmts").c_str());
        pugi::xml_node F = List.append_child(Name("numFmt").c_str());
        F.append_attribute("numFmtId").set_value(Last + 1);
        F.append_attribute("formatCode").set_value(Code.c_str());
        SetCount(List);
        return Last + 1;
    }
};

XlsxStyles::XlsxStyles(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) {}

XlsxStyles::XlsxStyles() : FImpl(Parse("xl/styles.xml", std::string(NewBookStyles)).FImpl.release()) {}

XlsxStyles XlsxStyles::Parse(std::string_view Part, std::string Text)
{
    auto Impl = std::make_unique<TImpl>();
    XlsxXmlParse::LoadRoot(Impl->Doc, Part, Text, "styleSheet", "a style sheet", pugi::parse_default);
    Impl->Original = std::move(Text);
    Impl->Index(Part);
    return XlsxStyles(std::move(Impl));
}

XlsxStyles::XlsxStyles(const XlsxStyles& Other) : FImpl(std::make_unique<TImpl>())
{
    FImpl->Doc.reset(Other.FImpl->Doc);
    FImpl->Original = Other.FImpl->Original;
    FImpl->Modified = Other.FImpl->Modified;
    FImpl->Index("styles");
}

XlsxStyles& XlsxStyles::operator=(const XlsxStyles& Other)
{
    if (this != &Other)
        *this = XlsxStyles(Other);
    return *this;
}

XlsxStyles::XlsxStyles(XlsxStyles&&) noexcept = default;
XlsxStyles& XlsxStyles::operator=(XlsxStyles&&) noexcept = default;
XlsxStyles::~XlsxStyles() = default;

uint32_t XlsxStyles::CellFormatCount() const
{
    return static_cast<uint32_t>(FImpl->Xfs.size());
}

XlsxCellFormat XlsxStyles::CellFormat(uint32_t Xf) const
{
    if (Xf >= FImpl->Xfs.size()) {
        if (Xf == 0)
            return {};
        throw EXlsxError("Cell format " + std::to_string(Xf) + " is not among the " +
                         std::to_string(FImpl->Xfs.size()) + " cell formats of the styles");
    }
    const pugi::xml_node Node = FImpl->Xfs[Xf];
    XlsxCellFormat Format;
    Format.NumFmtId = ToUint(Node.attribute("numFmtId").value(), 0);
    Format.NumberFormat = FImpl->FormatCode(Format.NumFmtId);
    if (const pugi::xml_node Protection = Child(Node, "protection")) {
        if (const pugi::xml_attribute Locked = Protection.attribute("locked"))
            Format.Locked = IsTrue(Locked.value());
        if (const pugi::xml_attribute Hidden = Protection.attribute("hidden"))
            Format.Hidden = IsTrue(Hidden.value());
    }
    return Format;
}

uint32_t XlsxStyles::Derive(uint32_t Xf, const XlsxFormatChange& Change)
{
    TImpl& S = *FImpl;
    if (Xf == 0)
        S.EnsureDefault();
    const XlsxCellFormat Old = CellFormat(Xf);
    const XlsxCellFormat Wanted{0, Change.NumberFormat.value_or(Old.NumberFormat), Change.Locked.value_or(Old.Locked),
                                Change.Hidden.value_or(Old.Hidden)};
    if (Wanted.NumberFormat == Old.NumberFormat && Wanted.Locked == Old.Locked && Wanted.Hidden == Old.Hidden)
        return Xf;
    pugi::xml_document Scratch;
    pugi::xml_node Clone = Scratch.append_copy(S.Xfs[Xf]);
    if (Wanted.NumberFormat != Old.NumberFormat) {
        const uint32_t Id = S.FormatId(Wanted.NumberFormat);
        pugi::xml_attribute A = Clone.attribute("numFmtId");
        if (!A)
            A = Clone.prepend_attribute("numFmtId");
        A.set_value(Id);
        pugi::xml_attribute Apply = Clone.attribute("applyNumberFormat");
        if (!Apply)
            Apply = Clone.append_attribute("applyNumberFormat");
        Apply.set_value("1");
    }
    if (Wanted.Locked != Old.Locked || Wanted.Hidden != Old.Hidden) {
        pugi::xml_node Protection = Child(Clone, "protection");
        if (Wanted.Locked && !Wanted.Hidden) {
            // The defaults: no protection element, as a fresh cell format has none.
            if (Protection)
                Clone.remove_child(Protection);
            Clone.remove_attribute("applyProtection");
        } else {
            if (!Protection) {
                const pugi::xml_node Alignment = Child(Clone, "alignment");
                Protection = Alignment ? Clone.insert_child_after(S.Name("protection").c_str(), Alignment)
                                       : Clone.prepend_child(S.Name("protection").c_str());
            }
            Protection.remove_attribute("locked");
            Protection.remove_attribute("hidden");
            if (!Wanted.Locked)
                Protection.append_attribute("locked").set_value("0");
            if (Wanted.Hidden)
                Protection.append_attribute("hidden").set_value("1");
            pugi::xml_attribute Apply = Clone.attribute("applyProtection");
            if (!Apply)
                Apply = Clone.append_attribute("applyProtection");
            Apply.set_value("1");
        }
    }

    return S.AddCellFormat(Clone);
}

uint32_t XlsxStyles::Import(const XlsxStyles& From, uint32_t Xf)
{
    if (Xf >= From.FImpl->Xfs.size()) {
        if (Xf == 0)
            return 0;
        From.CellFormat(Xf);
    }
    TImpl& S = *FImpl;
    const TImpl& F = *From.FImpl;
    const pugi::xml_node FromRoot = F.Doc.document_element();
    // The entry of a list of the other styles by its index, null when not there.
    const auto Entry = [&](std::string_view ListName, const char* Index) {
        const uint32_t Wanted = ToUint(Index, UINT32_MAX);
        uint32_t I = 0;
        for (pugi::xml_node C = Child(FromRoot, ListName).first_child(); C; C = C.next_sibling()) {
            if (C.type() != pugi::node_element)
                continue;
            if (I++ == Wanted)
                return C;
        }
        return pugi::xml_node();
    };
    // A format entry (a cell format or a cell-style format) with its parts taken over.
    const auto Bring = [&](pugi::xml_node Source, pugi::xml_document& Scratch) {
        pugi::xml_node Copy = Scratch.append_copy(Source);
        XlsxXmlParse::Reprefix(Copy, F.Prefix, S.Prefix);
        for (const auto& [Attribute, ListName] : {std::pair<const char*, std::string_view>{"fontId", "fonts"},
                                                  {"fillId", "fills"},
                                                  {"borderId", "borders"}}) {
            pugi::xml_attribute A = Copy.attribute(Attribute);
            if (!A)
                continue;
            const pugi::xml_node Part = Entry(ListName, A.value());
            A.set_value(Part ? S.Place(ListName, Part, F.Prefix) : 0);
        }
        if (pugi::xml_attribute A = Copy.attribute("numFmtId")) {
            const uint32_t Id = ToUint(A.value(), 0);
            const std::string Code = F.FormatCode(Id);
            A.set_value(XlsxStyles::BuiltInFormat(Id) == Code ? Id : S.FormatId(Code));
        }
        return Copy;
    };
    pugi::xml_document Scratch;
    pugi::xml_node Copy = Bring(F.Xfs[Xf], Scratch);
    if (pugi::xml_attribute StyleXf = Copy.attribute("xfId")) {
        const pugi::xml_node Source = Entry("cellStyleXfs", StyleXf.value());
        if (Source) {
            pugi::xml_document StyleScratch;
            StyleXf.set_value(S.Place("cellStyleXfs", Bring(Source, StyleScratch), S.Prefix));
        } else {
            StyleXf.set_value(0);
        }
    }
    S.EnsureDefault();
    return S.AddCellFormat(Copy);
}

uint32_t XlsxStyles::ImportDifferential(const XlsxStyles& From, uint32_t Dxf)
{
    uint32_t I = 0;
    for (pugi::xml_node C = Child(From.FImpl->Doc.document_element(), "dxfs").first_child(); C; C = C.next_sibling()) {
        if (C.type() != pugi::node_element)
            continue;
        if (I++ == Dxf)
            return FImpl->Place("dxfs", C, From.FImpl->Prefix);
    }
    throw EXlsxError("Conditional format " + std::to_string(Dxf) + " is not among the formats of the styles");
}

std::string XlsxStyles::BuiltInFormat(uint32_t NumFmtId)
{
    for (const TBuiltIn& B : BuiltIns)
        if (B.Id == NumFmtId)
            return B.Code;
    return {};
}

bool XlsxStyles::Modified() const
{
    return FImpl->Modified;
}

std::string XlsxStyles::Xml() const
{
    if (!FImpl->Modified)
        return FImpl->Original;
    std::string Out;
    struct TWriter : pugi::xml_writer {
        std::string& Out;
        explicit TWriter(std::string& Target) : Out(Target) {}
        void write(const void* Data, std::size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
    } Writer(Out);
    FImpl->Doc.save(Writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\r\n" +
           Out;
}
