// Sheets, defined names, reference texts, entered input and formula texts.

#include "FormulaTestSupport.h"

#include "platform/rtl/Exceptions.h"

namespace calc {
namespace {

TEST(WorkbookTest, SheetNames) {
    struct Case {
        const char* name;
        const char* error;
    };
    // An empty error text means the name is accepted. The two digit strings stand on either side
    // of the limit, with 31 and 32 characters. An apostrophe is refused at the start but allowed
    // inside, as in "It's".
    const Case cases[] = {
        {"Лист1", ""},
        {"Мой лист (2)", ""},
        {"", "Имя листа не может быть пустым"},
        {"1234567890123456789012345678901", ""},
        {"12345678901234567890123456789012", "Имя листа не может быть длиннее 31 символа"},
        {"Итоги: 2024", "Имя листа не может содержать символы : \\ / ? * [ ]"},
        {"a/b", "Имя листа не может содержать символы : \\ / ? * [ ]"},
        {"'Лист", "Имя листа не может начинаться или заканчиваться апострофом"},
        {"It's", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Workbook::SheetNameError(c.name), c.error);
    }
    Workbook book;
    Sheet& a = book.AddSheet("Лист1");
    // The second argument is the position. Inserting at 0 pushes the earlier sheet to index 1,
    // while the reference to it stays usable.
    Sheet& b = book.AddSheet("БК", 0);
    EXPECT_EQ(book.SheetCount(), 2u);
    EXPECT_EQ(&book.SheetAt(0), &b);
    EXPECT_EQ(a.Index(), 1u);
    EXPECT_EQ(book.FindSheet("лист1"), &a);
    EXPECT_EQ(book.FindSheet("Нет"), nullptr);
    try {
        // Names are compared without regard to case, Cyrillic included, so this clashes with the
        // first sheet. FAIL ends the test if the exception does not come.
        book.AddSheet("ЛИСТ1");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Лист с именем \"ЛИСТ1\" уже есть в книге");
    }
    EXPECT_THROW(book.RenameSheet(b.Id(), "лист1"), Exception);
    // The same spelling that was refused for a new sheet is allowed here, because the clash would
    // be with the sheet itself. A check for duplicates must leave out the sheet being renamed.
    book.RenameSheet(a.Id(), "ЛИСТ1");
    EXPECT_EQ(a.Name(), "ЛИСТ1");
    // Position 5 lies beyond the two sheets and is taken as the end, so the sheet lands at index
    // 1.
    book.MoveSheet(b.Id(), 5);
    EXPECT_EQ(b.Index(), 1u);
    EXPECT_THROW(book.SheetAt(2), Exception);
}

TEST(WorkbookTest, DefinedNames) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    Sheet& t = book.AddSheet("Лист 2");
    // Refused are a text that reads as an address, the single letters R and c, a name with a
    // space, one starting with a digit, a logical constant and an empty name.
    for (const char* bad : {"A1", "R", "c", "Мой лист", "1a", "TRUE", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(book.DefineName(bad, "=1"), Exception);
    }
    book.DefineName("Строки", Area{s.Id(), Rng("A3:IV5")});
    book.DefineName("Итого", Area{s.Id(), Rng("A6:IV6")});
    book.DefineName("РасчетныйЛист", "=Лист1!$A$1", Notation::English(), s.Id());
    book.DefineName("Ставка", "=5");
    ParseError error;
    // A definition that does not parse is reported by the false result and the error record, not
    // by an exception as a bad name is. The name is still kept: it is one of the six counted
    // below, and a formula using it gives #NAME?.
    EXPECT_FALSE(book.DefineName("Плохо", "=SUM(", Notation::English(), NoSheet, &error));
    EXPECT_EQ(error.Message, "Не закрыта скобка функции SUM");
    EXPECT_TRUE(book.DefineName("Сумма2", "=СУММ(Лист1!$A$1:$A$2;1,5)", Notation::Russian()));
    // The definition was entered in Russian notation and can be printed in either one: SUM for
    // СУММ, a comma for the semicolon, 1.5 for 1,5.
    EXPECT_EQ(*book.NameDefinition("Сумма2", NoSheet), "=SUM(Лист1!$A$1:$A$2,1.5)");
    EXPECT_EQ(*book.NameDefinition("Сумма2", NoSheet, Notation::Russian()),
              "=СУММ(Лист1!$A$1:$A$2;1,5)");

    const std::vector<DefinedNameInfo> names = book.Names();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[2].Name, "РасчетныйЛист");
    EXPECT_EQ(names[2].Scope, s.Id());
    EXPECT_TRUE(book.HasName("строки"));
    // Without a sheet the lookup sees just the names of the whole book, so a name scoped to a
    // sheet needs that sheet's id.
    EXPECT_FALSE(book.HasName("РасчетныйЛист"));
    EXPECT_TRUE(book.HasName("РасчетныйЛист", s.Id()));

