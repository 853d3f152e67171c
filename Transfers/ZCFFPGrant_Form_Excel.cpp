// The Excel calculation books of the grant's pieces: the ten helpers with the
// named ranges each book receives, hides and gives back, made anew after
// every load; and the head and the server sums the books are handed.

#include "Transfers/ZCFFPGrant_Form.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuards.h"
#include "platform/rtl/SysUtils.h"
#include "platform/server/Servintf.h"
#include "platform/sys/Expense_dm.h"
#include "platform/sys/Planning_dm.h"
#include "platform/xml/Xmlutils.h"

namespace {

// Indexed by part number less one. Part 1 shares its template key with the BUDGCORRECT2 and
// BUDGCORRECT3 books made in CreateOtherXLHelpers.
const char* const PartTemplateKeys[TfrmZCFFPGrantList::PartCount] = {
    "zelcor.xl.default_zcffp_budgcorr_template",   "zelcor.xl.default_zcffp_budgcorr_4_template",
    "zelcor.xl.default_zcffp_budgcorr_5_template", "zelcor.xl.default_zcffp_budgcorr_6_template",
    "zelcor.xl.default_zcffp_budgcorr_7_template",
};
// The book numbers do not follow the part numbers: part 2 is CalcBookBC4, because CalcBookBC2 and
// CalcBookBC3 are taken by the two BUDGCORRECT books.
const char* const PartObjNames[TfrmZCFFPGrantList::PartCount] = {
    "CalcBookBC1", "CalcBookBC4", "CalcBookBC5", "CalcBookBC6", "CalcBookBC7",
};
constexpr const char* CommonTemplate = "zelcor.xl.default_zcffp_common_template";
constexpr int MaxNorms = 20;

// The pieces that have an Excel book, in the order they are freed.
const TFFPGrantPiece ExcelPieces[] = {
    TFFPGrantPiece::Part1,         TFFPGrantPiece::BudgCorrect2, TFFPGrantPiece::BudgCorrect3,
    TFFPGrantPiece::Part2,         TFFPGrantPiece::Part3,        TFFPGrantPiece::Part4,
    TFFPGrantPiece::Part5,         TFFPGrantPiece::AddNorm,      TFFPGrantPiece::NegTrans,
    TFFPGrantPiece::BudgProvision,
};

std::string N(int Number) { return IntToStr(static_cast<int64_t>(Number)); }

// Matches the name before "=". A missing name is no error, so callers can remove a pair without
// knowing whether an earlier part wrote it.
void Remove(TStrings& List, const std::string& Name) {
    if (const int At = List.IndexOfName(Name); At >= 0)
        List.Delete(At);
}

// Matches the whole entry, for lists that hold bare range names. Only the first match is deleted.
void RemoveItem(TStrings& List, const std::string& Item) {
    if (const int At = List.IndexOf(Item); At >= 0)
        List.Delete(At);
}

// Splits each entry at "=", so "Фонд=ZC_FUND_NAME" becomes the pair of a range name and its
// source. The order of the list is kept.
TExcelRangeFields RangeFields(const TStrings& List) {
    TExcelRangeFields Fields;
    for (int I = 0; I < List.Count(); ++I)
        Fields.emplace_back(List.Names(I), List.ValueFromIndex(I));
    return Fields;
}

// The separator stands only between entries, and an empty list gives an empty text. Hidden ranges
// are joined with ";" into one parameter, and parameters with line breaks, so the two levels do
// not mix.
std::string Joined(const TStrings& List, char Separator) {
    std::string Text;
    for (int I = 0; I < List.Count(); ++I)
        Text += (I > 0 ? std::string(1, Separator) : std::string()) + List[I];
    return Text;
}

std::string AmountText(Currency Value) { return CurrToStr(Value, FormatSettingsWithPoint()); }

// Normatives that are not loaded count as zero, as does a root without child elements.
int NormCount(const XmlElement& Norms) {
    int Count = 0;
    for (XmlElement Norm = Norms ? Norms.FirstChildElement() : XmlElement(); Norm;
         Norm = Norm.NextSiblingElement())
        ++Count;
    return Count;
}

// An empty key gives an empty text without a lookup. GetDataXML relies on this when the result of
// one lookup is the key of the next.
std::string StoreValue(TNDataStore* Store, const std::string& Field, const std::string& Key) {
    if (Store == nullptr || Key.empty())
        return {};
    return VarToStr(Store->LookupValues(Field, Variant(Key)));
}

// The AMOUNT the server answers to Request.
std::string AskAmount(const XmlElement& Request) {
    // Without a document in the answer the sum is an empty text, not "0".
    const XmlElement Answer = Xmlutils::LoadFromXML(Servintf::ExecXML(Request));
    return Answer ? Answer.GetAttribute("AMOUNT") : std::string();
}

} // namespace

