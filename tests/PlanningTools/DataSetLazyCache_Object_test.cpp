// The lazy cache as the grant workstation wires it: the calculated-fields
// handler restores first and computes (and saves) only when that fails;
// bulk walks switch calculation off around them.

#include "PlanningTools/DataSetLazyCache_Object.h"

#include "platform/db/DB.h"
#include "platform/db/NDBGrid.h"
#include "platform/db/NDataSet.h"
#include "platform/db/NDataStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Gives the tests a closed data set over three stored rows, with two calculated fields, SHARE and
// NOTE, that have no column in the store. Tests of the handler create a cache, call Wire and then
// open DS, so that records calculated by Open already pass through the cache. The others call save
// and restore directly on the current record.
class LazyCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store->AddFieldDef("ID", ftLargeint);
        Store->AddFieldDef("CAPTION", ftString, 100);
        Store->AddFieldDef("AMOUNT", ftBCD, 2);
        Store->SetActive(true);
        // Amounts are stored with a decimal point but read back as text with a comma: 3.25 doubled
        // is expected as 6,5.
        Store->AddRow({"1", "Фонд поддержки", "100.5"});
        Store->AddRow({"2", "Фонд развития", "20"});
        Store->AddRow({"3", "Резервный фонд", "3.25"});
        DS->SetDataStore(Store);
        // These fields are created before Open and belong to Owner, so they stay the same objects
        // across Close and Open. Tests that reopen DS keep using Share and Note because of this.
        for (const char* name : {"ID", "CAPTION", "AMOUNT"}) {
            TField* f = NewFieldOfType(&Owner, Store->FieldDefs().Find(name)->DataType());
            f->SetFieldName(name);
            f->SetDataSet(DS);
        }
        Share = NewComponent<TBCDField>(&Owner);
        Share->SetFieldName("SHARE");
        Share->SetFieldKind(fkCalculated);
        Share->SetDataSet(DS);
        Note = NewComponent<TStringField>(&Owner);
        Note->SetFieldName("NOTE");
        Note->SetFieldKind(fkCalculated);
        Note->SetDataSet(DS);
    }

    // The handler the owner writes: restore, else compute and save.
    void Wire(TDataSetLazyCache& cache) {
        // The handler holds the cache by reference, so the cache must be alive whenever DS
        // calculates.
        DS->OnCalcFields = [this, &cache](TDataSet* ds) {
            // True means the fields were filled from the record's entry. False covers both a
            // record without an entry and an entry that may not be used because calculation is on.
            if (cache.RestoreDataSetValues())
                return;
            // Counts real computations, so a test can tell a restored value from an equal one
            // computed again.
            ++Computed;
            // NOTE carries the factor used, which makes an old pair recognisable: record 1 gives
            // 201 ×2 with Factor 2 and 301,5 ×3 with Factor 3.
            ds->FieldByName("SHARE")->SetAsCurrency(ds->FieldByName("AMOUNT")->AsCurrency() *
                                                   Factor);
            ds->FieldByName("NOTE")->SetAsString("×" + std::to_string(Factor));
            // Has to come last: it stores the fields as they stand, so a value assigned afterwards
            // would be missing from the entry.
            cache.SaveDataSetValues();
        };
    }

    // SHARE of every record in view order.
    Strings Shares() {
        Strings result;
        // Moving to a record makes the data set calculate it, so this walk is also what fills the
        // cache or reads from it. It leaves the cursor at the end.
        for (DS->First(); !DS->Eof(); DS->Next())
            result.push_back(DS->FieldByName("SHARE")->AsString() + " " +
                             DS->FieldByName("NOTE")->AsString());
        return result;
    }

    TComponent Owner{nullptr};
    TNDataStore* Store = NewComponent<TNDataStore>(&Owner);
    TNDataSet* DS = NewComponent<TNDataSet>(&Owner);
    TBCDField* Share = nullptr;
    TStringField* Note = nullptr;
    int Computed = 0;
    int Factor = 2;
};

TEST_F(LazyCacheTest, DefaultsAfterConstruction) {
    TDataSetLazyCache cache(DS, "ID");
    EXPECT_FALSE(cache.IsCalcFieldsDisabled());
    // With this default an entry is used only while calculation is off; set to false, an entry is
    // used whenever there is one.
    EXPECT_TRUE(cache.RestoreWhenCalcDisabled());
    EXPECT_TRUE(cache.FieldKinds() == TFieldKinds{fkCalculated});
}

