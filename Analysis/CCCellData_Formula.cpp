// The sheet object: formula notation.

#include "Analysis/CCCellData_Object.h"

#include "Analysis/CCFormula_Notation.h"

std::string TCCCellData::getFormulaParams(const std::string& Formula) {
    return CCFormula_Notation::getFormulaParams(Formula);
}

TCellType TCCCellData::getMnemonicType(const std::string& Mnemonic) {
    return CCFormula_Notation::getMnemonicType(Mnemonic);
}

void TCCCellData::getMnemonicParams(const std::string& Mnemonica, std::string& m_footer, std::string& m_row) {
    CCFormula_Notation::getMnemonicParams(Mnemonica, m_footer, m_row);
}
