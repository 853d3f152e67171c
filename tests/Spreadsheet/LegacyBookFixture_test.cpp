/*
 * Compares the stored legacy books with the books the builder makes now. Both sides go through the
 * same range reader, and the texts it returns are compared, not the bytes of the files. A rewrite
 * happens before the read, so the comparison also runs on files just written. The example book
 * takes the same path, except that it is kept as a document XML.
 */
#include "LegacyBookFixture.h"

#include "Spreadsheet/CCWorksheetExpounder_Object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// What the conversion reads of a book: its ranges and its PARAMS text.
std::vector<std::string> Content(const TLegacyBook& Book) {
    TCCWorksheetExpounder Reader(Book.Book());
    std::vector<std::string> Texts{Book.Params};
    for (const char* Name : {"Заголовок", "Строки", "Итого", "ИмяДокумента", "ИмяСправочника",
                             "ИмяЭтапа1Таб", "ИмяЭтапа2Таб"})
        Texts.push_back(Name + std::string(": ") + Reader.getRange(Name));
    return Texts;
}

void Write(const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    // The temporary stream closes at the end of the statement, so a read right after it sees the
    // whole text.
    std::ofstream(Path, std::ios::binary) << Text;
}

TEST(LegacyBookFixture, TheFilesAreTheBooksThisCodeMakes) {
    // The presence of the variable counts, not its value: "0" rewrites too.
    const bool Rewrite = std::getenv("ZELCOR_WRITE_FIXTURES") != nullptr;
    for (const TLegacyBookSpec& Spec : LegacyBookSpecs()) {
        SCOPED_TRACE(Spec.Name);
        const auto Made = BuildLegacyBook(Spec);
        if (Rewrite) {
            const std::vector<uint8_t> Bytes = Made->Container.SaveToVariant();
            Write(LegacyFixturePath(Spec.Name, ".xlsx"), std::string(Bytes.begin(), Bytes.end()));
            Write(LegacyFixturePath(Spec.Name, ".params"), Made->Params);
        }
        const auto Stored = LoadLegacyBook(Spec.Name);
        EXPECT_EQ(Content(*Stored), Content(*Made));
    }
}

TEST(LegacyBookFixture, TheExampleBookIsTheBookThisCodeMakes) {
    const std::string Path = std::string(ZELCOR_EXAMPLES) + "/legacy-book.xml";
    const auto Made = BuildLegacyBook(ExampleBookSpec());
    if (std::getenv("ZELCOR_WRITE_FIXTURES") != nullptr)
        Write(Path, BookDocumentXml(*Made, "7"));
    std::ifstream In(Path, std::ios::binary);
    const std::string Xml{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    EXPECT_EQ(Content(*BookOfDocumentXml(Xml)), Content(*Made));
}

} // namespace
