// The requested card identifiers through the C interface: on-demand template loading, the
// bit-mask setters, duplicates, the companion identifier of 31, reject switches and the
// sub-identifier translation.
#include <vector>

#include "FrontEndFixture.h"
#include "cardivex/cardivex.h"

using fetest::FrontEnd;
using testsupport::DataDirectory;

namespace {

// Fixture for the requested identifiers. The tests call the C interface and then inspect the
// global MainProcess, whose m_vecCID holds the request list. Only tests that need templates call
// InitMain.
class CardID : public FrontEnd {
protected:
    // Writes the same list into every list file. Templates 31 and 2 are valid, while 40 is listed
    // but cannot be parsed, so its failure shows only when it is requested. The files are in place
    // before InitRURuzu receives the directory.
    void InitMain() {
        for (const std::string& list : DataDirectory::ListFiles())
            data->Write(list, DataDirectory::TemplateList({"IDCDF/1015.xml", "IDCDF/31.xml", "IDCDF/2.xml",
                                                          "IDCDF/40.xml"}));
        data->Write("IDCDF/31.xml", DataDirectory::CardTemplate(31));
        data->Write("IDCDF/2.xml", DataDirectory::CardTemplate(2));
        data->WriteRaw("IDCDF/40.xml", "<broken");
        UseWorkingClassifiers();
        ASSERT_EQ(InitRURuzu(nullptr, 1, data->WidePath().c_str()), 0);
    }
    // Reduces the request list to its main identifiers, keeping order and duplicates.
    static std::vector<int> Mains() {
        std::vector<int> ids;
        for (const auto& card : MainProcess.m_vecCID) ids.push_back(card.m_nMainID);
        return ids;
    }
};

}  // namespace

TEST_F(CardID, SettersLoadServingTemplatesOnDemand) {
    InitMain();
    int subs[2] = {3, 4};
    EXPECT_EQ(SetRURuzuID(1015, subs, 2), 0);
    EXPECT_EQ(Mains(), std::vector<int>{1015});
    EXPECT_EQ(MainProcess.m_vecCID[0].m_vecSubID, (std::vector<int>{3, 4}));
    EXPECT_NE(MainProcess.FindTemplateGroup(1015), nullptr);
    EXPECT_TRUE(MainProcess.m_bIDChanged);

    EXPECT_EQ(AddRURuzuID(1015, nullptr, 0), 0);  // already listed
    EXPECT_EQ(Mains(), std::vector<int>{1015});
    EXPECT_EQ(AddRURuzuID(31, nullptr, 0), 0);  // brings 2 along
    EXPECT_EQ(Mains(), (std::vector<int>{1015, 31, 2}));
    EXPECT_EQ(MainProcess.m_vecCID[2].m_vecSubID, std::vector<int>{0});

    // An identifier in no list gives -1, and a listed one whose template is broken gives 4.
    // Neither changes the requests already made.
    EXPECT_EQ(AddRURuzuID(99, nullptr, 0), -1);
    EXPECT_EQ(AddRURuzuID(40, nullptr, 0), 4);
    EXPECT_EQ(Mains(), (std::vector<int>{1015, 31, 2}));

    // Identifier 0 clears the list and counts as success.
    EXPECT_EQ(SetRURuzuID(0, subs, 2), 0);
    EXPECT_TRUE(Mains().empty());
    EXPECT_EQ(SetRURuzuID(99, subs, 2), -1);
    EXPECT_TRUE(Mains().empty());

    int mains[3] = {2, 99, 31};
    // Processing stops at the unknown 99: the 2 before it stays requested, and 31 is not reached.
    EXPECT_EQ(SetRURuzuRecogID(mains, 3), -1);
    EXPECT_EQ(Mains(), std::vector<int>{2});
    EXPECT_EQ(SetRURuzuRecogID(mains, 1), 0);
    ResetRURuzuID();
    EXPECT_TRUE(Mains().empty());
}

TEST_F(CardID, BitMaskSettersTakeTheLowestBit) {
    int subs[1] = {7};
    // Bits 0 to 15 stand for 1 to 16, and bits 16 to 31 for 1000 to 1015. Only the lowest set bit
    // counts: 0x6 has bits 1 and 2, so it gives 2.
    const std::vector<std::pair<int, int>> cases = {
        {0x10001, 1}, {1 << 15, 16}, {1 << 16, 1000}, {static_cast<int>(1u << 31), 1015}, {0x6, 2}};
    for (const auto& [mask, main] : cases) {
        SCOPED_TRACE(mask);
        EXPECT_EQ(SetRecogID(mask, subs, 1), 0);
        EXPECT_EQ(Mains(), std::vector<int>{main});
    }
    // Bit 2 stands for 3. Unlike AddRURuzuID, this call does not skip an identifier already
    // listed, so 3 appears twice.
    EXPECT_EQ(AddRecogID(1 << 2, nullptr, 0), 0);
    EXPECT_EQ(AddRecogID(1 << 2, nullptr, 0), 0);
    EXPECT_EQ(Mains(), (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(SetRecogID(0, subs, 1), 0);
    EXPECT_TRUE(Mains().empty());
}

TEST_F(CardID, RejectSwitchesReplaceEarlierOnes) {
    EXPECT_EQ(SetRURuzuRejectType(2, true), 0);
    EXPECT_EQ(SetRURuzuRejectType(3, true), 0);
    EXPECT_EQ(SetRURuzuRejectType(2, false), 0);
    // The later call for 2 overwrites its entry in place, so it keeps its position ahead of 3.
    EXPECT_EQ(MainProcess.m_vecRejectType, (std::vector<std::pair<int, bool>>{{2, false}, {3, true}}));
}

TEST_F(CardID, SubIdentifiersOfTwelveAndThirteenAreTranslated) {
    struct Row {
        int main, sub, first, second;
    };
    // GetSubID stores its translation, so a second call translates the result of the first: 10102
    // becomes 259, and 259 becomes 0. Unknown values also give 0. For main identifier 2 nothing is
    // translated.
    for (const Row& row : std::vector<Row>{{13, 10102, 259, 0},
                                           {13, 900101, 405, 0},
                                           {12, 10101, 1, 0},
                                           {12, 99999, 0, 0},
                                           {12, 970101, 29, 0},
                                           {2, 10102, 10102, 10102}}) {
        SCOPED_TRACE(row.sub);
        MainProcess.m_nMainID = row.main;
        MainProcess.m_nSubID = row.sub;
        // This reads the untranslated value, so it has to come before the first GetSubID call.
        EXPECT_EQ(GetSubIDV2(), row.sub);
        EXPECT_EQ(GetSubID(), row.first);
        EXPECT_EQ(GetSubID(), row.second);
    }
    MainProcess.m_nMainID = 13;
    MainProcess.m_nSubID = 1;
    EXPECT_EQ(GetSubID(), 512);
    EXPECT_EQ(GetSubID(), 0);  // 512 has no translation
}