namespace ZCFFPGrantHelpers {

void InstallExcelHelpers() {
    // The form makes its Excel books through a maker function. While none is set,
    // RecreateXLHelpers creates no books.
    HelperMaker().ExcelBook = [](IClientObject* Owner, TDataSet* Rows,
                                 const TExcelHelperSettings& Settings) {
        return std::make_unique<TExcelHelper>(Owner, nullptr, Rows, Settings);
    };
}

} // namespace ZCFFPGrantHelpers

// ---- The helpers ----

void TfrmZCFFPGrantList::FreeXLHelpers() {
    for (TFFPGrantPiece Piece : ExcelPieces)
        XLHelperField(Piece).reset();
}

// A helper gets its key, lists and hidden ranges once, at creation, so a change of fund, version,
// year or visible stages reaches the books only by making them again. The old ones are freed even
// when there is no maker.
void TfrmZCFFPGrantList::RecreateXLHelpers() {
    FreeXLHelpers();
    if (!FHelperMaker.ExcelBook)
        return;
    CreatePartXLHelpers();
    CreateAddNormXLHelper();
    CreateOtherXLHelpers();
}

// Every book is keyed by the accepted fund and version, and a later planning
// year by its year too: the first year keeps the key books were stored under
// before the year was part of it.
std::unique_ptr<TExcelHelper> TfrmZCFFPGrantList::MakeXLHelper(const std::string& ObjName,
                                                               const std::string& CalcParamID,
                                                               const std::string& TemplateKey,
                                                               const TXLLists& Lists,
                                                               bool WithParams,
                                                               bool ForceCallback) {
    TExcelHelperSettings Settings;
    // A year that is empty or not a number is read as 0 and leaves the third key value null. Year
    // 2 gives the key fund, version, 2, null; year 0 gives fund, version, null, null.
    const int64_t Period = StrToInt64Def(VarToStr(FOldPeriodValue), 0);
    Settings.Fields = {FOldFundValue, FOldVerValue,
                       Period > 0 ? Variant(Period) : Variant::MakeNull(), Variant::MakeNull()};
    Settings.CalcParamID = CalcParamID;
    Settings.TemplateName = TemplateKey;
    // The lists are converted into new values here, so the caller can go on changing the same
    // lists for its next book.
    Settings.Headers = RangeFields(Lists.Headers);
    Settings.ColumnHeaders = RangeFields(Lists.ColumnHeaders);
    Settings.AmtColumns = RangeFields(Lists.AmtColumns);
    Settings.KeyFields = "ZC_BUDGET_ID";
    Settings.Subsystem = 2;
    Settings.ObjName = ObjName;
    // Without WithParams the book gets no parameters, and hidden ranges listed in Lists.Params
    // would not reach it.
    Settings.Params = WithParams ? Joined(Lists.Params, '\n') : std::string();
    Settings.ForceCallback = ForceCallback;
    Settings.Ranges = Lists.Ranges;
    std::unique_ptr<TExcelHelper> Helper =
        FHelperMaker.ExcelBook(GetObj(), frEditor->cdsLines, Settings);
    // The maker may return nothing, and the piece then stays without a helper. Otherwise the book
    // is loaded at once, before the helper is handed to its field.
    if (Helper)
        Helper->LoadCalcBook();
    return Helper;
}

