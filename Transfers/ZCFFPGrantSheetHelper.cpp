/*
 * Connects the spreadsheet layer to the workstation through two replaceable functions: one makes a
 * piece's calculation sheet, the other finds the template that takes over from a legacy book.
 * InstallSheetHelpers assigns both.
 */
#include "Transfers/ZCFFPGrantSheetHelper.h"

#include "Spreadsheet/CCObsoleteDataEqualizer_Object.h"
#include "Transfers/ZCFFPGrant_Form.h"

#include <memory>

namespace ZCFFPGrantSheetHelper {

void InstallSheetHelpers() {
    ZCFFPGrantHelpers::HelperMaker().CalcSheet = [](IClientObject* Owner, TDataSet* Rows,
                                                    const std::string& ObjectName) {
        return std::unique_ptr<IFFPGrantCalcSheet>(
            std::make_unique<TFFPGrantSheetHelper>(Owner, Rows, ObjectName));
    };
    // A piece's stored book names its old template in its range metadata.
    LegacyTemplateFinder() = [](TfrmZCFFPGrantList& Form, TFFPGrantPiece Piece,
                                const std::string& DocumentHead) {
        const TExcelHelper* Book = Form.XLHelper(Piece);
        return Book != nullptr
                   ? TCCObsoleteDataEqualizer(Book->GetCalcBookParams(), DocumentHead).NewTemplate()
                   : std::string();
    };
}

TLegacyTemplateFinder& LegacyTemplateFinder() {
    // Created on the first call, whichever unit asks first. Until InstallSheetHelpers assigns it
    // the finder is empty, and calling an empty std::function throws.
    static TLegacyTemplateFinder Finder;
    return Finder;
}

} // namespace ZCFFPGrantSheetHelper
