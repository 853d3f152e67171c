/*
 * Pins down the basic COM types that the rest of the platform code builds on: result codes, GUIDs
 * and the step from a failed code to an exception. The numeric values are compared with literal
 * constants, since they are part of the Windows interface and must not drift. The two GUID
 * readers, one usable at compile time and one at run time, are held to the same result.
 */
#include "platform/com/ComTypes.h"

#include "platform/com/ComInterfaces.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ComTypes, ResultCodesHaveTheirWindowsValues) {
    struct Case {
        const char* name;
        HRESULT value;
        uint32_t expected;
    };
    const Case cases[] = {
        {"S_OK", S_OK, 0x00000000u},
        {"S_FALSE", S_FALSE, 0x00000001u},
        {"E_NOTIMPL", E_NOTIMPL, 0x80004001u},
        {"E_NOINTERFACE", E_NOINTERFACE, 0x80004002u},
        {"E_POINTER", E_POINTER, 0x80004003u},
        {"E_FAIL", E_FAIL, 0x80004005u},
        {"E_UNEXPECTED", E_UNEXPECTED, 0x8000FFFFu},
        {"E_OUTOFMEMORY", E_OUTOFMEMORY, 0x8007000Eu},
        {"E_INVALIDARG", E_INVALIDARG, 0x80070057u},
        {"CLASS_E_NOAGGREGATION", CLASS_E_NOAGGREGATION, 0x80040110u},
        {"CLASS_E_CLASSNOTAVAILABLE", CLASS_E_CLASSNOTAVAILABLE, 0x80040111u},
        {"SELFREG_E_CLASS", SELFREG_E_CLASS, 0x80040201u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as unsigned, because failure codes have the top bit set. The same bit decides
        // Succeeded: S_FALSE is 1 and succeeds, while E_FAIL is 0x80004005, not below 0x80000000,
        // and fails.
        EXPECT_EQ(uint32_t(c.value), c.expected);
        EXPECT_EQ(Succeeded(c.value), c.expected < 0x80000000u);
        EXPECT_EQ(Failed(c.value), !Succeeded(c.value));
    }
}

TEST(ComTypes, StaticGUIDReadsAsStringToGUID) {
    struct Case {
        const char* name;
        const char* text;
        bool valid;
    };
    // The moved dash keeps the length at 38 characters, so a length check alone would let it
    // through; the positions of the dashes have to be checked too. Digits of either case are
    // accepted.
    const Case cases[] = {
        {"upper case", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429}", true},
        {"lower case", "{e21620f8-660e-4482-933a-2949df9a8fe5}", true},
        {"all zero", "{00000000-0000-0000-0000-000000000000}", true},
        {"all ones", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", true},
        {"empty", "", false},
        {"no braces", "7A3E98CD-DA0D-475C-A0AF-EFB7A11D0429", false},
        {"dash moved", "{7A3E98CDD-A0D-475C-A0AF-EFB7A11D0429}", false},
        {"not hex", "{7A3E98CG-DA0D-475C-A0AF-EFB7A11D0429}", false},
        {"not hex in the last group", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D042X}", false},
        {"too long", "{7A3E98CD-DA0D-475C-A0AF-EFB7A11D04290}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid) {
            // Called with a run-time string, StaticGUID works as an ordinary function, so one
            // table can serve for both readers.
            EXPECT_EQ(StaticGUID(c.text), StringToGUID(c.text));
            continue;
        }
        // At run time a malformed text raises EConvertError quoting the text; the matcher compares
        // the complete message.
        EXPECT_THAT([&] { StaticGUID(c.text); },
                    testing::ThrowsMessage<EConvertError>("'" + std::string(c.text) +
                                                          "' is not a valid GUID value"));
    }
}

TEST(ComTypes, StaticGUIDIsAConstant) {
    constexpr TGUID G = StaticGUID("{00000001-0000-0000-C000-000000000046}");
    // Evaluated by the compiler, so a reader that stopped being constexpr would break the build.
    // The fourth and fifth groups together fill D4: C000 gives D4[0] = 0xC0, and the last two
    // digits give D4[7] = 0x46.
    static_assert(G.D1 == 1 && G.D2 == 0 && G.D3 == 0 && G.D4[0] == 0xC0 && G.D4[7] == 0x46);
    EXPECT_EQ(G, IClassFactory::IID);
    EXPECT_EQ(GUIDToString(IUnknown::IID), "{00000000-0000-0000-C000-000000000046}");
}

TEST(ComTypes, OleCheckRaisesOnFailureOnly) {
    EXPECT_NO_THROW(OleCheck(S_OK));
    // S_FALSE is not zero but still a success code, so testing for S_OK would be wrong here.
    EXPECT_NO_THROW(OleCheck(S_FALSE));
    try {
        OleCheck(CLASS_E_CLASSNOTAVAILABLE);
        ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& E) {
        EXPECT_EQ(E.ErrorCode(), CLASS_E_CLASSNOTAVAILABLE);
        // The code appears in hexadecimal in the message, the form in which such codes are usually
        // looked up.
        EXPECT_NE(E.Message().find("0x80040111"), std::string::npos) << E.Message();
    }
}

} // namespace
