// The styles part kept as it is, and cell formats derived by cloning.

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxStyles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// A style sheet as a spreadsheet program writes it, blanks and all.
const std::string Sheet = Declaration +
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
    "  <numFmts count=\"1\"><numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;р.&quot;\"/></numFmts>\n"
    "  <fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>\n"
    "  <fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>\n"
    "  <borders count=\"1\"><border/></borders>\n"
    "  <cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>\n"
    "  <cellXfs count=\"3\">\n"
    "    <xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>\n"
    "    <xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>\n"
    "    <xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
    "<alignment horizontal=\"center\"/><protection locked=\"0\" hidden=\"1\"/></xf>\n"
    "  </cellXfs>\n"
    "  <cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>\n"
    "</styleSheet>";

// Cuts the cellXfs element out of the written part, from its opening tag through its closing one;
// 10 is the length of the closing tag. The tags must be there without a namespace prefix: if the
// opening one were not found, substr would throw.
std::string CellXfs(const XlsxStyles& Styles)
{
    const std::string Xml = Styles.Xml();
    const std::size_t Start = Xml.find("<cellXfs");
    const std::size_t End = Xml.find("</cellXfs>");
    return Xml.substr(Start, End + 10 - Start);
}

TEST(XlsxStyles, KeepsAnUnchangedPartByteForByte)
{
    XlsxStyles Styles = XlsxStyles::Parse("xl/styles.xml", Sheet);
    // An empty change asks for nothing, so the base index comes back.
    EXPECT_EQ(Styles.Derive(1, {}), 1u);
    // Format 2 is already unlocked, hidden and of the built-in code 0.00%. Asking for what a
    // format already has must neither add a clone nor mark the part as modified, or the part would
    // no longer be written back byte for byte.
    EXPECT_EQ(Styles.Derive(2, {false, true, "0.00%"}), 2u);
    EXPECT_FALSE(Styles.Modified());
    EXPECT_EQ(Styles.Xml(), Sheet);
}

TEST(XlsxStyles, ReadsCellFormats)
{
    const XlsxStyles Styles = XlsxStyles::Parse("xl/styles.xml", Sheet);
    struct Case {
        uint32_t xf;
        uint32_t id;
        const char* code;
        bool locked;
        bool hidden;
    };
    // Format 0 has no protection element and so reads as locked and not hidden. Format 1 takes its
    // code from the numFmts entry 165, with the quote entities decoded. Format 2 has id 10, which
    // numFmts does not list, so its code comes from the built-in ones.
    const Case cases[] = {
        {0, 0, "General", true, false},
        {1, 165, "#,##0.00\"р.\"", true, false},
        {2, 10, "0.00%", false, true},
    };
    EXPECT_EQ(Styles.CellFormatCount(), 3u);
    for (const Case& c : cases) {
        // Names the format in a failure message, since the checks below are the same for each row.
        SCOPED_TRACE(c.xf);
        const XlsxCellFormat F = Styles.CellFormat(c.xf);
        EXPECT_EQ(F.NumFmtId, c.id);
        EXPECT_EQ(F.NumberFormat, c.code);
        EXPECT_EQ(F.Locked, c.locked);
        EXPECT_EQ(F.Hidden, c.hidden);
    }
    // The three formats have indexes 0 to 2, so 3 is the first one beyond them.
    EXPECT_THROW(Styles.CellFormat(3), EXlsxError);
}

