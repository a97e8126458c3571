// Classifier description files: attributes, defaults, lists in file order, damaged files.
#include <gtest/gtest.h>

#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "classifier/SVMClassfier.h"

using libRURuzuKernal::CMarkup;
using testsupport::SvmClassfierDocument;
using testsupport::SvmClassfierElement;

namespace {

// Writes the document, loads it and reads every description.  load is the LoadFile result.
std::vector<CSVMClassfier> ReadDocument(const std::string& bytes, int* load = nullptr) {
    const std::string path = testsupport::TempDir() + "/classifier.xml";
    testsupport::WriteBytes(path, bytes);
    CMarkup xml;
    // The result is kept and not asserted here, since the tests of damaged files expect a 0 from
    // this call.
    const int loaded = CSVMClassfierProcess::LoadFile(xml, testsupport::WideFromUtf8(path).c_str());
    if (load) *load = loaded;
    std::vector<CSVMClassfier> list;
    // Reading must answer 1 in every case that comes through here, even after a load that answered
    // 0. "Nothing found" shows as an empty list and not as a failure code.
    EXPECT_EQ(CSVMClassfierProcess::ReadAllSVMClassfier(xml, list), 1);
    return list;
}

}  // namespace

TEST(SVMClassfierReader, ReadsDescriptionsAndClassesInFileOrder) {
    const std::vector<CSVMClassfier> list = ReadDocument(SvmClassfierDocument({
        SvmClassfierElement(R"(SVMID="3" imageType="1" sizeType="2" name="front &amp; back" dataPath="CloudClassify/3/")",
                            {R"(subClassFierID="1" mainID="2" subID="65537" name="id")",
                             R"(subClassFierID="2" mainID="13" subID="4")"}),
        SvmClassfierElement(R"(SVMID="7")", {}),
    }));
    // This has to be an ASSERT: the lines below index the list, and going on with fewer than two
    // entries would read past its end.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].nSVMID, 3);
    EXPECT_EQ(list[0].nImageType, 1);
    EXPECT_EQ(list[0].nSizeType, 2);
    // The file holds the entity &amp;, so this also checks that attribute text is unescaped on
    // reading.
    EXPECT_EQ(list[0].strName, L"front & back");
    EXPECT_EQ(list[0].strDataPath, L"CloudClassify/3/");
    ASSERT_EQ(list[0].vecID.size(), 2u);
    EXPECT_EQ(list[0].vecID[0].nLabel, 1);
    EXPECT_EQ(list[0].vecID[0].nMainID, 2);
    // 65537 is 65536 + 1, so an id squeezed into 16 bits would arrive as 1.
    EXPECT_EQ(list[0].vecID[0].nSubID, 65537);  // passed through unchanged
    EXPECT_EQ(list[0].vecID[0].strName, L"id");
    EXPECT_EQ(list[0].vecID[1].nMainID, 13);
    EXPECT_EQ(list[1].nSVMID, 7);
    // A description without ID children is still listed, with an empty class list.
    EXPECT_TRUE(list[1].vecID.empty());
}

