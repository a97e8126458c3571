// The card and region information files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/template/RURuzuTemplate.h"

using libRURuzuKernal::CRURuzuTemplate;
using testsupport::Root;
using testsupport::XmlAttrs;
using testsupport::XmlNode;

namespace {

// Every test works the same way: SetUp points the reader at a directory from TempDir, Write puts
// an XML file there, and the returned path goes to one of the Read methods. gtest builds a new
// fixture object for each test, so no reader state passes between tests.
class InfoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::TempDir();
        // Without a directory the readers answer -2 even for a valid file, so this must come
        // before any read. StatusCodes shows that case with a reader of its own.
        reader.SetCurrentPath(testsupport::Wide(dir + "/"));
    }
    std::wstring Write(const std::string& name, const XmlNode& root) {
        return testsupport::WriteXmlFile(dir, name, root);
    }
    std::string dir;
    CRURuzuTemplate reader;
};

}  // namespace

TEST_F(InfoFiles, CardInfoRecordsAreReadInFileOrder) {
    const std::wstring path = Write("CARDINFO.xml", Root({
        XmlNode("CardInfo", {{"chnName", "本地名"}, {"engName", "Identity card"}, {"mainId", "2"},
                             {"autoClass", "1"}, {"regionCode", "86"}, {"sizeType", "1"}}),
        XmlNode("Other", {{"mainId", "99"}}),
        XmlNode("CardInfo", {{"mainId", "2"}, {"autoClass", "11"}}),
    }));
    std::vector<CCardDescripInfo> cards(1);  // appended to, never emptied
    ASSERT_EQ(reader.ReadCardInfo(path.c_str(), cards), 0);
    // One element was there before the call and the file adds two, so 1 + 2 = 3 and the first
    // record read is at index 1. The Other element is skipped although it has a mainId.
    ASSERT_EQ(cards.size(), 3u);
    const CCardDescripInfo& a = cards[1];
    EXPECT_EQ(a.chnName, L"本地名");
    EXPECT_EQ(a.engName, L"Identity card");
    EXPECT_EQ(a.mainId, 2);
    EXPECT_TRUE(a.autoClass);
    EXPECT_EQ(a.regionCode, 86);
    EXPECT_EQ(a.sizeType, 1);
    // Duplicates are kept; each record starts fresh, so nothing carries over.
    const CCardDescripInfo& b = cards[2];
    EXPECT_EQ(b.mainId, 2);
    EXPECT_TRUE(b.chnName.empty());
    EXPECT_TRUE(b.engName.empty());
    EXPECT_EQ(b.regionCode, 0);
    EXPECT_FALSE(b.autoClass);
}

// The attribute is compared as text, not as a number: "01" has the value 1 and still gives false.
TEST_F(InfoFiles, AutoClassIsTrueOnlyForTheTextOne) {
    const struct {
        const char* text;  // null: attribute missing
        bool autoClass;
    } cases[] = {{"1", true}, {"11", false}, {"01", false}, {" 1", false}, {"", false}, {nullptr, false}};
    // All cases go into one file, so record i answers for case i as long as the reader keeps the
    // file order.
    std::vector<XmlNode> records;
    for (const auto& c : cases) {
        XmlAttrs attrs = {{"mainId", "5"}};
        if (c.text) attrs.push_back({"autoClass", c.text});
        records.push_back(XmlNode("CardInfo", attrs));
    }
    const std::wstring path = Write("CARDINFO.xml", Root(records));
    std::vector<CCardDescripInfo> cards;
    ASSERT_EQ(reader.ReadCardInfo(path.c_str(), cards), 0);
    // A wrong count has to end the test here, because the loop below runs to cards.size() and uses
    // the same index on cases.
    ASSERT_EQ(cards.size(), std::size(cases));
    for (size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].autoClass, cases[i].autoClass) << i;
}

TEST_F(InfoFiles, RegionInfoRecords) {
    const std::wstring path = Write("COUNTRY_REGION_INFO.xml", Root({
        XmlNode("RegionInfo", {{"chnName", "甲"}, {"engName", "Alpha"}, {"code", "156"}}),
        XmlNode("RegionInfo", {{"code", "x"}}),
    }));
    std::vector<CCountryRegionInfo> regions;
    ASSERT_EQ(reader.ReadRegionInfo(path.c_str(), regions), 0);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].engName, L"Alpha");
    EXPECT_EQ(regions[0].chnName, L"甲");
    EXPECT_EQ(regions[0].code, 156);
    // The text "x" is not a number and reads as 0. The record is still appended and the call still
    // answers 0.
    EXPECT_EQ(regions[1].code, 0);
    EXPECT_TRUE(regions[1].engName.empty());
}

TEST_F(InfoFiles, StatusCodes) {
    const std::wstring valid = Write("valid.xml", Root({XmlNode("CardInfo", {{"mainId", "1"}}),
                                                        XmlNode("RegionInfo", {{"code", "1"}})}));
    const std::wstring noRecords = Write("empty.xml", Root({}));
    // The record exists but sits under a root of another name, so it is not found and the answer
    // is the same -3 as for a file without records.
    const std::wstring noRoot = Write("no-root.xml", XmlNode("OTHER", {}, {XmlNode("CardInfo")}));
    const std::wstring damaged = testsupport::WriteRawFile(dir, "damaged.xml", "<RURUZU><CardInfo mainId=\"1\">");
    const std::wstring missing = testsupport::Wide(dir + "/missing.xml");
    std::vector<CCardDescripInfo> cards;
    std::vector<CCountryRegionInfo> regions;

    EXPECT_EQ(reader.ReadCardInfo(missing.c_str(), cards), -1);
    EXPECT_EQ(reader.ReadRegionInfo(missing.c_str(), regions), -1);
    EXPECT_EQ(reader.ReadCardInfo(damaged.c_str(), cards), -1);
    EXPECT_EQ(reader.ReadCardInfo(nullptr, cards), -1);
    EXPECT_EQ(reader.ReadCardInfo(noRecords.c_str(), cards), -3);
    EXPECT_EQ(reader.ReadCardInfo(noRoot.c_str(), cards), -3);
    EXPECT_EQ(reader.ReadRegionInfo(noRecords.c_str(), regions), -3);
    EXPECT_TRUE(cards.empty());

    // Called again on a list that already holds records, an empty file answers 0.
    ASSERT_EQ(reader.ReadCardInfo(valid.c_str(), cards), 0);
    ASSERT_EQ(cards.size(), 1u);
    // So -3 means that the list is empty after the call, not that this file gave nothing.
    EXPECT_EQ(reader.ReadCardInfo(noRecords.c_str(), cards), 0);

    // Without a data directory both readers answer -2, even for a valid file.
    CRURuzuTemplate noDirectory;
    EXPECT_EQ(noDirectory.ReadCardInfo(valid.c_str(), cards), -2);
    EXPECT_EQ(noDirectory.ReadRegionInfo(valid.c_str(), regions), -2);
    // The file is checked before the directory: with both missing the answer is -1, not -2.
    EXPECT_EQ(noDirectory.ReadCardInfo(missing.c_str(), cards), -1);
    EXPECT_EQ(cards.size(), 1u);
    EXPECT_TRUE(regions.empty());
}
