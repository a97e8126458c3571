// A page handed over as pixel rows (LoadImageData) is read as the same page handed over as a file
// (LoadImageToMemory).  Pixel rows are added to the set as it stands and keep the region-type
// list as it stands: the list is empty in a new front end and after the C function
// ResetImageData, and a recognition then reads no region, until the caller sets the region types.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "frontend/Process.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace {

const std::string kSpecimens = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/";

class PixelRows : public ::testing::Test {
protected:
    void SetUp() override {
        // A new front end: its region-type list as the library starts with it (the settings
        // outlive FreeRURuzu).
        frontend::ResetMainProcess();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
        ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0) << CARDIVEX_SAMPLE_DATA;
        ASSERT_EQ(page.Load(testsupport::Wide(kSpecimens + "td3-flat.jpg").c_str()), 0);
    }
    void TearDown() override {
        FreeRURuzu();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    }
    // The page as pixel rows of the main light, at the resolution the file gives.
    int LoadRows() {
        CRawImage rows(page);
        return LoadImageData(rows.m_pBits, rows.m_nWidth, rows.m_nHeight, rows.m_nBitCount, 1, rows.m_nXDpi,
                             rows.m_nYDpi, 0);
    }
    static std::vector<std::wstring> Fields() {
        std::vector<std::wstring> out;
        for (int i = 0; i < 64; ++i) {
            wchar_t value[512];
            int capacity = 512;
            if (GetRecogResult(i, value, &capacity) != 0) break;
            out.emplace_back(value);
        }
        return out;
    }
    CRawImage page;
};

// The sample passport page read by the zone entry from pixel rows and from its file.  The rows read
// no field while the region-type list is empty (a new front end, or after the C function
// ResetImageData): the zone found is read by no region, and the entry fails as for a zone that
// reads nothing (-6).  Once the caller sets the types, the rows read what the file reads, field by
// field.
TEST_F(PixelRows, ReadAsTheFileOnceTheRegionTypesAreSet) {
    ASSERT_EQ(LoadRows(), 0);
    EXPECT_EQ(RecogMRZEx(), -6);
    ASSERT_EQ(SetCurrentRegionType(0xffff), 0);
    ASSERT_EQ(LoadRows(), 0);
    ASSERT_EQ(RecogMRZEx(), 1034);
    const std::vector<std::wstring> rows = Fields();
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(ResetImageData(0), 0);
    ASSERT_EQ(LoadRows(), 0);
    EXPECT_EQ(RecogMRZEx(), -6);
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + "td3-flat.jpg").c_str(), 1), 0);
    ASSERT_EQ(RecogMRZEx(), 1034);
    EXPECT_EQ(Fields(), rows);
}

}  // namespace
