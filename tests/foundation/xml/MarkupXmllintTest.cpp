// The reader against an independent parser: generated well-formed documents must read the same
// (elements, attributes, text, CDATA, comments, processing instructions) as xmllint reads them,
// compared through the canonical form xmllint writes with --c14n.
#include "foundation/xml/Markup.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "XmlSupport.h"

using libRURuzuKernal::CMarkup;

TEST(MarkupXmllint, GeneratedDocumentsReadAsXmllintReadsThem) {
    if (!testsupport::HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
    const std::string dir = testsupport::TempDir();
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const std::wstring text = testsupport::MakeRandomXml(seed, 2 + seed % 4, 3 + seed % 4);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << testsupport::Utf8FromWide(text));
        const std::string path = dir + "/doc" + std::to_string(seed) + ".xml";
        ASSERT_TRUE(testsupport::WriteBytes(path, testsupport::Utf8FromWide(text)));
        std::string canonical;
        ASSERT_EQ(testsupport::RunXmllint("--c14n", path, &canonical), 0);

        CMarkup doc;
        ASSERT_EQ(doc.SetDoc(text.c_str()), 1);
        EXPECT_EQ(doc.GetResult(), L"");
        EXPECT_EQ(testsupport::CheckRecords(doc), "");
        EXPECT_EQ(testsupport::Utf8FromWide(testsupport::CanonicalForm(doc)), canonical);
    }
}