// One set of lists serves the five parts in turn: what an earlier part wrote
// stays unless a later part writes or removes the same name.
void TfrmZCFFPGrantList::CreatePartXLHelpers() {
    TXLLists Lists;
    // The right side of a header pair is an attribute that GetHeadXML writes, so the names here
    // and there must be changed together.
    Lists.Headers.Add("Фонд=ZC_FUND_NAME");
    Lists.Headers.Add("Версия=ZC_VER_NAME");
    Lists.Headers.Add("ИмяОбъемЧасти=NAME_SIZE_STAGE");
    Lists.ColumnHeaders.Add("КолонкаБюджета=ZCBudget_LU");
    Lists.Params.SetValues("HideBudgProvision", FBudgProvisionVisible ? "0" : "1");
    const std::array<TFFPGrantPiece, PartCount> Pieces = {
        TFFPGrantPiece::Part1, TFFPGrantPiece::Part2, TFFPGrantPiece::Part3,
        TFFPGrantPiece::Part4, TFFPGrantPiece::Part5};
    for (int P = 1; P <= PartCount; ++P) {
        // The ranges must be filled before the amount columns: FillPartAmountColumns reads the
        // hidden ranges of the same part to decide which stage columns take amounts.
        FillPartRanges(P, Lists);
        FillPartAmountColumns(P, Lists);
        XLHelperField(Pieces[P - 1]) = MakeXLHelper(PartObjNames[P - 1], "ARM_" + GetPartSumFieldName(P),
                                                    PartTemplateKeys[P - 1], Lists, true, false);
    }
}

void TfrmZCFFPGrantList::FillPartRanges(int PartNo, TXLLists& Lists) {
    // The ranges are appended without looking for an old entry, so they are emptied for each part.
    // Otherwise the levelling edit of an earlier part would go into this book too.
    Lists.Ranges.clear();
    Lists.Headers.SetValues("СуммаОбъемЧастиФонда", "PART" + N(PartNo) + "_AMT");
    Lists.Headers.SetValues("ИмяСправочника", "PART" + N(PartNo) + "_NAME");
    TStringList& Hidden = Lists.HiddenRanges;
    // Without the budget provision the book shows neither stages nor the grant and levelling
    // columns; its amounts go through КолонкаСуммы alone.
    if (!FBudgProvisionVisible) {
        Hidden.Clear();
        for (int S = 1; S <= StageCount; ++S) {
            Hidden.Add("ЗаголовокЭтапа" + N(S));
            Hidden.Add("КолЭтап" + N(S));
            Hidden.Add("ЗаголовокЭтапаКрит" + N(S));
        }
        for (const char* Name : {"КолДотации", "КолБОПосле", "ЗаголовокКритерий", "КолДоВыравнивания"})
            Hidden.Add(Name);
    } else {
        // The edit is found by its component name. When there is none, the range is left out of
        // the book.
        TObject* Levelling = FindComponent("edtLevelling" + N(PartNo));
        if (ShowStages(PartNo)) {
            // With stages, the criterion belongs to the last visible stage: if that is 3, the edit
            // is tied to СуммаКритерийВыравнивания3. With no visible stage the result is -1 and no
            // range is added.
            const int Last = GetLastVisibleStage(PartNo);
            if (Last != -1 && Levelling != nullptr)
                Lists.Ranges.emplace_back("СуммаКритерийВыравнивания" + N(Last), Levelling);
        } else if (Levelling != nullptr) {
            Lists.Ranges.emplace_back("СуммаКритерийВыравнивания", Levelling);
        }
        // This call also empties the hidden list, so nothing hidden for the part before is carried
        // over.
        FillStageNames(PartNo, &Lists.Headers, &Hidden);
        if (PartVisible(PartNo)) {
            // The parts form a chain: the provision before this part is the provision after the
            // last stage of the part before it. The first part starts from BUDGPROVISION. If the
            // previous part is 2 and its last stage 3, sub-column 2 of that stage is used; if it
            // has no stages, -1 is raised to stage 1.
            const int Previous = GetPreviousPartNo(PartNo);
            // A previous part without stages gives back its one stage's column.
            Lists.ColumnHeaders.SetValues(
                "СуммаБОДо", Previous == -1 ? std::string("BUDGPROVISION")
                                            : GetStageSubColumnFieldName(
                                                  Previous,
                                                  std::max(GetLastVisibleStage(Previous), 1), 2));
        }
    }
    // Written last, once the hidden list is complete for this part. SetValues replaces the text of
    // the previous part.
    Lists.Params.SetValues("RangesToHide", Joined(Hidden, ';'));
}

