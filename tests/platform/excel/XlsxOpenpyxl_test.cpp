// An independent reader, openpyxl, sees in the books we write what we wrote.

#include "XlsxFixtures.h"

#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxSheetCopy.h"
#include "platform/excel/XlsxWriter.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Writes books to a temporary file, has a Python script read them with openpyxl and print what it
// finds, and compares that text with the expected one. Summary does the round trip, using Run to
// start the script and collect its output. The tests first ask HaveOpenpyxl and are skipped where
// Python or the library is not installed.
const char* const Python = "/usr/bin/python3";

// The output of Command, and whether it ran to a zero exit.
bool Run(const std::string& Command, std::string& Output)
{
    // The unique_ptr closes the pipe if appending to Output throws. It does not call pclose on a
    // null pointer, so a failed popen needs no extra care.
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe)
        return false;
    char Buffer[4096];
    std::size_t N;
    while ((N = fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0)
        Output.append(Buffer, N);
    // Closed by hand because the exit status is what pclose returns. release() gives up the
    // pointer first, so that the destructor does not close the pipe a second time.
    return pclose(Pipe.release()) == 0;
}

bool HaveOpenpyxl()
{
    std::string Ignored;
    // The file check comes first, so no shell is started where Python is absent. The import error
    // of a missing library goes to /dev/null and only the exit status counts.
    return std::filesystem::exists(Python) && Run(std::string(Python) + " -c 'import openpyxl' 2>/dev/null", Ignored);
}

// What openpyxl reads of the book.
std::string Summary(const XlsxPackage& Book)
{
    // The process id in the name keeps test programs that run at the same time from overwriting
    // each other's file.
    const std::filesystem::path File =
        std::filesystem::temp_directory_path() / ("zelcor_openpyxl_" + std::to_string(getpid()) + ".xlsx");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before Python opens it.
    std::ofstream(File, std::ios::binary) << XlsxWriter::Save(Book);
    std::string Output;
    // Error output is joined to the normal output, so when the script fails its traceback is in
    // Output and is shown by the expectation below.
    const bool Ran = Run(std::string(Python) + " " + FixturePath("xlsx/openpyxl_summary.py") + " '" + File.string() +
                             "' 2>&1",
                         Output);
    // Removed before the result is checked, so the file goes away whether or not the script
    // succeeded.
    std::filesystem::remove(File);
    EXPECT_TRUE(Ran) << Output;
    return Output;
}