TEST(SVMClassfierReader, MissingAttributesReadZeroAndIntegersTakeTheLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading space and a plus sign are accepted, and reading stops at the first character that is
    // no digit: "12abc" gives 12. Text without a leading number gives 0, the same value as a
    // missing attribute.
    const Case cases[] = {{" 12", 12}, {"+12", 12}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-3", -3}};
    for (const Case& c : cases) {
        // Each text goes in twice, as sizeType on the description and as mainID on its class, so
        // both levels are held to the same integer rule.
        const std::vector<CSVMClassfier> list = ReadDocument(SvmClassfierDocument(
            {SvmClassfierElement(std::string("sizeType=\"") + c.text + "\"", {std::string("mainID=\"") + c.text + "\""})}));
        ASSERT_EQ(list.size(), 1u) << c.text;
        EXPECT_EQ(list[0].nSVMID, 0) << "a missing SVMID reads 0";
        EXPECT_EQ(list[0].nImageType, 0);
        EXPECT_EQ(list[0].nSizeType, c.value) << c.text;
        ASSERT_EQ(list[0].vecID.size(), 1u);
        EXPECT_EQ(list[0].vecID[0].nMainID, c.value) << c.text;
        EXPECT_EQ(list[0].vecID[0].nLabel, 0);
        EXPECT_TRUE(list[0].vecID[0].strName.empty());
    }
}

TEST(SVMClassfierReader, OtherElementsAreSkipped) {
    // Another root name yields nothing; an ID outside an SVMClassfier and unknown children are
    // not classes; duplicate SVM ids are both kept.
    EXPECT_TRUE(ReadDocument("<?xml version=\"1.0\"?>\n<vecClassifier><SVMClassfier SVMID=\"1\"/></vecClassifier>").empty());
    // Of the four ID elements, 9 sits directly under the root and 8 lies one level too deep,
    // inside Group. That leaves 5 for the first description and 6 for the second.
    const std::vector<CSVMClassfier> list = ReadDocument(
        "<?xml version=\"1.0\"?>\n<vecSVMClassfier><ID mainID=\"9\"/><Other/>"
        "<SVMClassfier SVMID=\"4\"><Group><ID mainID=\"8\"/></Group><ID mainID=\"5\"/></SVMClassfier>"
        "<SVMClassfier SVMID=\"4\"><ID mainID=\"6\"/></SVMClassfier></vecSVMClassfier>");
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].vecID.size(), 1u);
    EXPECT_EQ(list[0].vecID[0].nMainID, 5);
    EXPECT_EQ(list[1].nSVMID, 4);
    EXPECT_EQ(list[1].vecID[0].nMainID, 6);
}

TEST(SVMClassfierReader, DamagedOrUnnamedFilesDoNotLoad) {
    const std::string whole = SvmClassfierDocument(
        {SvmClassfierElement(R"(SVMID="3" dataPath="m/")", {R"(subClassFierID="1" mainID="2" subID="3")"})});
    // Every cut before the root's closing '>' leaves a document that is not well formed.
    const size_t end = whole.rfind('>');
    for (size_t length = 0; length < end; ++length) {
        // Neither 0 nor 1, so the 0 expected below can only have come from LoadFile.
        int load = -1;
        ReadDocument(testsupport::Prefix(whole, length), &load);
        EXPECT_EQ(load, 0) << "cut at " << length;
    }
    // The uncut text must load; otherwise the loop above would also pass with a document that was
    // bad from the start.
    int load = -1;
    EXPECT_EQ(ReadDocument(whole, &load).size(), 1u);
    EXPECT_EQ(load, 1);
    // Forged documents: binary bytes, an unclosed quote, a mismatched end tag, a second root.
    const std::string forged[] = {
        std::string("\0\xff\xfe<vecSVMClassfier>\x01", 20),
        "<vecSVMClassfier><SVMClassfier SVMID=\"3></SVMClassfier></vecSVMClassfier>",
        "<vecSVMClassfier><SVMClassfier SVMID=\"3\"></ID></vecSVMClassfier>",
        "<vecSVMClassfier/><vecSVMClassfier/>",
    };
    // The first text begins with a zero byte and is therefore built with an explicit length. Made
    // from a plain literal, it would be an empty string.
    for (const std::string& text : forged) {
        load = -1;
        ReadDocument(text, &load);
        EXPECT_EQ(load, 0) << text;
    }

    CMarkup xml;
    // A null path must be answered with 0 like a missing file, without being dereferenced.
    EXPECT_EQ(CSVMClassfierProcess::LoadFile(xml, nullptr), 0);
    EXPECT_EQ(CSVMClassfierProcess::LoadFile(xml, L"/no/such/classifier.xml"), 0);
    // A path longer than the limit is refused rather than cut to another file's name.
    EXPECT_EQ(CSVMClassfierProcess::LoadFile(xml, (L"/" + std::wstring(1100, L'a')).c_str()), 0);
}