void TfrmZCFFPGrantList::FillStageNames(int PartNo, TStrings* RangesToShow, TStrings* RangesToHide) {
    if (RangesToShow == nullptr || RangesToHide == nullptr)
        return;
    RangesToHide->Clear();
    for (int S = 1; S <= StageCount; ++S) {
        // Part 2, stage 3 gives "2_3_NAME", and with it the head attributes HEADSTAGE2_3_NAME and
        // STAGE2_3_NAME. GetHeadXML builds the same names.
        const std::string Stage = N(PartNo) + "_" + N(S) + "_NAME";
        // A stage without a name is treated as not used: its heading, column and criterion heading
        // are hidden together.
        if (!GetStageName(PartNo, S).empty()) {
            RangesToShow->SetValues("ЗаголовокИмяЭтапа" + N(S), "HEADSTAGE" + Stage);
            RangesToShow->SetValues("ИмяЭтапа" + N(S), "STAGE" + Stage);
            RangesToShow->SetValues("ИмяЭтапа" + N(S) + "Таб", "STAGE" + Stage);
            RangesToShow->SetValues("ИмяЭтапаКрит" + N(S), "STAGE" + Stage);
        } else {
            RangesToHide->Add("ЗаголовокЭтапа" + N(S));
            RangesToHide->Add("КолЭтап" + N(S));
            RangesToHide->Add("ЗаголовокЭтапаКрит" + N(S));
        }
    }
    // A part with stages shows grant and provision per stage, so the single columns for them are
    // hidden. A part without stages keeps the single columns and hides КолонкаСуммы instead.
    if (ShowStages(PartNo)) {
        RangesToHide->Add("КолБОПосле");
        RangesToHide->Add("КолДотации");
        RemoveItem(*RangesToHide, "КолонкаСуммы");
        RangesToHide->Add("ЗаголовокКритерий");
    } else {
        RemoveItem(*RangesToHide, "КолБОПосле");
        RemoveItem(*RangesToHide, "КолДотации");
        RangesToHide->Add("КолонкаСуммы");
    }
}

void TfrmZCFFPGrantList::FillPartAmountColumns(int PartNo, TXLLists& Lists) {
    TStringList& Amounts = Lists.AmtColumns;
    // Ten column numbers are set aside for each part. Part 1 starts at PART1_TOTAL and part 3 at
    // PART21_TOTAL.
    const int First = (PartNo - 1) * 10 + 1;
    if (!FBudgProvisionVisible) {
        Amounts.SetValues("КолонкаСуммы", "PART" + N(First) + "_TOTAL");
        return;
    }
    Amounts.SetValues("КолДоВыравнивания", GetLevellingFieldName(PartNo));
    if (ShowStages(PartNo)) {
        for (int S = 1; S <= StageCount; ++S) {
            // A stage that FillPartRanges has hidden must not receive amounts. If part 1 used
            // stages 1 and 2 and this part only stage 1, the two pairs of stage 2 left in the
            // shared list are removed here.
            if (Lists.HiddenRanges.IndexOf("КолЭтап" + N(S)) < 0) {
                Amounts.SetValues("КолДотацияЭтап" + N(S), GetStageSubColumnFieldName(PartNo, S, 1));
                Amounts.SetValues("КолБОПослеЭтап" + N(S), GetStageSubColumnFieldName(PartNo, S, 2));
            } else {
                Remove(Amounts, "КолДотацияЭтап" + N(S));
                Remove(Amounts, "КолБОПослеЭтап" + N(S));
            }
        }
        // The single pair may be left from an earlier part without stages, and with stages both of
        // its columns are hidden.
        Remove(Amounts, "КолБОПосле");
        Remove(Amounts, "КолДотации");
        return;
    }
    // The reverse case: pairs left by an earlier part with stages are removed before the single
    // pair is set.
    for (int S = 1; S <= StageCount; ++S) {
        Remove(Amounts, "КолДотацияЭтап" + N(S));
        Remove(Amounts, "КолБОПослеЭтап" + N(S));
    }
    // The grant takes the part's first number and the provision after it the next: for part 2
    // these are PART11_TOTAL and PART12_TOTAL.
    Amounts.SetValues("КолДотации", "PART" + N(First) + "_TOTAL");
    Amounts.SetValues("КолБОПосле", "PART" + N(First + 1) + "_TOTAL");
}

