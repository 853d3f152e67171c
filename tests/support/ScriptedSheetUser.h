#pragma once
// The scripted user at the host's sheet editor and calculation form: finds
// the editor an opener opened as its child, reads and types cells, and
// closes it taking the changes or not (host event 0 or 1).
//
//   ScriptedSheetUser Sheet(*Opener, "ZC_FFPGRANT:ARM_PART1_SUM");
//   EXPECT_EQ(Sheet.Cell("Лист1", "D2"), "100");
//   Sheet.Type("Лист1", "C1", "300");
//   Sheet.Close(true);

#include "platform/host/Clientobj.h"
#include "platform/spreadsheet/Spreadsheetdoc.h"

#include <string>

class ScriptedSheetUser {
public:
    // Fails the running test, and raises Exception, when Owner has no such
    // child or the child is no editor.
    ScriptedSheetUser(IClientObject& Owner, const std::string& ChildName);

    std::string Cell(const std::string& Page, const std::string& Address) const;
    // Types as the user does; a cell the editor refuses fails the test.
    void Type(const std::string& Page, const std::string& Address, const std::string& Value);
    void Close(bool TakeChanges);
    bool Shown() const;
    ISpreadSheetEditor& Editor() const { return *FEditor; }

private:
    ComPtr<IClientObject> FChild; // kept while the user works it
    ComPtr<ISpreadSheetEditor> FEditor;
};
