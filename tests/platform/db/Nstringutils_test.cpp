/*
 * Checks the conversion between TDateTime values and their text form in both directions. Written
 * texts are read back to the same value, further accepted spellings are only read, and malformed
 * ones must fail. The reader comes in two forms, one that returns false and one that throws
 * EConvertError; empty text is not an error but gives the zero date.
 */
#include "platform/db/Nstringutils.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NstringutilsTest, WritesDateOnlyOrDateAndTime) {
    struct Case {
        const char* name;
        TDateTime value;
        const char* text;
    };
    // Parts that are zero are dropped: no time at midnight, no fraction without milliseconds.
    // Before the zero date the day is negative but the time still counts forward, so 1899-12-29
    // 06:00 is -1.25.
    const Case cases[] = {
        {"midnight gives the date alone", EncodeDate(2024, 1, 15), "2024-01-15"},
        {"a time of day follows a T", EncodeDateTime(2024, 12, 31, 23, 59, 58, 0),
         "2024-12-31T23:59:58"},
        {"milliseconds when not zero", EncodeDateTime(2024, 2, 29, 8, 5, 0, 7),
         "2024-02-29T08:05:00.007"},
        {"the zero date", TDateTime(0), "1899-12-30"},
        {"before the zero date", EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), "1899-12-29T06:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Nstringutils::DateTimeToNString(c.value), c.text);
        EXPECT_DOUBLE_EQ(Nstringutils::NStringToDateTime(c.text), c.value);
    }
}

TEST(NstringutilsTest, ReadsTheOtherForms) {
    struct Case {
        const char* name;
        const char* text;
        TDateTime value;
    };
    // Dotted dates put the day first, so "05.03.2024" is 5 March. Fraction digits past the third
    // are cut: ".1234" gives 123 ms.
    const Case cases[] = {
        {"blank as separator", "2024-01-15 10:30", EncodeDateTime(2024, 1, 15, 10, 30, 0, 0)},
        {"seconds and a long fraction", "2024-01-15T10:30:05.1234",
         EncodeDateTime(2024, 1, 15, 10, 30, 5, 123)},
        {"blanks around", "  2024-01-15  ", EncodeDate(2024, 1, 15)},
        {"Russian date", "05.03.2024", EncodeDate(2024, 3, 5)},
        {"Russian short day and month", "5.3.2024 7:15:00",
         EncodeDateTime(2024, 3, 5, 7, 15, 0, 0)},
        {"empty text is no date", "", TDateTime(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Nstringutils::NStringToDateTime(c.text), c.value);
    }
}

TEST(NstringutilsTest, RefusesMalformedText) {
    // "2024-1-15" fails although dotted dates may have one-digit parts.
    for (const char* text : {"2024-13-01", "2024-02-30", "2024-1-15", "15/01/2024", "2024-01-15X",
                             "2024-01-15T25:00", "вчера"}) {
        SCOPED_TRACE(text);
        TDateTime value;
        EXPECT_FALSE(Nstringutils::TryNStringToDateTime(text, value));
        try {
            Nstringutils::NStringToDateTime(text);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid date and time");
        }
    }
}

} // namespace
