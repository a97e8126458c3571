// The zone entries on photographed pages with a glare over the zone, through the C interface.
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "PagePhoto.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

namespace {

using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;

class ZoneGlare : public SampleDataZoneTest {
public:

    // Writes the photograph as a JPEG, loads it and reads it by the zone entry of its kind (3 two
    // lines of 44, 1 three lines of 30); the zone lines read, joined (empty when the entry fails).
    static std::string Read(const CRawImage& photo, int kind, const std::string& name) {
        const std::string path = testsupport::TempDir() + "/zone-glare-" + name + ".jpg";
        CRawImage copy(photo);
        EXPECT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        if (LoadImageToMemory(testsupport::Wide(path).c_str(), 1) != 0) return "not loaded";
        if ((kind == 3 ? RecogMRZEx() : RecogThreeLinesMRZ()) <= 0) return std::string();
        std::string zone;
        for (int i = 0;; ++i) {
            wchar_t name[256], value[256];
            int nameCapacity = 256, valueCapacity = 256;
            if (GetFieldName(i, name, &nameCapacity) != 0) break;
            if (std::wstring(name).rfind(L"Machine-readable line ", 0) != 0) continue;
            if (GetRecogResult(i, value, &valueCapacity) == 0) zone += std::string(value, value + std::wcslen(value));
        }
        return zone;
    }

    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += line;
        return out;
    }
};

struct GlareCase {
    const char* name;
    int kind;
    unsigned seed;
    double angle, keystone, band, spot, spotX, spotY;
};

// Renders the case's page, photographs it under its glare and expects the zone entry of its kind
// to read the zone printed.
void ExpectGlareCaseRead(const GlareCase& c) {
    std::mt19937 random(c.seed);
    MrzPageOptions options = testsupport::CleanPageOptions();
    const MrzPage page = MakeMrzPage(random, c.kind, options);
    ASSERT_FALSE(page.image.IsEmpty());
    testsupport::PagePhotoOptions photo;
    photo.frameWidth = 1600;
    photo.frameHeight = 1200;
    photo.cover = 0.6;
    photo.angleDegrees = c.angle;
    photo.keystone = c.keystone;
    photo.glareBand = c.band;
    if (c.spot > 0) {
        photo.glare = c.spot;
        photo.glareX = c.spotX;
        photo.glareY = c.spotY;
        photo.glareRadius = 0.1;
    }
    photo.blur = 0.8;
    photo.light = 0.7;
    photo.noise = 3;
    photo.jpegQuality = 80;
    const CRawImage image = testsupport::PagePhoto(page.image, photo);
    ASSERT_FALSE(image.IsEmpty());
    EXPECT_EQ(ZoneGlare::Read(image, c.kind, c.name), ZoneGlare::Joined(page.lines)) << c.name;
}

// A glare over the zone strong enough to leave its characters there only a few levels below the
// paper (a lamp's band across a passport's zone): the ordinary cut
// reads no zone at all, the cut levelled by its ink's contrast reads the zone printed.  The zone
// entry of the page's kind reads it (the main command's road reaches it through the same entry).
TEST_F(ZoneGlare, GlareOverTheZoneIsRead) {
    ExpectGlareCaseRead(GlareCase{"passport_band_95", 3, 1, 5, 0.14, 0.95, 0, 0, 0});
}

// Not read yet: under a 0.97 spot the zone search finds the card's three lines whole at half its
// size, so the ordinary cut gives a reading (a Q of the document number read O, its check digit
// failing) and the cut levelled by the ink's contrast, which reads it exactly, is not tried.
TEST_F(ZoneGlare, DISABLED_CardUnderAStrongSpotIsRead) {
    ExpectGlareCaseRead(GlareCase{"card_spot_97", 1, 3, -5, 0.07, 0, 0.97, 0.3, 0.8});
}

}  // namespace
