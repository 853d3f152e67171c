#include "XlsxFixtures.h"

#include "platform/excel/XlsxZip.h"
#include "tests/support/Fixtures.h"

#include <filesystem>
#include <vector>

std::string PackParts(const TParts& Parts)
{
    std::vector<XlsxZipEntry> Entries;
    for (const auto& [Name, Data] : Parts)
        Entries.push_back({Name, Data});
    return XlsxZip::Write(Entries);
}

TParts UnpackParts(const std::string& Bytes)
{
    TParts Parts;
    for (XlsxZipEntry& Entry : XlsxZip::Read(Bytes))
        Parts.emplace(std::move(Entry.Name), std::move(Entry.Data));
    return Parts;
}

std::string WorksheetPart(const std::string& Children)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
           Children + "</worksheet>";
}

TParts MinimalParts(const std::string& SheetData)
{
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
         R"(</Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(</Relationships>)"},
        {"xl/worksheets/sheet1.xml", WorksheetPart("<sheetData>" + SheetData + "</sheetData>")},
    };
}

TParts FixtureParts(const std::string& Folder)
{
    const std::filesystem::path Root = FixturePath("xlsx/" + Folder);
    TParts Parts;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
        if (Entry.is_regular_file()) {
            const std::string Name = std::filesystem::relative(Entry.path(), Root).generic_string();
            Parts.emplace(Name, ReadFixture("xlsx/" + Folder + "/" + Name));
        }
    return Parts;
}
