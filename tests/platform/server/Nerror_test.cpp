/*
 * Checks that ENError takes its code from the start of the message, keeps the message unchanged,
 * and can be caught as the base Exception. The code is -1 unless the first four characters are
 * digits.
 */
#include "platform/server/Nerror.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ENError, CodeIsReadFromTheFirstFourDigits) {
    struct Case {
        const char* name;
        std::string msg;
        int code;
    };
    // Exactly four digits are read, with nothing skipped: "12345 x" gives 1234, while a leading
    // blank or sign gives -1. Zero is a valid code, distinct from -1.
    const Case cases[] = {
        {"code and text", "0001 Ошибка", 1},
        {"code and XML", "3054<ERROR><MESSAGE>Дубликат</MESSAGE></ERROR>", 3054},
        {"code alone", "3059", 3059},
        {"zero code", "0000 Готово", 0},
        {"five digits take four", "12345 x", 1234},
        {"text only", "Ошибка", -1},
        {"XML only", "<ERROR><MESSAGE><![CDATA[Текст]]></MESSAGE></ERROR>", -1},
        {"empty", "", -1},
        {"three digits", "123", -1},
        {"digit run broken", "12a4 x", -1},
        {"leading blank", " 001 x", -1},
        {"sign", "-001 x", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ENError e(c.msg);
        EXPECT_EQ(e.Code(), c.code);
        EXPECT_EQ(e.Msg(), c.msg);
        EXPECT_EQ(e.Message(), c.msg);
    }
}

TEST(ENError, GivenCodeIsKeptWhateverTheText) {
    // An explicit code wins over digits in the text.
    const ENError e(-1, "3059 Бюджет уже входит в группу");
    EXPECT_EQ(e.Code(), -1);
    EXPECT_EQ(e.Msg(), "3059 Бюджет уже входит в группу");
}

TEST(ENError, IsCaughtAsTheRuntimeException) {
    try {
        throw Nerror::ENError(3022, "3022 Нет прав");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "3022 Нет прав");
        EXPECT_STREQ(e.what(), "3022 Нет прав");
        ASSERT_NE(dynamic_cast<const ENError*>(&e), nullptr);
        EXPECT_EQ(dynamic_cast<const ENError&>(e).Code(), 3022);
    }
}

} // namespace