void TfrmZCFFPGrantList::CreateAddNormXLHelper() {
    TXLLists Lists;
    const int Count = NormCount(FNormsXML);
    Lists.Headers.Add("Фонд=ZC_FUND_NAME");
    Lists.Headers.Add("Версия=ZC_VER_NAME");
    Lists.ColumnHeaders.Add("КолонкаБюджета=ZCBudget_LU");
    if (FNormsXML)
        for (int I = 1; I <= Count; ++I) {
            // These four names are row attributes that GetDataXML fills. Both places number the
            // normatives by their order in FNormsXML, not by LINE_NUMBER, and must keep doing so
            // to match.
            Lists.ColumnHeaders.Add("СуммаЭД" + N(I) + "=PLANINLINE_SUM" + N(I));
            Lists.ColumnHeaders.Add("СуммаЭДБюджет" + N(I) + "=PLANINLINE_SUMBUDG" + N(I));
            Lists.ColumnHeaders.Add("СуммаОтчСубъект" + N(I) + "=NORMSUBJECT" + N(I));
            Lists.ColumnHeaders.Add("СуммаОтчУровень" + N(I) + "=NORMBUDGLEVEL" + N(I));
        }
    std::string Template = CommonTemplate;
    // The extended book has its own amount column for each normative, while the plain one takes a
    // single total. The same flag is passed on as ForceCallback.
    if (FShowAddNormExtended) {
        Lists.ColumnHeaders.Add("СуммаОбъемДотации=LineFundAmount");
        int I = 0;
        for (XmlElement Norm = FNormsXML ? FNormsXML.FirstChildElement() : XmlElement(); Norm;
             Norm = Norm.NextSiblingElement()) {
            ++I;
            // Two numberings meet here: the ranges use the position and the fields use
            // LINE_NUMBER. A second normative with LINE_NUMBER 3 gives
            // ИтоговыйНорматив2=NORM3_TOTAL and КолонкаСуммы2=NORM4_TOTAL.
            const int Line = StrToIntDef(Norm.GetAttribute("LINE_NUMBER"), 0);
            Lists.Headers.Add("Налог" + N(I) + "=TAXNAME" + N(I));
            Lists.AmtColumns.Add("ИтоговыйНорматив" + N(I) + "=NORM" + N(Line) + "_TOTAL");
            Lists.AmtColumns.Add("КолонкаСуммы" + N(I) + "=NORM" + N(Line + 1) + "_TOTAL");
        }
        Template = "zelcor.xl.default_zcffp_addnorm_template";
    } else {
        Lists.AmtColumns.Add("КолонкаСуммы=ADITIONALNORM_TOTAL");
    }
    if (FNormsXML) {
        // The columns beyond the loaded normatives are hidden: with 3 of them, КолНорматив4 to
        // КолНорматив20. With 20 or more the loop adds nothing.
        for (int K = Count + 1; K <= MaxNorms; ++K)
            Lists.HiddenRanges.Add("КолНорматив" + N(K));
        Lists.Params.SetValues("RangesToHide", Joined(Lists.HiddenRanges, ';'));
    }
    // The two edits are tied to the book only while the checks are enabled; otherwise it has no
    // ranges for the rest and the ten per cent.
    if (IsWrelArmChecksEnabled()) {
        Lists.Ranges.emplace_back("Остаток", edtRest);
        Lists.Ranges.emplace_back("ДесятьПроцентов", edt10Percent);
    }
    AddNormXLHelper = MakeXLHelper("CalcBookAdd", "ARM_ADITIONALNORM", Template, Lists, true,
                                   FShowAddNormExtended);
}

