// The front end's own card classifiers: initialisation loads both descriptions of the data
// directory and the image classifier library they use.
#include "FrontEndFixture.h"
#include "ClassifierXml.h"
#include "VarisortStub.h"

namespace {

using fetest::FrontEnd;

TEST_F(FrontEnd, OwnClassifiersLoadWhereTheImageClassifierLibraryLoads) {
    testsupport::VarisortStub stub;
    ASSERT_TRUE(stub.Loaded());
    for (int type : {1, 4, 5}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(process->InitRURuzu(nullptr, type, data->WidePath().c_str()), 0);
        EXPECT_TRUE(process->m_bInit);
    }
    // The card classifier works with its filters alone; the zone classifier reads its templates.
    libRURuzuKernal::CClassifierLight& card = process->m_cardClassifier;
    libRURuzuKernal::CClassifierLight& mrz = process->m_mrzClassifier;
    ASSERT_EQ(card.m_vecFilter.size(), 2u);
    EXPECT_TRUE(card.m_vecTemplate.empty());
    EXPECT_FALSE(card.m_bMRZ);
    EXPECT_TRUE(mrz.m_bMRZ);
    EXPECT_EQ(mrz.m_mapMainID, (std::map<int, int>{{13, 1}}));
    // Type 5 chose the "_S" descriptions and feature mode 1.
    const std::string calls = stub.Calls();
    EXPECT_NE(calls.find("InitVarisort " + data->Path() + " 1"), std::string::npos) << calls;
    EXPECT_NE(calls.find("GetVarsortInfo " + data->Path() + "CloudClassify/VarisortClassifier.xml 2 0 null"),
              std::string::npos);

    process->FreeRURuzu();
    EXPECT_TRUE(card.m_vecFilter.empty());
    EXPECT_EQ(stub.Count("FreeVarisort"), 2 * 3) << "each classifier frees the library once per release";
}

TEST_F(FrontEnd, OwnClassifiersFailWithoutTheImageClassifierLibrary) {
    {
        testsupport::MissingVarisort();
        EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
        EXPECT_FALSE(process->m_bInit);
        EXPECT_TRUE(process->m_cardClassifier.m_vecFilter.empty());
    }
    {
        testsupport::VarisortStub stub("varisort-noconf");
        EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    }
    {
        // The library refuses the zone classifier's SVM classifier.
        testsupport::VarisortStub stub;
        stub.Unknown(2);
        EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 3);
        EXPECT_TRUE(process->m_mrzClassifier.m_vecFilter.empty());
        EXPECT_FALSE(process->m_cardClassifier.m_vecFilter.empty()) << "the card classifier stays loaded";
    }
    {
        // A zone description without templates.
        testsupport::VarisortStub stub;
        data->Write("IDCDF/IDKClassifierMRZ.xml",
                    testsupport::ClassifierDoc(true, 0, {testsupport::SizeFilter(1, 0, {{1, 10, 10}})}));
        EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    }
}

}  // namespace