// Without an entry the answer is false in both states, which is what sends the handler on to
// compute.
TEST_F(LazyCacheTest, NothingSavedRestoresNothingEitherWay) {
    DS->Open();
    TDataSetLazyCache cache(DS, "ID");
    EXPECT_FALSE(cache.RestoreDataSetValues());
    cache.DisableCalcFields();
    EXPECT_FALSE(cache.RestoreDataSetValues());
}

TEST_F(LazyCacheTest, CalculationOnComputesEveryTime) {
    TDataSetLazyCache cache(DS, "ID");
    Wire(cache);
    DS->Open();
    Shares();
    const int firstPass = Computed;
    // A lower bound, because the data set may calculate a record more than once during a walk.
    EXPECT_GE(firstPass, 3);
    Factor = 3;
    EXPECT_EQ(Shares(), (Strings{"301,5 ×3", "60 ×3", "9,75 ×3"}));
    EXPECT_GT(Computed, firstPass);
}

TEST_F(LazyCacheTest, CalculationOffServesTheLastComputedValues) {
    TDataSetLazyCache cache(DS, "ID");
    Wire(cache);
    DS->Open();
    // This walk leaves an entry for each ID, made with Factor 2.
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2"}));

    cache.DisableCalcFields();
    EXPECT_TRUE(cache.IsCalcFieldsDisabled());
    // From here on a computed record would show ×3, so ×2 proves that the value came from the
    // cache.
    Factor = 3;
    const int before = Computed;
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2"}));
    EXPECT_EQ(Computed, before);

    // Nested switches have no counter: one enable ends both disables.
    cache.DisableCalcFields();
    cache.EnableCalcFields();
    EXPECT_FALSE(cache.IsCalcFieldsDisabled());
    EXPECT_EQ(Shares(), (Strings{"301,5 ×3", "60 ×3", "9,75 ×3"}));
}

// Switching calculation off makes existing entries win but does not forbid computing. Record 4 has
// no entry, so the handler computes 1 × 10 for it, while the three older records keep their values
// from Factor 2.
TEST_F(LazyCacheTest, RecordNeverCalculatedIsComputedWhileOff) {
    TDataSetLazyCache cache(DS, "ID");
    Wire(cache);
    DS->Open();
    Shares();
    cache.DisableCalcFields();
    Factor = 10;
    Store->AddRow({"4", "Новый фонд", "1"});
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2", "10 ×10"}));
}

// Calculation stays on throughout, yet the second walk is served from the entries and Computed
// does not move.
TEST_F(LazyCacheTest, RestoreWheneverCachedWhenNotLimitedToOff) {
    TDataSetLazyCache cache(DS, "ID");
    cache.SetRestoreWhenCalcDisabled(false);
    Wire(cache);
    DS->Open();
    Shares();
    Factor = 3;
    const int before = Computed;
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2"}));
    EXPECT_EQ(Computed, before);
}

TEST_F(LazyCacheTest, SecondSaveReplacesTheEntry) {
    DS->Open();
    TDataSetLazyCache cache(DS, "ID");
    cache.SetRestoreWhenCalcDisabled(false);
    // Both saves happen inside one edit of the same record, so they share a key. The edit is
    // cancelled at the end and the stored row stays as it was.
    DS->Edit();
    Share->SetAsString("1");
    Note->SetAsString("первый");
    cache.SaveDataSetValues();
    Share->SetAsString("2");
    Note->SetAsString("второй");
    cache.SaveDataSetValues();
    // Clears both fields so that the values checked below can come only from the restore.
    Share->Clear();
    Note->Clear();
    EXPECT_TRUE(cache.RestoreDataSetValues());
    EXPECT_EQ(Share->AsString(), "2");
    EXPECT_EQ(Note->AsString(), "второй");
    DS->Cancel();
}

