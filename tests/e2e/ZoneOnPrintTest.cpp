// The main command's road on photographs of a passport page lying on printed paper: columns of
// ordinary text turned to other angles all round the page, far more of them than the page's own
// print, and a glare band across the page.
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "PagePhoto.h"
#include "PrintedPaper.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "foundation/image/RawImage.h"
#include "read_road.h"

namespace {

using testsupport::TextColumns;

class ZoneOnPrint : public SampleDataZoneTest {
public:
    // Writes the frame as a JPEG and reads it by the main road; the zone left in the results.
    static std::string Read(const CRawImage& frame, const std::string& name) {
        const std::string path = testsupport::TempDir() + "/zone-on-print-" + name + ".jpg";
        CRawImage copy(frame);
        EXPECT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        wchar_t zone[512];
        ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
        return std::string(zone, zone + std::wcslen(zone));
    }
};

struct OnPrintCase {
    const char* name;
    int width, height;      // the phone's frame
    double cover, angle;    // the page's share of it and its turn
    double columnsAngle;    // the turn of the columns over and under the page
    int kind;               // the zone's layout (MakeMrzPage: 3 a passport's, 2 two lines of 36)
    double band, bandX, bandWidth;  // the glare band's strength, place and width (PagePhotoOptions)
};

// A passport page lying on a newspaper in a phone's frame, the zone near level: columns of
// running text over and under it turned half a turn and more (their lines far outnumber the
// page's and chain into three-line candidates of a card's length), columns under it turned again
// and columns at its sides across, a glare band over the page's lower third.  The zone's
// direction is the weakest of the frame's, and it is read as printed.  A strong, wide band over
// the zone's last third fades its characters there into the paper: its lines are found up to
// the band, too short for either layout of two lines, and the zone is read as printed all the
// same, a passport's and one of two lines of 36.
TEST_F(ZoneOnPrint, APassportPageLyingOnColumnsOfTextIsRead) {
    for (const OnPrintCase& c : {OnPrintCase{"portrait", 1080, 1920, 0.263, 1.5, 155, 3, 0.6, 0.55, 0.06},
                                 OnPrintCase{"band over the end", 1080, 1920, 0.263, 1.5, 155, 3, 0.9, 0.85, 0.1},
                                 OnPrintCase{"band over the end of 36", 1080, 1920, 0.263, 1.5, 155, 2, 0.9, 0.85, 0.1}}) {
        std::mt19937 random(5);
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, c.kind, testsupport::CleanPageOptions());
        ASSERT_FALSE(page.image.IsEmpty());
        // Text of about the zone's size: 33 characters a column's line, some 0.6 of the zone's pitch.
        const int em = static_cast<int>(c.width / 45.0);
        const std::vector<TextColumns> blocks = {{0.5, 0.16, c.columnsAngle, 3, 24, 33, em},
                                                 {0.5, 0.85, c.columnsAngle - 90, 3, 24, 33, em},
                                                 {0.03, 0.5, c.columnsAngle - 45, 1, 30, 33, em},
                                                 {0.97, 0.5, c.columnsAngle + 135, 1, 30, 33, em}};
        const CRawImage sheet = testsupport::PrintedPaper(c.width, c.height, blocks, 3);
        ASSERT_FALSE(sheet.IsEmpty()) << c.name;
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = c.width;
        photo.frameHeight = c.height;
        photo.cover = c.cover;
        photo.angleDegrees = c.angle;
        photo.glareBand = c.band;
        photo.glareBandX = c.bandX;
        photo.glareBandWidth = c.bandWidth;
        photo.blur = 1;
        photo.deskPrint = &sheet;
        const CRawImage frame = testsupport::PagePhoto(page.image, photo);
        ASSERT_FALSE(frame.IsEmpty()) << c.name;
        std::string printed;
        for (const std::string& line : page.lines) printed += line;
        EXPECT_EQ(Read(frame, c.name), printed) << c.name;
    }
}

}  // namespace
