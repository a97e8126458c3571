#include <gtest/gtest.h>

#include "kernel/dictionaries/NameEN.h"
#include "kernel/template/FieldFormatters.h"

using namespace libRURuzuKernal;

TEST(NameENTest, DisplayForms) {
    struct Case {
        const wchar_t* text;
        int type;
        const wchar_t* out;  // what out holds before
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"Smith, JOHN PAUL", 11, L"", L"SMITH, John Paul"},
        {L"smith, jOHN", 11, L"", L"SMITH, John"},
        {L"Smith, JOHN PAUL", 45, L"", L"Smith, JOHN PAUL"},  // type 45 keeps the case
        {L"SMITH JOHN", 11, L"", L"SMITH JOHN"},              // no ", ": copied
        {L"SMITH,JOHN", 11, L"", L"SMITH,JOHN"},              // a comma alone is no separator
        {L"SMITH JOHN", 11, L"kept", L"kept"},                // ... into an empty out only
        {L"Smith, ", 11, L"", L"SMITH, "},                    // nothing after the separator
        {L"", 11, L"kept", L"kept"},
        {L"", 11, L"", L""},
        {L"o'neil, ÉLODIE ÅSA", 11, L"", L"O'NEIL, Élodie Åsa"},
    };
    for (const Case& c : cases) {
        CStdStr<wchar_t> out = c.out;
        EXPECT_EQ(CNameEN().ProcessNameInfo(L"in", c.text, L"out", out, c.type), 1);
        EXPECT_EQ(out, c.expected) << c.type;
    }
}

TEST(NameENTest, CaseDoesNotDependOnTheProcessLocale) {
    // The program's own locale stays "C"; the name still changes case beyond ASCII.
    EXPECT_EQ(CNameEN::ToUpper(L'é'), L'É');
    EXPECT_EQ(CNameEN::ToLower(L'Ä'), L'ä');
    EXPECT_EQ(CNameEN::ToUpper(L'1'), L'1');
}

TEST(NameENTest, FieldFormatterUsesIt) {
    CStdStr<wchar_t> out;
    fieldformat::FormatEnglishName(L"in", L"DOE, JANE", L"out", out, 11);
    EXPECT_EQ(out, L"DOE, Jane");
}