// Compares the complete listing, so a change to FeatureBook or to the summary script must be
// matched here. Cached results are what the book stores: B4 shows 2.8, which is (1.5 - 0.1) * 2.
// РасчетныйЛист is listed twice because two sheets each have a name of that spelling.
TEST(XlsxOpenpyxl, ReadsTheFeatureBookAsWritten)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    // openpyxl leaves the file's "_xHHHH_" escapes in the text, shows a data
    // table's formula as "=", and keeps print areas apart from the names.
    EXPECT_EQ(Summary(FeatureBook()),
              "active Расчет\n"
              "name Итого - 'Расчет'!$B$4 \n"
              "name Строки - 'Расчет'!$5:$7 \n"
              "name РасчетныйЛист Расчет 'Расчет'!$A$1:$F$8 \n"
              "name РасчетныйЛист Скрытый 'Скрытый'!$A$1 \n"
              "name Битая - #REF! \n"
              "sheet Расчет visible Лист1\n"
              "  protection 1 1 1 0 0 0 1 0 DB73\n"
              "  A1 float 1.5\n"
              "  B1 float -0.1\n"
              "  C1 float 1e+300\n"
              "  D1 int 123456789012345\n"
              "  E1 float 5e-324\n"
              "  A2 str 'Итого по бюджетам'\n"
              "  B2 str '  blanks around  '\n"
              "  C2 str 'line\\nbreak, tab\\there, CR_x000D_here'\n"
              "  D2 str 'control _x0001_ and _x001F_'\n"
              "  E2 str 'literal _x0041_ stays'\n"
              "  F2 str '<&> \"quotes\" \\'apostrophes\\' ✓ 😀'\n"
              "  G2 str ''\n"
              "  A3 bool True\n"
              "  B3 bool False\n"
              "  C3 str '#N/A'\n"
              "  A4 str '=A1/0' cached '#DIV/0!'\n"
              "  B4 str '=SUM($A$1:B1)*2' cached 2.8\n"
              "  C4 str '=A2&\" (\"&ROW()&\")\"' cached 'Итого по бюджетам (4)'\n"
              "  D4 str '=AND(A3,B3)' cached False\n"
              "  E4 str '=NOW()' cached None\n"
              "  F4 str '=СУММ(Итого)' cached ' padded '\n"
              "  A5 str '=ROW(A5:A7)' cached 1\n"
              "  C5 str '=' cached 5\n"
              "  E5 str '=RAND()' cached 0.25\n"
              "  A6 int 2\n"
              "  A7 int 3\n"
              "  A8 str 'Жирный курсив'\n"
              "  B8 float 1234.5 unlocked format #,##0.00\"р.\"\n"
              "  C8 datetime datetime.datetime(2024, 3, 1, 0, 0) format dd.mm.yyyy\n"
              "  D8 str '=B8*2' cached 2469 hidden\n"
              "  E8 NoneType None unlocked\n"
              "  IV65536 str 'the last cell'\n"
              "  column A 1 1 17.5703125 0 0\n"
              "  column B 2 2 0.85546875 0 0\n"
              "  column C 3 3 11.42578125 1 0\n"
              "  column K 11 21 3.7109375 0 1\n"
              "  row 1 30.75 0\n"
              "  row 3 None 1\n"
              "  row 40001 None 1\n"
              "  merged A9:B10\n"
              "  merged D12:G12\n"
              "  print area ['$A:$F']\n"
              "sheet Скрытый hidden Лист2\n"
              "  protection 1 0 0 1 1 1 0 1 None\n"
              "  A1 str 'Итого по бюджетам'\n"
              "sheet Очень скрытый veryHidden None\n"
              "  protection 0 0 0 1 1 1 0 1 None\n"
              "sheet Пустой 'лист' 4 visible None\n"
              "  protection 0 0 0 1 1 1 0 1 None\n");
}

TEST(XlsxOpenpyxl, ReadsANewBook)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    EXPECT_EQ(Summary(XlsxPackage::NewWorkbook()),
              "active Лист1\n"
              "sheet Лист1 visible None\n"
              "  protection 0 0 0 1 1 1 0 1 None\n");
}

// Copies a sheet from another book and then copies that copy within the same book, where source
// and target are one object.
TEST(XlsxOpenpyxl, ReadsCopiedSheets)
{
    if (!HaveOpenpyxl())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    const XlsxPackage Template = XlsxReader::Load(PackParts(FixtureParts("excel_book")));
    XlsxPackage Book = XlsxPackage::NewWorkbook();
    // The new book already has Лист1 at position 0. The template's sheet goes in at position 1 as
    // "Лист1 (2)", and its own copy at position 2 as "Лист1 (3)".
    XlsxSheetCopy::Copy(Book, Template, 0, 1);
    XlsxSheetCopy::Copy(Book, Book, 1, 2);
    const std::string Text = Summary(Book);
    // Looks for chosen lines only, in no fixed order. They show that a defined name and the print
    // area came along, that the name points at the copied sheet, and that the last word of the
    // sheet line stays unique, Лист1 for the first copy and Лист11 for the second.
    for (const char* Line : {"name Итого - 'Лист1 (2)'!$B$6 \n", "sheet Лист1 (2) visible Лист1\n",
                             "sheet Лист1 (3) visible Лист11\n",
                             "  B2 int 100 unlocked format #,##0.00\"р.\"\n",
                             "  E3 str '=B3+C3' cached 501.25\n", "  print area ['$A$1:$E$6']\n"}) {
        SCOPED_TRACE(Line);
        EXPECT_NE(Text.find(Line), std::string::npos) << Text;
    }
}

} // namespace