void TfrmZCFFPGrantList::CreateOtherXLHelpers() {
    // One set of lists serves four books in turn, so the order matters: each book is made from
    // what the previous one left plus its own changes. The headers stay the same for all four.
    TXLLists Lists;
    Lists.Headers.Add("Фонд=ZC_FUND_NAME");
    Lists.Headers.Add("Версия=ZC_VER_NAME");
    Lists.Headers.Add("СуммаОбъемФонда=FUND_AMOUNT");
    const char* const BudgCorr = "zelcor.xl.default_zcffp_budgcorr_template";

    Lists.ColumnHeaders.Add("КолонкаБюджета=ZCBudget_LU");
    Lists.ColumnHeaders.Add("СуммаБОДо=BUDGPROVISION");
    Lists.ColumnHeaders.Add("СуммаНП=NPAMOUNT");
    Lists.AmtColumns.Add("БОПосле=RelBudgProvision_ARM_LU");
    Lists.AmtColumns.Add("КолонкаСуммы=BUDGCORRECT2_TOTAL");
    BudgCorrect2XLHelper =
        MakeXLHelper("CalcBookBC2", "ARM_BUDGCORRECT2", BudgCorr, Lists, false, false);

    // Only the amount column changes. The column headers and the БОПосле pair carry over from the
    // BUDGCORRECT2 book.
    Lists.AmtColumns.SetValues("КолонкаСуммы", "BUDGCORRECT3_TOTAL");
    BudgCorrect3XLHelper =
        MakeXLHelper("CalcBookBC3", "ARM_BUDGCORRECT3", BudgCorr, Lists, false, false);

    // The last two books need just the budget and one amount, so the provision columns of the two
    // books before are cleared away first.
    const auto BudgetColumnOnly = [&Lists](const char* AmountField) {
        Lists.ColumnHeaders.Clear();
        Lists.ColumnHeaders.Add("КолонкаБюджета=ZCBudget_LU");
        Lists.AmtColumns.Clear();
        Lists.AmtColumns.Add(std::string("КолонкаСуммы=") + AmountField);
    };
    BudgetColumnOnly("NEGTRANSFERTAMOUNT_TOTAL");
    NegTransXLHelper =
        MakeXLHelper("CalcBookNeg", "ARM_NEGTRANSFERT", CommonTemplate, Lists, false, false);

    BudgetColumnOnly("BUDGPROVISION_TOTAL");
    // This book's parameter is plain BUDGPROVISION, without the "ARM_" that the other books'
    // parameters start with.
    BudgProvisionXLHelper = MakeXLHelper("CalcBookBudgProvision", "BUDGPROVISION",
                                         "zelcor.xl.default_zcffp_budgprov_template", Lists,
                                         false, false);
}

// ---- What the books are handed ----

void TfrmZCFFPGrantList::GetHeadXML(const XmlElement& XML) {
    // The attribute names are the right sides of the header pairs in the Create methods. A name
    // changed on one side only would leave its range without a source.
    XML.SetAttribute("ZC_FUND_NAME", edtZCFund->Text());
    XML.SetAttribute("ZC_VER_NAME", edtZCVer->Text());
    XML.SetAttribute("NAME_SIZE_STAGE", FDistributionOnStage ? "Объем средств этапа распределения"
                                                             : "Объем части фонда");
    XML.SetAttribute("ZC_FUND_ID", edtZCFund->ValueText());
    XML.SetAttribute("ZC_VER_ID", edtZCVer->ValueText());
    // Amounts in the one form the books read whatever the user's settings.
    XML.SetAttribute("FUND_AMOUNT", AmountText(edtFundAmount->AsCurrency()));
    for (int P = 1; P <= PartCount; ++P)
        XML.SetAttribute("PART" + N(P) + "_AMT", AmountText(edtFund[P - 1]->AsCurrency()));
    for (int P = 1; P <= PartCount; ++P)
        XML.SetAttribute("LEVELLING" + N(P) + "_AMT",
                         AmountText(edtLevelling[P - 1]->AsCurrency()));
    for (int P = 1; P <= PartCount; ++P) {
        XML.SetAttribute("PART" + N(P) + "_NAME", GetPartName(P));
        // Stage attributes exist only for parts with stages; the other parts get just their
        // amounts and name.
        if (!ShowStages(P))
            continue;
        for (int S = 1; S <= StageCount; ++S) {
            const std::string Stage = N(P) + "_" + N(S) + "_NAME";
            XML.SetAttribute("STAGE" + Stage, "(" + GetStageName(P, S) + ")");
            XML.SetAttribute("HEADSTAGE" + Stage, FDistributionOnStage
                                                      ? "Объем средств части фонда этапа распределения"
                                                      : "Объем средств этапа распределения части фонда");
        }
    }
    // The number is the normative's position, as in the Налог pairs of the additional normative
    // book.
    int I = 0;
    for (XmlElement Norm = FNormsXML ? FNormsXML.FirstChildElement() : XmlElement(); Norm;
         Norm = Norm.NextSiblingElement())
        XML.SetAttribute("TAXNAME" + N(++I), Norm.GetAttribute("AddNormTaxName"));
}