    s.SetValue(At("A1"), Num(2));
    // The sheet prefix reaches a name scoped to the other sheet. Ставка is 5 and the name leads to
    // A1 of the first sheet, holding 2, so the result is 10.
    t.SetFormula(At("A1"), "=Ставка*Лист1!РасчетныйЛист");
    EXPECT_EQ(t.GetValue(At("A1")), Num(10)) << "a sheet's name read from another sheet";
    t.SetFormula(At("A2"), "=РасчетныйЛист");
    EXPECT_EQ(t.GetValue(At("A2")), Err(ErrorValue::Name)) << "not visible on another sheet";
    t.SetFormula(At("A3"), "=Плохо");
    EXPECT_EQ(t.GetValue(At("A3")), Err(ErrorValue::Name));

    auto rows = book.ResolveName("Строки", s.Id());
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at(0).Range, Rng("A3:IV5"));
    // The name exists, but its definition is the number 5 and not an area, so the answer is the
    // same as for an unknown name.
    EXPECT_FALSE(book.ResolveName("Ставка")) << "not a reference";
    EXPECT_FALSE(book.ResolveName("Нет"));
    EXPECT_TRUE(book.ResolveName("РасчетныйЛист", s.Id()));
    EXPECT_FALSE(book.ResolveName("РасчетныйЛист", t.Id()));
    // Removal follows the scope too: without the sheet id nothing is found and false comes back,
    // and the name is still there for the next call.
    EXPECT_FALSE(book.RemoveName("РасчетныйЛист"));
    EXPECT_TRUE(book.RemoveName("РасчетныйЛист", s.Id()));
}

TEST(WorkbookTest, ReferenceTexts) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    Sheet& t = book.AddSheet("Мой лист");
    book.DefineName("Строки", Area{s.Id(), Rng("A3:IV5")});
    book.DefineName("Итого", Area{s.Id(), Rng("A6:IV6")});
    struct Case {
        const char* text;
        std::vector<Area> expected; // none: not a reference
    };
    // A space intersects and a comma joins. $F:$F with row 6 leaves F6, $C:$D with rows 3 to 5
    // leaves C3:D5, and "A1:B2,D4" yields two areas in the order written. An empty intersection,
    // areas on different sheets, a computed number and a broken formula are all no reference.
    const Case cases[] = {
        {"$F$3", {{s.Id(), Rng("F3")}}},
        {"$F:$F Итого", {{s.Id(), Rng("F6")}}},
        {"Строки", {{s.Id(), Rng("A3:IV5")}}},
        {"Лист1!A1:B2", {{s.Id(), Rng("A1:B2")}}},
        {"'Мой лист'!A1", {{t.Id(), Rng("A1")}}},
        {"A1:B2,D4", {{s.Id(), Rng("A1:B2")}, {s.Id(), Rng("D4")}}},
        {"=$C:$D Строки", {{s.Id(), Rng("C3:D5")}}},
        {"Нет", {}},
        {"1+2", {}},
        {"A1:B2 C3", {}},
        {"Лист1!A1 'Мой лист'!A1", {}},
        {"SUM(", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The sheet id passed here is where addresses without a sheet prefix are placed.
        auto r = book.ResolveReference(c.text, s.Id());
        if (c.expected.empty())
            EXPECT_FALSE(r);
        else
            EXPECT_EQ(r, c.expected);
    }
}

TEST(WorkbookTest, EnteredInput) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    struct Case {
        const char* input;
        Value value;
        bool formula;
    };
    // A leading apostrophe forces text and is not part of the value. "1,5" stays text because the
    // book still has its first locale, while logical constants are read in Russian as well. A lone
    // "=" is kept as a formula whose value is #NAME?.
    const Case cases[] = {
        {"=1+1", Num(2), true},
        {"'123", Str("123"), false},
        {"'=1", Str("=1"), false},
        {"123", Num(123), false},
        {"-1.5", Num(-1.5), false},
        {"50%", Num(0.5), false},
        {"TRUE", Bool(true), false},
        {"ложь", Bool(false), false},
        {"#N/A", Err(ErrorValue::NA), false},
        {"текст", Str("текст"), false},
        {"1,5", Str("1,5"), false},
        {"=", Err(ErrorValue::Name), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // The same cell is used throughout, so each entry must also replace what the one before
        // left, including its formula.
        s.Enter(At("A1"), c.input);
        EXPECT_EQ(s.GetValue(At("A1")), c.value);
        EXPECT_EQ(s.HasFormula(At("A1")), c.formula);
    }
    // Empty input clears the cell instead of storing an empty text. It was the single cell in use,
    // so the used range disappears.
    s.Enter(At("A1"), "");
    EXPECT_EQ(s.UsedRange(), std::nullopt);
    // The text refused as a number in the table above now becomes 1.5. The locale of the book
    // governs constants, while the formula below is given its notation separately; its sum is 1.5
    // + 1.5 = 3.
    book.SetLocale(Locale::Russian());
    s.Enter(At("A1"), "1,5");
    EXPECT_EQ(s.GetValue(At("A1")), Num(1.5));
    s.Enter(At("A2"), "=СУММ(A1;1,5)", Notation::Russian());
    EXPECT_EQ(s.GetValue(At("A2")), Num(3));
}