TEST_F(LazyCacheTest, KeysIgnoreLetterCaseAndKeepDelimitersApart) {
    // Row 5 repeats the caption of row 1 in capitals, so the letter case rule is tested on
    // Cyrillic text too. Rows 6 and 7 test a caption that contains the separator used between key
    // field names.
    Store->AddRow({"5", "ФОНД ПОДДЕРЖКИ", "7"});
    Store->AddRow({"6", "A;B", "1"});
    Store->AddRow({"7", "A", "2"});
    DS->Open();
    struct Case {
        const char* name;
        const char* key;
        int savedId;
        int askedId;
        bool served;
    };
    const Case cases[] = {
        {"same caption in other case", "CAPTION", 1, 5, true},
        {"different captions", "CAPTION", 1, 2, false},
        {"a semicolon inside a value", "CAPTION;AMOUNT", 6, 7, false},
        {"no key fields: one shared entry", "", 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache for each case, so an entry saved under one key cannot serve another case.
        TDataSetLazyCache cache(DS, c.key);
        cache.SetRestoreWhenCalcDisabled(false);
        ASSERT_TRUE(DS->Locate("ID", c.savedId));
        DS->Edit();
        Note->SetAsString("сохранено");
        cache.SaveDataSetValues();
        // Cancelling the edit does not touch the entry, which holds its own copy of the value.
        // NOTE is therefore blank again before the restore.
        DS->Cancel();
        ASSERT_TRUE(DS->Locate("ID", c.askedId));
        DS->Edit();
        EXPECT_EQ(cache.RestoreDataSetValues(), c.served);
        // A failed restore leaves the field as it was, here blank.
        EXPECT_EQ(Note->AsString(), c.served ? "сохранено" : "");
        DS->Cancel();
    }
}

TEST_F(LazyCacheTest, DataKindsOnlyLeaveCalculatedFieldsAlone) {
    DS->OnCalcFields = [this](TDataSet*) { Note->SetAsString("из обработчика"); };
    DS->Open();
    TDataSetLazyCache cache(DS, "ID");
    cache.SetFieldKinds(TFieldKinds{fkData});
    // Needed because this cache keeps the default of restoring only while calculation is off. The
    // switch belongs to the cache: the data set goes on calling OnCalcFields.
    cache.DisableCalcFields();
    DS->Edit();
    Note->SetAsString("вычислено");
    cache.SaveDataSetValues();
    DS->FieldByName("CAPTION")->SetAsString("Другое");
    EXPECT_TRUE(cache.RestoreDataSetValues());
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Фонд поддержки");
    // The text set by hand was not saved, since NOTE is not a data field. The handler has run
    // again since then and its text stands.
    EXPECT_EQ(Note->AsString(), "из обработчика");
    DS->Cancel();
}

TEST_F(LazyCacheTest, MissingKeyFieldRaisesAndChangesNothing) {
    DS->Open();
    TDataSetLazyCache cache(DS, "ID;NO_SUCH_FIELD");
    // With calculation on, a default cache would not restore anyway; switching it off lets the
    // second call get as far as the missing key field.
    cache.DisableCalcFields();
    EXPECT_THROW(cache.SaveDataSetValues(), EDatabaseError);
    EXPECT_THROW(cache.RestoreDataSetValues(), EDatabaseError);
}

// Neither cache is given key fields: one takes them from the grid's main index, the other from the
// index fields of the data set. Both name CAPTION, so the same steps fit both.
TEST_F(LazyCacheTest, KeyFromGridMainIndexOrDataSetIndex) {
    TDataSource* source = NewComponent<TDataSource>(&Owner);
    source->SetDataSet(DS);
    TNDBGrid* grid = NewComponent<TNDBGrid>(&Owner);
    grid->SetDataSource(source);
    grid->SetMainIndex("CAPTION");
    DS->SetIndexFields("CAPTION");
    DS->Open();

    TDataSetLazyCache byGrid(grid);
    TDataSetLazyCache byIndex(DS);
    for (TDataSetLazyCache* cache : {&byGrid, &byIndex}) {
        cache->SetRestoreWhenCalcDisabled(false);
        ASSERT_TRUE(DS->Locate("ID", 2));
        DS->Edit();
        Note->SetAsString("по названию");
        cache->SaveDataSetValues();
        DS->Cancel();
        // Another record of the same caption is served; the key is the caption.
        ASSERT_TRUE(DS->Locate("ID", 2));
        DS->Edit();
        // With ID as the key this change would lose the entry. The restore still succeeds, and it
        // fails only after CAPTION changes below.
        DS->FieldByName("ID")->SetAsString("99");
        EXPECT_TRUE(cache->RestoreDataSetValues());
        DS->FieldByName("CAPTION")->SetAsString("Другой");
        EXPECT_FALSE(cache->RestoreDataSetValues());
        DS->Cancel();
    }
}

TEST_F(LazyCacheTest, EntriesOutliveTheFieldsOfAReopenedDataSet) {
    TNDataSet* plain = NewComponent<TNDataSet>(&Owner);
    plain->SetDataStore(Store);
    plain->Open();
    TDataSetLazyCache cache(plain, "ID");
    cache.SetFieldKinds(TFieldKinds{fkData});
    cache.SetRestoreWhenCalcDisabled(false);
    // Saving only reads the fields, so no Edit is needed. Open left the cursor on record 1, and
    // the second Open returns to it, so the key matches.
    cache.SaveDataSetValues();
    // Default fields are freed at Close and made anew at Open.
    plain->Close();
    plain->Open();
    plain->Edit();
    plain->FieldByName("CAPTION")->SetAsString("Другое");
    EXPECT_TRUE(cache.RestoreDataSetValues());
    EXPECT_EQ(plain->FieldByName("CAPTION")->AsString(), "Фонд поддержки");
    plain->Cancel();
}

// The field at the cached place is not the cached one any more, though it
// is the very object: its values must not go there.
TEST_F(LazyCacheTest, AFieldRenamedSinceTakesNoValueOfTheOldName) {
    TDataSetLazyCache cache(DS, "ID");
    Wire(cache);
    // Open already calculates record 1 and so saves its entry, with the values under SHARE and
    // NOTE.
    DS->Open();
    cache.DisableCalcFields();
    DS->Close();
    Note->SetFieldName("REMARK");
    DS->Open();
    ASSERT_EQ(DS->FindField("NOTE"), nullptr);
    // The restore has to succeed for SHARE although NOTE has no field left to go to. If it failed,
    // the handler would go on to compute and ask for a NOTE field that is gone.
    EXPECT_EQ(DS->FieldByName("SHARE")->AsString(), "201");
    EXPECT_EQ(DS->FieldByName("REMARK")->AsString(), "");
}

// The cached fields are listed again whenever the kinds or the fields change:
// a record saved afterwards carries the fields as they are then.
TEST_F(LazyCacheTest, SavesFollowTheKindsAndFieldsOfTheirTime) {
    // Runs in three stages on record 1, and each save replaces the entry before it: first
    // calculated fields alone, then data fields as well, then a field added later.
    DS->Open();
    TDataSetLazyCache cache(DS, "ID");
    cache.SetRestoreWhenCalcDisabled(false);
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Изменено");
    Note->SetAsString("первое");
    cache.SaveDataSetValues();
    DS->Cancel();
    DS->Edit();
    Note->SetAsString("");
    ASSERT_TRUE(cache.RestoreDataSetValues());
    EXPECT_EQ(Note->AsString(), "первое");
    // The changed caption was dropped by Cancel and was not in the entry, so the stored one is
    // still there.
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Фонд поддержки") << "a data field";
    DS->Cancel();

    cache.SetFieldKinds(TFieldKinds{fkCalculated, fkData});
    DS->Edit();
    DS->FieldByName("CAPTION")->SetAsString("Изменено");
    cache.SaveDataSetValues();
    DS->Cancel();
    DS->Edit();
    ASSERT_TRUE(cache.RestoreDataSetValues());
    // Cancel had put the stored caption back, so the changed text can come only from the entry
    // saved after the kinds were widened.
    EXPECT_EQ(DS->FieldByName("CAPTION")->AsString(), "Изменено") << "kinds widened";
    DS->Cancel();

    // A field added since: cached from the next save on.
    DS->Close();
    TStringField* Mark = NewComponent<TStringField>(&Owner);
    Mark->SetFieldName("MARK");
    Mark->SetFieldKind(fkCalculated);
    Mark->SetDataSet(DS);
    DS->Open();
    DS->Edit();
    Mark->SetAsString("метка");
    cache.SaveDataSetValues();
    Mark->SetAsString("");
    ASSERT_TRUE(cache.RestoreDataSetValues());
    EXPECT_EQ(Mark->AsString(), "метка");
    DS->Cancel();
}

TEST_F(LazyCacheTest, AFieldMovedSinceStillTakesItsValue) {
    TDataSetLazyCache cache(DS, "ID");
    Wire(cache);
    DS->Open();
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2"}));
    cache.DisableCalcFields();
    // The order changes from ID, CAPTION, AMOUNT, SHARE, NOTE to SHARE, NOTE, ID, CAPTION, AMOUNT.
    // The entries were saved under the old order, so a restore that went by place alone would put
    // values into the wrong fields.
    Share->SetIndex(0);
    Note->SetIndex(1);
    Factor = 3;
    EXPECT_EQ(Shares(), (Strings{"201 ×2", "40 ×2", "6,5 ×2"}));
    cache.EnableCalcFields();
    // Saved at the new places, served from them.
    EXPECT_EQ(Shares(), (Strings{"301,5 ×3", "60 ×3", "9,75 ×3"}));
    cache.DisableCalcFields();
    // Moves NOTE back to the end while SHARE stays first, so one cached field has moved since the
    // save and the other has not.
    Note->SetIndex(4);
    EXPECT_EQ(Shares(), (Strings{"301,5 ×3", "60 ×3", "9,75 ×3"}));
}

} // namespace