TEST(XlsxStyles, DerivesByCloningAndReusesClones)
{
    XlsxStyles Styles = XlsxStyles::Parse("xl/styles.xml", Sheet);
    // The members of a change are the locked flag, the hidden flag and the number format code, in
    // that order; nullopt leaves that one as it is in the base format.
    const uint32_t Unlocked = Styles.Derive(0, {false, std::nullopt, std::nullopt});
    EXPECT_EQ(Unlocked, 3u);
    // The same request finds the clone made above instead of adding a second one; otherwise
    // formatting many cells alike would add a format for each of them.
    EXPECT_EQ(Styles.Derive(0, {false, std::nullopt, std::nullopt}), Unlocked);
    // Locking the clone again gives back the cell format it came from.
    EXPECT_EQ(Styles.Derive(Unlocked, {true, std::nullopt, std::nullopt}), 0u);
    // Built-in codes take their built-in id; new codes a custom id after the last.
    const uint32_t TwoDecimals = Styles.Derive(0, {std::nullopt, std::nullopt, "0.00"});
    // Format 2 is unlocked and hidden. Setting both back to their defaults drops the protection
    // element and applyProtection from the clone, while the alignment stays. The code is new to
    // the book, so it gets id 166, one after the 165 in use.
    const uint32_t Roubles = Styles.Derive(2, {true, false, "#,##0 \"₽\""});
    // The code now exists as 166 and is reused, but the base has no alignment, so the result
    // differs from format 5 and becomes format 6.
    EXPECT_EQ(Styles.Derive(1, {std::nullopt, std::nullopt, "#,##0 \"₽\""}), 6u);
    // This code is the one of numFmt 165, and format 0 with it is the same as format 1, so no
    // clone is added.
    EXPECT_EQ(Styles.Derive(0, {std::nullopt, std::nullopt, "#,##0.00\"р.\""}), 1u);
    EXPECT_EQ(TwoDecimals, 4u);
    EXPECT_EQ(Roubles, 5u);
    EXPECT_TRUE(Styles.Modified());
    // Three formats have become seven: the originals keep their places and the clones 3 to 6
    // follow them, so style indexes already held by cells stay valid. The blanks between the
    // elements are gone, because a modified part is written anew instead of being given back as it
    // was read.
    EXPECT_EQ(CellXfs(Styles),
              "<cellXfs count=\"7\">"
              "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
              "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
              "<alignment horizontal=\"center\"/><protection locked=\"0\" hidden=\"1\"/></xf>"
              "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
              "<protection locked=\"0\"/></xf>"
              "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\">"
              "<alignment horizontal=\"center\"/></xf>"
              "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
              "</cellXfs>");
    const std::string Xml = Styles.Xml();
    EXPECT_NE(Xml.find("<numFmts count=\"2\"><numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;р.&quot;\"/>"
                       "<numFmt numFmtId=\"166\" formatCode=\"#,##0 &quot;₽&quot;\"/></numFmts>"),
              std::string::npos);
    EXPECT_EQ(Xml.substr(0, Declaration.size()), Declaration);
    // The rest of the part is as it was.
    EXPECT_NE(Xml.find("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"),
              std::string::npos);
    // Reading the result back checks that the clone means what was asked, not just that its text
    // looks right: format 5 came from an unlocked, hidden base and must now read as locked and
    // visible.
    const XlsxStyles Back = XlsxStyles::Parse("xl/styles.xml", Xml);
    EXPECT_EQ(Back.CellFormat(5).NumberFormat, "#,##0 \"₽\"");
    EXPECT_TRUE(Back.CellFormat(5).Locked);
    EXPECT_FALSE(Back.CellFormat(5).Hidden);
}

TEST(XlsxStyles, CopiesAreIndependent)
{
    XlsxStyles Styles = XlsxStyles::Parse("xl/styles.xml", Sheet);
    XlsxStyles Copy = Styles;
    // The clone goes into the copy alone: it then has four formats, while the original still has
    // three and still writes its untouched text.
    EXPECT_EQ(Copy.Derive(0, {false, std::nullopt, std::nullopt}), 3u);
    EXPECT_EQ(Copy.CellFormatCount(), 4u);
    EXPECT_EQ(Styles.CellFormatCount(), 3u);
    EXPECT_EQ(Styles.Xml(), Sheet);
    Styles = Copy;
    // After the assignment the original holds the clone too. The same request therefore finds
    // format 3; had the assignment lost the clone's place, a second one would appear as format 4.
    EXPECT_EQ(Styles.Derive(0, {false, std::nullopt, std::nullopt}), 3u);
}

TEST(XlsxStyles, GivesABookWithoutCellFormatsItsDefaultOne)
{
    // This part has fonts but no cellXfs, and its elements carry a prefix. What is added later
    // must use the same prefix, or it would fall outside the namespace of the style sheet.
    XlsxStyles Styles = XlsxStyles::Parse(
        "xl/styles.xml", "<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                         "<x:fonts count=\"1\"><x:font/></x:fonts></x:styleSheet>");
    EXPECT_EQ(Styles.CellFormatCount(), 0u);
    // Format 0 can be read although the count is 0: it stands for the default format, which is
    // locked.
    EXPECT_TRUE(Styles.CellFormat(0).Locked);
    // The default format has to be written out as index 0 before it can be cloned, so the clone is
    // 1 and not 0. Cells with style 0 thus keep the default look.
    EXPECT_EQ(Styles.Derive(0, {false, std::nullopt, std::nullopt}), 1u);
    // The new cellXfs holds the default format and the clone, both prefixed. The declaration is
    // added too, as the text that was read had none.
    EXPECT_EQ(Styles.Xml(),
              Declaration +
                  "<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                  "<x:fonts count=\"1\"><x:font/></x:fonts><x:cellXfs count=\"2\">"
                  "<x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                  "<x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyProtection=\"1\">"
                  "<x:protection locked=\"0\"/></x:xf></x:cellXfs></x:styleSheet>");
}