TEST(WorkbookTest, FormulaTextsOfCells) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    const Notation en = Notation::English(), ru = Notation::Russian();
    struct Case {
        const char* cell;
        Value constant;
        const char* formula; // or null
        const char* english;
        const char* russian;
    };
    // Constants are printed in the notation asked for, apart from text, which stays as it is. The
    // formula of A6 reads A1, set by the first row, and the check after the loop relies on that:
    // 1.5 > 1, so the result is 1.5 * 1.5 = 2.25.
    const Case cases[] = {
        {"A1", Num(1.5), nullptr, "1.5", "1,5"},
        {"A2", Bool(true), nullptr, "TRUE", "ИСТИНА"},
        {"A3", Err(ErrorValue::Div0), nullptr, "#DIV/0!", "#ДЕЛ/0!"},
        {"A4", Str("текст"), nullptr, "текст", "текст"},
        {"A5", Value(), nullptr, "", ""},
        {"A6", Value(), "=IF(A1>1,ROUND(A1*1.5,2),\"нет\")", "=IF(A1>1,ROUND(A1*1.5,2),\"нет\")",
         "=ЕСЛИ(A1>1;ОКРУГЛ(A1*1,5;2);\"нет\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        if (c.formula)
            s.SetFormula(At(c.cell), c.formula);
        else
            s.SetValue(At(c.cell), c.constant);
        EXPECT_EQ(s.FormulaText(At(c.cell), en), c.english);
        EXPECT_EQ(s.FormulaText(At(c.cell), ru), c.russian);
    }
    EXPECT_EQ(s.GetValue(At("A6")), Num(2.25));
    ASSERT_TRUE(s.GetFormula(At("A6")));
    EXPECT_EQ(book.Print(*s.GetFormula(At("A6")), ru), "=ЕСЛИ(A1>1;ОКРУГЛ(A1*1,5;2);\"нет\")");
    // A constant has no formula to return, although FormulaText does give a text for it.
    EXPECT_FALSE(s.GetFormula(At("A1")));
    // Rows and columns count from 0, so MaxRows and MaxColumns are themselves one past the last
    // valid index.
    EXPECT_THROW(s.SetValue({MaxRows, 0}, Num(1)), Exception);
    EXPECT_THROW(s.ClearContents({0, 0, 0, MaxColumns}), Exception);
}

TEST(WorkbookTest, LiveRangesOutliveTheirSheetAndBook) {
    // Declared outside the block so that it is still there after the book is destroyed.
    LiveRange kept;
    {
        Workbook book;
        Sheet& s = book.AddSheet("Лист1");
        Sheet& t = book.AddSheet("Лист2");
        LiveRange onT = book.Track({t.Id(), Rng("B2:C3")});
        kept = book.Track({s.Id(), Rng("A1")});
        EXPECT_EQ(onT, LiveRange(onT));
        // The id is copied first because the reference to the sheet must not be used once the
        // sheet is removed.
        const SheetId removed = t.Id();
        book.RemoveSheet(removed);
        EXPECT_FALSE(onT.IsValid());
        EXPECT_TRUE(kept.IsValid());
        EXPECT_EQ(book.SheetById(removed), nullptr);
        EXPECT_THROW(book.Track({removed, Rng("A1")}), Exception);
    }
    EXPECT_FALSE(kept.IsValid());
    // The coordinates can still be read after the book is gone, so callers must ask IsValid before
    // using them on a sheet.
    EXPECT_EQ(kept.Range(), Rng("A1"));
    EXPECT_TRUE(LiveRange().IsNull());
}

TEST(WorkbookTest, ForEachCellWalksWhatIsThere) {
    Workbook book;
    Sheet& s = book.AddSheet("Лист1");
    s.SetValue(At("B2"), Num(1));
    s.SetFormula(At("B3"), "=B2*2");
    // Gives the cell an attribute and no content. The walk must still visit it.
    s.SetID(At("C1"), "REFSID=x");
    std::vector<std::string> seen;
    s.ForEachCell(Rng("A1:IV65536"), [&](CellAddress at, const CellView& v) {
        seen.push_back(AddressText(at, false) + "=" + DebugText(v.Content) +
                       (v.HasFormula ? " f" : "") +
                       (v.Attributes.ID.empty() ? "" : " " + v.Attributes.ID));
    });
    // The order is by column and then by row: B2 and B3 come before C1, though C1 is in a higher
    // row. The range covers the entire sheet, yet only the three stored cells are reported.
    const std::vector<std::string> expected{"B2=1", "B3=2 f", "C1=<empty> REFSID=x"};
    EXPECT_EQ(seen, expected);
}

} // namespace
} // namespace calc