// Four server sums per normative for each row, the rows in the order of the
// lines they were made from.
void TfrmZCFFPGrantList::GetDataXML(const XmlElement& XML) {
    TNDataSet& Lines = *frEditor->cdsLines;
    TCursorKeeper<TDataSet> Position(Lines);
    TControlsDisabled<TDataSet> Controls(Lines);
    // The version tree depends only on the accepted version, so it is looked up once, ahead of the
    // rows.
    const std::string VerTree =
        StoreValue(PlanningDM().ndsZCVer, "INCVER_ID", VarToStr(FOldVerValue));
    const std::string Period = VarToStr(FOldPeriodValue);
    XmlElement Row = XML.FirstChildElement();
    // Rows and lines are paired by position and not by budget, so the lines must have the same
    // order and filter as when the rows were made. The walk ends with the shorter of the two.
    // Every pair costs four server requests per normative: 50 rows with 3 normatives make 600.
    for (Lines.First(); !Lines.Eof() && Row; Lines.Next(), Row = Row.NextSiblingElement()) {
        const std::string Budget = Lines.FieldByName("ZC_BUDGET_ID")->AsString();
        // The level is found in two steps, from the line's budget to BUDGET_ID and from there to
        // BUDGLEVEL_ID. If the first step finds nothing, the level is empty too.
        const std::string HostBudget = StoreValue(PlanningDM().ndsZCBudget, "BUDGET_ID", Budget);
        const std::string Level = StoreValue(ExpenseDM().ndsBudget_, "BUDGLEVEL_ID", HostBudget);
        int I = 0;
        for (XmlElement Norm = FNormsXML ? FNormsXML.FirstChildElement() : XmlElement(); Norm;
             Norm = Norm.NextSiblingElement()) {
            const std::string Suffix = N(++I);
            // One request is sent twice: first with PARAM_ID "0" for PLANINLINE_SUM, then with the
            // budget's level for PLANINLINE_SUMBUDG. PARAM_ID must therefore change between the
            // two calls.
            const XmlElement Sums = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
            Sums.SetAttributes({{"action", "get_planinline_sums"},
                                {"ZC_FUND_ID", VarToStr(FOldFundValue)},
                                {"ZC_VER_ID", VarToStr(FOldVerValue)},
                                {"PERIOD", Period},
                                {"ZC_BUDGET_ID", Budget},
                                {"PARAM_ID", "0"},
                                {"VERTREE_ID", VerTree},
                                {"KD_CODE", Norm.GetAttribute("KD_CODE")}});
            // These two codes are optional and are left out of the request when the normative has
            // none, while KD_CODE is sent even if empty.
            for (const char* Code : {"KESD_CODE", "KADMD_CODE"})
                if (!Norm.GetAttribute(Code).empty())
                    Sums.SetAttribute(Code, Norm.GetAttribute(Code));
            Row.SetAttribute("PLANINLINE_SUM" + Suffix, AskAmount(Sums));
            Sums.SetAttribute("PARAM_ID", Level);
            Row.SetAttribute("PLANINLINE_SUMBUDG" + Suffix, AskAmount(Sums));

            const XmlElement Norms = Xmlutils::CreateDocumentWithRoot("ZC_FFPGRANT");
            Norms.SetAttributes({{"action", "get_norm_sums"},
                                 {"KD_CODE", Norm.GetAttribute("KD_CODE")},
                                 {"PERIOD", Period},
                                 {"PARAM_ID", Level}});
            Row.SetAttribute("NORMBUDGLEVEL" + Suffix, AskAmount(Norms));
            // FIELDNAME is added only after the first answer is taken: the request without it
            // gives NORMBUDGLEVEL, the request with it NORMSUBJECT.
            Norms.SetAttribute("FIELDNAME", "NORM_SUBJECT");
            Row.SetAttribute("NORMSUBJECT" + Suffix, AskAmount(Norms));
        }
    }
}

// The books give their results back through the lines, not through the module.
void TfrmZCFFPGrantList::SetDataXML(const XmlElement&) {}