TEST(XlsxStyles, RefusesWhatIsNotAStyleSheet)
{
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    // The messages carry the part name and the place. In the first case the opening tags take 12
    // and 7 characters and the next two are the start of the closing tag, so column 22 is the name
    // that does not match. In the second, column 2 is the name of the root element.
    const Case cases[] = {
        {"not XML", "<styleSheet><fonts></styleSheet>",
         "xl/styles.xml, line 1, column 22: the XML does not parse (Start-end tags mismatch)"},
        {"another root", "<sst xmlns=\"x\"/>", "xl/styles.xml, line 1, column 2: the root element is not a style sheet"},
        {"empty", "", "xl/styles.xml, line 1, column 1: the XML does not parse (No document element found)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            XlsxStyles::Parse("xl/styles.xml", c.text);
            // Reached only when Parse returns without throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const EXlsxError& E) {
            EXPECT_EQ(E.Message(), c.message);
        }
    }
}

TEST(XlsxStyles, NewBookHasOneLockedGeneralFormat)
{
    XlsxStyles Styles;
    // A default-made object is the styles of a new book: it needs no parsing and already has the
    // format that cells of style 0 refer to.
    EXPECT_EQ(Styles.CellFormatCount(), 1u);
    EXPECT_EQ(Styles.CellFormat(0).NumberFormat, "General");
    EXPECT_TRUE(Styles.CellFormat(0).Locked);
    EXPECT_EQ(XlsxStyles::BuiltInFormat(49), "@");
    EXPECT_EQ(XlsxStyles::BuiltInFormat(164), "");
}

} // namespace

namespace {

TEST(XlsxStyles, ImportsCellFormatsOfAnotherBook)
{
    // The source differs from the target in what an import has to translate: its elements are
    // prefixed, and its format 1 uses a number format id, a font and a cell style format that the
    // target does not have.
    const XlsxStyles From = XlsxStyles::Parse(
        "xl/styles.xml",
        "<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:numFmts count=\"1\"><x:numFmt numFmtId=\"170\" formatCode=\"0.000\"/></x:numFmts>"
        "<x:fonts count=\"2\"><x:font><x:sz val=\"11\"/><x:name val=\"Calibri\"/></x:font>"
        "<x:font><x:b/><x:sz val=\"14\"/><x:name val=\"Arial\"/></x:font></x:fonts>"
        "<x:fills count=\"1\"><x:fill><x:patternFill patternType=\"none\"/></x:fill></x:fills>"
        "<x:borders count=\"1\"><x:border/></x:borders>"
        "<x:cellStyleXfs count=\"2\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
        "<x:xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\"/></x:cellStyleXfs>"
        "<x:cellXfs count=\"3\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<x:xf numFmtId=\"170\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"1\" applyProtection=\"1\">"
        "<x:protection locked=\"0\"/></x:xf>"
        "<x:xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></x:cellXfs></x:styleSheet>");
    XlsxStyles To = XlsxStyles::Parse("xl/styles.xml", Sheet);
    // Indexes in a cell format mean something only within their own book. Import therefore brings
    // along the font, the number format and the cell style format it refers to, and points the new
    // format at their places in the target.
    const uint32_t Bold = To.Import(From, 1);
    EXPECT_EQ(Bold, 3u);
    // A second import finds the format added by the first, so copying many cells of one style adds
    // one format.
    EXPECT_EQ(To.Import(From, 1), Bold);
    // Format 0 of both books has the same font, fill, border and number format, prefix aside, so
    // the target's own format 0 serves.
    EXPECT_EQ(To.Import(From, 0), 0u);
    // Built-in number format 4 with the default font is not yet in the target; it is added after
    // the bold one, as format 4.
    EXPECT_EQ(To.Import(From, 2), 3u + 1);
    const XlsxCellFormat F = To.CellFormat(Bold);
    EXPECT_EQ(F.NumberFormat, "0.000");
    // Id 170 of the source becomes 166, the next after the target's 165; the code is what has to
    // stay the same.
    EXPECT_EQ(F.NumFmtId, 166u);
    EXPECT_FALSE(F.Locked);
    EXPECT_EQ(To.CellFormat(4).NumFmtId, 4u);
    const std::string Xml = To.Xml();
    // The bold font is added after the target's own font and written without the source's prefix.
    EXPECT_NE(Xml.find("<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                       "<font><b/><sz val=\"14\"/><name val=\"Arial\"/></font></fonts>"),
              std::string::npos);
    // The cell style format is brought over as well, with its font index pointing into the
    // target's fonts. Without it, xfId 1 of the imported format would refer to nothing.
    EXPECT_NE(Xml.find("<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                       "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"),
              std::string::npos);
    EXPECT_NE(Xml.find("<xf numFmtId=\"166\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"1\" applyProtection=\"1\">"
                       "<protection locked=\"0\"/></xf>"),
              std::string::npos);
    // The source has formats 0 to 2, so 7 is refused.
    EXPECT_THROW(To.Import(From, 7), EXlsxError);
}

} // namespace
