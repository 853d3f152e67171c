#pragma once
// A workbook of the object model for the tests: an OLE container holding a
// new book, with short ways to its sheets and cells.

#include "platform/excel/Excel.h"
#include "platform/excel/ExcelFaults.h"
#include "platform/excel/Nolectnr.h"
#include "platform/excel/XlsxPackage.h"
#include "platform/excel/XlsxReader.h"
#include "platform/excel/XlsxWriter.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct TTestBook {
    TTestBook() : Container(nullptr) {
        ResetFormatSettings();
        Container.CreateObject("Excel.Sheet");
    }
    ~TTestBook() { ExcelFaults::Clear(); }

    Excel::Workbook Book() const { return Container.OleObject(); }
    Excel::Worksheet Sheet(int I = 1) const { return Book().Worksheets().Item(I); }
    Excel::Range At(const char* Address, int I = 1) const { return Sheet(I).Range(Address); }

    // Puts a package into the container.
    void Load(const XlsxPackage& Package) {
        const std::string Bytes = XlsxWriter::Save(Package);
        Container.LoadFromVariant(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
    }
    // The container's book as the package model of its bytes.
    XlsxPackage Saved() const {
        const std::vector<uint8_t> Bytes = Container.SaveToVariant();
        return XlsxReader::Load(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    }
    // Saved and loaded again.
    void Reload() {
        const std::vector<uint8_t> Bytes = Container.SaveToVariant();
        Container.LoadFromVariant(Bytes);
    }

    TNOleContainer Container;
};

class ExcelTest : public ::testing::Test, public TTestBook {};

inline std::string Text(const Variant& V) {
    return VarIsError(V) ? "#" + std::to_string(V.ErrorCode()) : VarToStr(V);
}
