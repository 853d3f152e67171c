// Which calculated columns of the lines may be typed over, which Excel book
// a column or sheet belongs to, and the active budget-correction column.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/SysUtils.h"

namespace {

// Indexed by part number minus one, so the entries must stay in part order and PartCount must not
// exceed their number: GetXLPieceByField reads Parts[PartCount - 1].
const TFFPGrantPiece Parts[] = {TFFPGrantPiece::Part1, TFFPGrantPiece::Part2,
                                TFFPGrantPiece::Part3, TFFPGrantPiece::Part4,
                                TFFPGrantPiece::Part5};

// Empty names are dropped: "A;;B;" gives A and B. Capping the position at the text's size ends the
// loop after a last name with no semicolon; the bare npos plus one would wrap to zero and start
// over.
std::vector<std::string> SplitNames(const std::string& Names) {
    std::vector<std::string> Result;
    size_t Start = 0;
    while (Start < Names.size()) {
        const size_t End = std::min(Names.find(';', Start), Names.size());
        if (End > Start)
            Result.push_back(Names.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

} // namespace

// The first match wins, and the exact part names are tried before the looser substring tests. The
// PARTn_TOTAL columns go ten to a part: PART10_TOTAL gives 9 / 10 = 0, Part1, and PART11_TOTAL
// gives 10 / 10 = 1, Part2. ADITIONALNORM_TOTAL falls under NORM. A name that fits nothing, such
// as BUDGCORRECT2_TOTAL, has no piece here.
std::optional<TFFPGrantPiece> TfrmZCFFPGrantList::GetXLPieceByField(const std::string& Name) const {
    for (int P = 1; P <= PartCount; ++P)
        if (Name.starts_with("LEVELLING" + IntToStr(P)) || Name == "ARM_PART" + IntToStr(P) + "_SUM")
            return Parts[P - 1];
    for (int K = 1; K <= 10 * PartCount; ++K)
        if (Name == "PART" + IntToStr(K) + "_TOTAL")
            return Parts[(K - 1) / 10];
    if (Name.find("NORM") != std::string::npos)
        return TFFPGrantPiece::AddNorm;
    if (Name.find("NEGTRANSFERT") != std::string::npos)
        return TFFPGrantPiece::NegTrans;
    if (Name.find("BUDGPROVISION") != std::string::npos)
        return TFFPGrantPiece::BudgProvision;
    return std::nullopt;
}

void TfrmZCFFPGrantList::UpdateColumnsReadOnly() {
    // Tolerates a column the grid lacks, which the last loop relies on, and writes the flag only
    // when it changes.
    auto Apply = [this](const std::string& Name, bool ReadOnly) {
        TColumnEh* Column = frEditor->Grid->ColumnByNameWithoutException(Name);
        if (Column != nullptr && Column->ReadOnly() != ReadOnly)
            Column->SetReadOnly(ReadOnly);
    };

    std::vector<std::string> Names;
    for (int P = 1; P <= PartCount; ++P) {
        for (std::string& Name : SplitNames(GetPartFieldNames(P, {1, 2})))
            Names.push_back(std::move(Name));
        Names.push_back(GetLevellingFieldName(P));
    }
    for (std::string& Name : SplitNames(GetNormFieldNames({4, 5})))
        Names.push_back(std::move(Name));
    for (const std::string& Name : Names) {
        if (frEditor->Grid->ColumnByNameWithoutException(Name) == nullptr)
            continue;
        bool ReadOnly = IsLineLocked(false);
        // A calculation book locks its column even on an open line. A column without a helper
        // still follows the line lock here, while the loop below leaves such a column as it was.
        if (auto* Helper = GetXLHelperByField(Name))
            ReadOnly = ReadOnly || Helper->HasCalcBook();
        Apply(Name, ReadOnly);
    }

    // The negative transfer stays editable on a line that carries one.
    for (const char* Name : {"ADITIONALNORM_TOTAL", "NEGTRANSFERTAMOUNT_TOTAL", "BUDGPROVISION_TOTAL"})
        if (auto* Helper = GetXLHelperByField(Name))
            Apply(Name, Helper->HasCalcBook() ||
                            IsLineLocked(std::string(Name).find("NEGTRANSFERTAMOUNT") != std::string::npos));
}

// ---- The active budget-correction column ----

bool TfrmZCFFPGrantList::IsBudgCorrectColumn(const TColumnEh* Column) const {
    return Column != nullptr &&
           (Column->FieldName() == "BUDGCORRECT2_TOTAL" || Column->FieldName() == "BUDGCORRECT3_TOTAL");
}

TColumnEh* TfrmZCFFPGrantList::GetColumnUnderMouse() const {
    return frEditor->Grid->SelectedColumn();
}

void TfrmZCFFPGrantList::frEditorGridPopupMenuPopup(TObject*) {
    TColumnEh* Column = GetColumnUnderMouse();
    const bool Correction = IsBudgCorrectColumn(Column);
    // With no column selected the check is false, so the action is disabled.
    actSetActiveColumn->SetEnabled(Correction);
    if (Correction && frEditor->Grid->SelectedColumn() != Column)
        frEditor->Grid->SetSelectedIndex(Column->Index());
}

void TfrmZCFFPGrantList::actSetActiveColumnExecute(TObject*) {
    const TColumnEh* Column = frEditor->Grid->SelectedColumn();
    // Choosing the column that is already active must not mark the editor as modified.
    if (!IsBudgCorrectColumn(Column) || Column->FieldName() == FActiveField)
        return;
    // SaveData writes this name as ACTIVEFIELD, so it is set before the display is refreshed from
    // it.
    FActiveField = Column->FieldName();
    frEditor->SetModified(true);
    ShowActiveColumn();
}

void TfrmZCFFPGrantList::BindColumnRules() {
    // Editability depends on the current line as well as the column, so it is worked out again at
    // each column exit.
    frEditor->Grid->OnColExit = [this](TObject*) { UpdateColumnsReadOnly(); };
    frEditor->GridPopupMenu->OnPopup = [this](TObject* S) { frEditorGridPopupMenuPopup(S); };
    actSetActiveColumn->OnExecute = [this](TObject* S) { actSetActiveColumnExecute(S); };
}
