/*
 * Draws synthetic identity cards and licence pages, photographs them on a desk and reports where
 * corners and characters land. A side is rendered flat, PlaceAt warps it onto the page made by
 * Desk, and Shade then darkens the whole page, so that card and desk get the same light. Character
 * boxes are carried from card to photo by the same geometry as the pixels. The Random functions
 * take their poses from the caller's generator, so the order of the draws decides which photo a
 * seed gives.
 */
#include "IdCardPhoto.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CardPose.h"
#include "Homography.h"
#include "SyntheticCard.h"
#include "tools/render/GlyphRender.h"

namespace testsupport {

namespace {

// Draws one text line onto the card; its ink boxes in card pixels are appended to boxes.
bool Print(const render::Font& font, const char* text, int x, int y, int size, int spacing, CRawImage& card,
           std::vector<render::InkBox>* boxes, double boldness = 0.0) {
    render::LineOptions options;
    options.pixelSize = size;
    options.extraSpacing = spacing;
    options.boldness = boldness;
    render::RenderedLine line;
    if (!render::RenderLine(font, render::FromUtf8(text), options, line)) return false;
    // Only the right and bottom edges are clipped, so x and y must not be negative. Ink darker
    // than mid-grey becomes a flat 30, which keeps it apart from the 0 that PlaceAt skips.
    for (int yy = 0; yy < line.image.m_nHeight && y + yy < card.m_nHeight; ++yy)
        for (int xx = 0; xx < line.image.m_nWidth && x + xx < card.m_nWidth; ++xx)
            if (line.image.m_ppRows[yy][xx] < 128) card.m_ppRows[y + yy][x + xx] = 30;
    if (boxes)
        for (render::InkBox b : line.boxes) {
            b.left += x;
            b.right += x;
            b.top += y;
            b.bottom += y;
            boxes->push_back(b);
        }
    return true;
}

// One line of print: x and y place the top left of the rendered line's image on the card, and cjk
// picks the font and decides whether its ink boxes are reported.
struct Text {
    const char* text;
    int x, y, size, spacing;
    bool cjk;
    double boldness = 0.0;
};

// One side of a card, 856 x 540 unless the card already has a size (85:55 at about 10 pixels per millimetre, scaled later), with a
// grey box (photo or emblem) painted over the text; the ink boxes of the Chinese characters go to boxes.
bool RenderSide(const std::vector<Text>& lines, const tagRECT& box, unsigned char boxGrey, CRawImage& card,
                std::vector<render::InkBox>* boxes) {
    auto latin = render::Font::Open(render::DejaVuSansPath());
    auto cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    // Only the Latin font is required here; the Chinese one is checked when a line asks for it, so
    // a side without Chinese text still renders where that font is absent.
    if (!latin) return false;
    const int w = card.m_nWidth > 0 ? card.m_nWidth : 856, h = card.m_nHeight > 0 ? card.m_nHeight : 540;
    card.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y) std::fill(card.m_ppRows[y], card.m_ppRows[y] + w, 228);
    for (const Text& t : lines) {
        if (t.cjk && !cjk) return false;
        if (!Print(t.cjk ? *cjk : *latin, t.text, t.x, t.y, t.size, t.spacing, card, t.cjk ? boxes : nullptr,
                   t.boldness))
            return false;
    }
    for (int64_t y = box.top; y < box.bottom; ++y)
        for (int64_t x = box.left; x < box.right; ++x) card.m_ppRows[y][x] = boxGrey;
    return true;
}

// The front of the desk photos: four text lines, the 18-digit number line last and spaced out.
bool RenderCard(bool upsideDown, CRawImage& card) {
    const std::vector<Text> lines = {{"NAME WANG XIAOMING", 60, 60, 40, 2, false},
                                     {"SEX MALE NATION HAN", 60, 140, 40, 2, false},
                                     {"ADDRESS 42 HARBOUR ROAD", 60, 220, 40, 2, false},
                                     {"110105199003071234", 200, 430, 40, 6, false}};
    if (!RenderSide(lines, tagRECT{620, 60, 800, 300}, 170, card, nullptr)) return false;
    if (upsideDown) card.Rotate(nullptr, 2, 0);
    return true;
}

// Draws the card onto the page with its corner pixels at corners (top-left, top-right,
// bottom-left, bottom-right).
void PlaceAt(const CRawImage& card, const double (&corners)[4][2], CRawImage& page) {
    CRawImage one = WarpCardPhoto(card, page.m_nWidth, page.m_nHeight, 8, corners, 0);
    // A 0 in the warped image counts as outside the card and leaves the page as it is. The greys
    // drawn on the cards run from 8 (the licence markers) to 228, so none of them is taken for a
    // gap.
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x)
            if (one.m_ppRows[y][x] != 0) page.m_ppRows[y][x] = one.m_ppRows[y][x];
}

void Place(const CRawImage& card, const IdCardPhotoDesc& desc, const tagRECT& box, CRawImage& page,
           double (&corners)[4][2]) {
    // Corners are pixel positions, hence the - 1 on the right and bottom. The skew pulls in only
    // the upper two: left 100, right 500 and skew 20 put the top edge at 120 to 479 and the bottom
    // at 100 to 499.
    const double l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    const double c[4][2] = {{l + desc.skew, t}, {r - desc.skew, t}, {l, b}, {r, b}};
    PlaceAt(card, c, page);
    std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
}

CRawImage Desk(const IdCardPhotoDesc& desc) {
    CRawImage page;
    page.Init(desc.pageWidth, desc.pageHeight, 8, 300);
    // The desk brightens by up to 39 from left to right, with a repeating grain of 0 to 4 on top,
    // so surface has to stay within 0 to 212 to fit a byte. With surface 100 and width 1000, pixel
    // (500, 0) is 100 + 20 + 0 = 120.
    for (int y = 0; y < desc.pageHeight; ++y)
        for (int x = 0; x < desc.pageWidth; ++x)
            page.m_ppRows[y][x] = static_cast<unsigned char>(desc.surface + 40 * x / desc.pageWidth + ((x * 7 + y * 13) % 5));
    return page;
}

// Uneven light over the whole photo: darker toward the bottom left.
void Shade(CRawImage& page) {
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x) {
            // The drop is greatest at row 0, column 0 and falls to 0 at the last row and column:
            // on a 1000 x 800 page the first pixel loses 30 * 1798 / 1800 = 29. The max below
            // keeps dark pixels from wrapping round to bright ones.
            const int drop = 30 * (page.m_nHeight - 1 - y + (page.m_nWidth - 1 - x)) / (page.m_nHeight + page.m_nWidth);
            page.m_ppRows[y][x] = static_cast<unsigned char>(std::max(0, page.m_ppRows[y][x] - drop));
        }
}

// A front laid out as the cards are: the number line in the right two thirds near the bottom.
bool RenderFront(CRawImage& card) {
    const std::vector<Text> lines = {{"NAME WANG XIAOMING", 60, 50, 34, 2, false},
                                     {"SEX MALE NATION HAN", 60, 120, 34, 2, false},
                                     {"BORN 1990 03 07", 60, 190, 34, 2, false},
                                     {"ADDRESS 42 HARBOUR", 60, 260, 34, 2, false},
                                     {"110105199003071234", 298, 420, 36, 2, false}};
    return RenderSide(lines, tagRECT{600, 50, 800, 330}, 170, card, nullptr);
}

// The back: emblem, title, the card's name, fine print and the two labelled lines.
bool RenderBack(CRawImage& card, std::vector<render::InkBox>& boxes, int titleSize, int titleSpacing) {
    // The two small Latin lines move down with the title size: size 44 puts them at 188 and 238.
    // The labelled lines stay at 380 and 428, so a very large title would push the small print
    // into them.
    const std::vector<Text> lines = {{"中华人民共和国", 250, 40, 44, 8, true},
                                     {"居民身份证", 250, 110, titleSize, titleSpacing, true},
                                     {"RESIDENT IDENTITY CARD", 250, 144 + titleSize, 26, 2, false},
                                     {"SERIAL 00451 1207 88 A", 250, 194 + titleSize, 26, 2, false},
                                     {"签发机关 北京市公安局", 222, 380, 30, 0, true},
                                     {"有效期限 2010.01.01-2030.01.01", 222, 428, 30, 0, true}};
    return RenderSide(lines, tagRECT{60, 40, 180, 170}, 120, card, &boxes);
}

// The licence's main page: the title, six text lines, a photo box and the four markers; the ink
// boxes of the title's characters go to boxes.
bool RenderLicencePage(bool vehicle, CRawImage& card, std::vector<render::InkBox>& boxes) {
    // Sized before RenderSide, which keeps the size of a card that has one and would otherwise
    // make it 856 x 540.
    card.Init(kLicenceWidth, kLicenceHeight, 8, 300);
    // The two titles differ only in the 11th of their 13 characters.
    const char* title = vehicle ? "中华人民共和国机动车行驶证" : "中华人民共和国机动车驾驶证";
    const std::vector<Text> lines = {{title, 115, 0, 42, 3, true, 1.5},
                                     {"NAME WANG XIAOMING", 60, 110, 30, 2, false},
                                     {"SEX MALE NATIONALITY CHINA", 60, 170, 30, 2, false},
                                     {"ADDRESS 42 HARBOUR ROAD", 60, 230, 30, 2, false},
                                     {"DATE OF BIRTH 1990 03 07", 60, 290, 30, 2, false},
                                     {"CLASS C1 VALID 2020 2030", 60, 350, 30, 2, false},
                                     {"110105199003071234", 60, 430, 30, 2, false}};
    if (!RenderSide(lines, tagRECT{650, 110, 820, 360}, 170, card, &boxes)) return false;
    // The markers are drawn after the text and the photo box, so nothing covers them. Their grey
    // of 8 is darker than the ink at 30.
    const int in = kLicenceMarkerInset, side = kLicenceMarkerSide;
    for (int mx : {in, kLicenceWidth - in - side})
        for (int my : {in, kLicenceHeight - in - side})
            for (int y = my; y < my + side; ++y)
                for (int x = mx; x < mx + side; ++x) card.m_ppRows[y][x] = 8;
    return true;
}

}  // namespace

bool IdCardSidesPhoto(const IdCardPhotoDesc& desc, const tagRECT& back, CRawImage& photo,
                      std::vector<PhotoChar>& backChars) {
    CRawImage front, reverse;
    std::vector<render::InkBox> boxes;
    // The back is rendered even when its box is empty, so a missing Chinese font fails the call
    // either way.
    if (!RenderFront(front) || !RenderBack(reverse, boxes, desc.backTitleSize, desc.backTitleSpacing)) return false;
    photo = Desk(desc);
    double corners[4][2];
    Place(front, desc, desc.card, photo, corners);
    // The back is placed without skew because its character boxes are found below by plain
    // scaling, which holds only for an upright rectangle.
    IdCardPhotoDesc upright = desc;
    upright.skew = 0;
    const bool withBack = back.right > back.left && back.bottom > back.top;
    if (withBack) Place(reverse, upright, back, photo, corners);
    Shade(photo);
    // Card pixels map onto the box by its scale.
    const double sx = double(back.right - 1 - back.left) / 855.0, sy = double(back.bottom - 1 - back.top) / 539.0;
    backChars.clear();
    if (!withBack) return true;
    for (const render::InkBox& b : boxes) {
        // Leaves out characters without ink and those below U+3000, such as the digits, dots and
        // dash of the validity line.
        if (b.Empty() || b.code < 0x3000) continue;
        PhotoChar c;
        c.code = b.code;
        c.box = tagRECT{back.left + int64_t(b.left * sx), back.top + int64_t(b.top * sy),
                        back.left + int64_t(b.right * sx), back.top + int64_t(b.bottom * sy)};
        backChars.push_back(c);
    }
    return true;
}

bool IdCardPhoto(const IdCardPhotoDesc& desc, CRawImage& photo, double (&corners)[4][2]) {
    CRawImage card;
    if (!RenderCard(desc.upsideDown, card)) return false;
    photo = Desk(desc);
    Place(card, desc, desc.card, photo, corners);
    Shade(photo);
    return true;
}

bool TwoIdCardPhoto(const IdCardPhotoDesc& desc, const tagRECT& second, CRawImage& photo) {
    CRawImage card;
    if (!RenderCard(desc.upsideDown, card)) return false;
    photo = Desk(desc);
    double corners[4][2];
    Place(card, desc, desc.card, photo, corners);
    // The second card covers the first where they overlap, and both are in place before the single
    // Shade.
    Place(card, desc, second, photo, corners);
    Shade(photo);
    return true;
}

}  // namespace testsupport

namespace testsupport {

bool LicencePhoto(const LicencePhotoDesc& desc, CRawImage& photo, double (&corners)[4][2],
                  std::vector<PhotoChar>& titleChars, CRawImage* labels) {
    CRawImage card;
    std::vector<render::InkBox> boxes;
    if (!RenderLicencePage(desc.vehicle, card, boxes)) return false;

    // The page's corner pixels land where the camera sees them; every card pixel (x, y) follows.
    CardPose pose;
    pose.frameWidth = desc.pageWidth;
    pose.frameHeight = desc.pageHeight;
    pose.focal = desc.focal > 0 ? desc.focal : desc.pageWidth;
    // The aspect uses pixel steps, not pixel counts, to match the spans of cardCorners below.
    pose.aspect = (kLicenceWidth - 1.0) / (kLicenceHeight - 1.0);
    pose.width = desc.cardWidth;
    pose.centreX = desc.centreX;
    pose.centreY = desc.centreY;
    pose.turnDegrees = desc.turnDegrees;
    pose.tiltDegrees = desc.tiltDegrees;
    pose.tiltAxisDegrees = desc.tiltAxisDegrees;
    PoseCorners(pose, corners);
    const double cardCorners[4][2] = {{0, 0}, {kLicenceWidth - 1, 0}, {0, kLicenceHeight - 1},
                                      {kLicenceWidth - 1, kLicenceHeight - 1}};
    // Takes the card's corner pixels to the same photo corners that PlaceAt warps to, so the
    // mapped character boxes follow the drawn pixels.
    const Homography toPhoto = SolveHomography(cardCorners, corners);
    auto map = [&toPhoto](double x, double y, double& px, double& py) { MapPoint(toPhoto, x, y, px, py); };
    IdCardPhotoDesc deskDesc;
    deskDesc.pageWidth = desc.pageWidth;
    deskDesc.pageHeight = desc.pageHeight;
    deskDesc.surface = desc.surface;
    photo = Desk(deskDesc);
    PlaceAt(card, corners, photo);
    Shade(photo);
    // Each title character's box is filled with its number, counted from 1, and warped with the
    // card's own corners, so a label lies where its character does and 0 means none. The count
    // includes boxes without ink, which titleChars leaves out.
    if (labels) {
        CRawImage marks;
        marks.Init(kLicenceWidth, kLicenceHeight, 8, 300);
        for (size_t k = 0; k < boxes.size(); ++k)
            for (int y = boxes[k].top; y < boxes[k].bottom; ++y)
                for (int x = boxes[k].left; x < boxes[k].right; ++x) marks.m_ppRows[y][x] = uint8_t(k + 1);
        *labels = WarpCardPhoto(marks, photo.m_nWidth, photo.m_nHeight, 8, corners, 0);
    }

    titleChars.clear();
    for (const render::InkBox& b : boxes) {
        if (b.Empty()) continue;
        // A tilted box becomes a general quadrilateral, so all four corners are mapped and the
        // upright box around them is taken.
        double xs[4], ys[4];
        map(b.left, b.top, xs[0], ys[0]);
        map(b.right, b.top, xs[1], ys[1]);
        map(b.left, b.bottom, xs[2], ys[2]);
        map(b.right, b.bottom, xs[3], ys[3]);
        PhotoChar ch;
        ch.code = b.code;
        ch.box = tagRECT{int64_t(*std::min_element(xs, xs + 4)), int64_t(*std::min_element(ys, ys + 4)),
                         int64_t(*std::max_element(xs, xs + 4)), int64_t(*std::max_element(ys, ys + 4))};
        titleChars.push_back(ch);
    }
    return true;
}

namespace {
double Uniform(std::mt19937& random, double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
}

// A card side rendered at 856 x 540 lying upright about a box 460-640 pixels wide somewhere on
// the desk, photographed by a phone camera with the card tilted up to 20 degrees.
void RandomIdCardPose(std::mt19937& random, IdCardPhotoDesc& desc, double (&corners)[4][2]) {
    const auto uniform = [&random](double lo, double hi) { return Uniform(random, lo, hi); };
    CardPose pose;
    pose.frameWidth = desc.pageWidth;
    pose.frameHeight = desc.pageHeight;
    pose.aspect = 855.0 / 539.0;
    // The width is drawn first because the range of x depends on it: a width of 500 allows x from
    // 80 to 400, so the untilted box ends at 900 at most.
    const int w = int(uniform(460, 640)), x = int(uniform(80, 900 - w));
    const int y = int(uniform(80, 250));
    pose.width = w;
    pose.centreX = x + w / 2.0;
    pose.centreY = y + w / pose.aspect / 2;
    DrawCameraAndTilt(uniform, 20, pose);
    PoseCorners(pose, corners);
    // At most 140 + 43 = 183 after Desk adds its gradient and grain, so the desk stays darker than
    // the card's 228.
    desc.surface = int(uniform(40, 140));
}

// One side photographed on a desk at a random pose.
bool RandomSidePhoto(std::mt19937& random, const CRawImage& card, CRawImage& photo, double (&corners)[4][2]) {
    IdCardPhotoDesc desc;
    RandomIdCardPose(random, desc, corners);
    photo = Desk(desc);
    PlaceAt(card, corners, photo);
    Shade(photo);
    return true;
}
}  // namespace

bool RandomIdCardPhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]) {
    CRawImage card;
    // The card is rendered first, so a failure there leaves the generator where it was.
    return RenderCard(false, card) && RandomSidePhoto(random, card, photo, corners);
}

bool RandomIdCardBackPhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]) {
    const IdCardPhotoDesc desc;
    CRawImage card;
    std::vector<render::InkBox> boxes;
    return RenderBack(card, boxes, desc.backTitleSize, desc.backTitleSpacing) &&
           RandomSidePhoto(random, card, photo, corners);
}

bool RandomLicencePhoto(std::mt19937& random, bool vehicle, CRawImage& photo, double (&corners)[4][2]) {
    LicencePhotoDesc desc;
    desc.vehicle = vehicle;
    desc.cardWidth = Uniform(random, 520, 760);
    desc.turnDegrees = Uniform(random, -20, 20);
    desc.centreX = Uniform(random, 480, 620);
    desc.centreY = Uniform(random, 400, 500);
    desc.surface = int(Uniform(random, 40, 140));
    // A scratch pose that only receives the drawn camera and tilt; LicencePhoto builds the full
    // pose from desc, so the three values are copied over below.
    CardPose pose;
    pose.frameWidth = desc.pageWidth;
    DrawCameraAndTilt([&random](double lo, double hi) { return Uniform(random, lo, hi); }, 20, pose);
    desc.focal = pose.focal;
    desc.tiltDegrees = pose.tiltDegrees;
    desc.tiltAxisDegrees = pose.tiltAxisDegrees;
    std::vector<PhotoChar> chars;
    return LicencePhoto(desc, photo, corners, chars);
}

bool IdCardFrontImage(CRawImage& card) { return RenderCard(false, card); }

bool LicencePageImage(bool vehicle, CRawImage& card) {
    std::vector<render::InkBox> boxes;
    return RenderLicencePage(vehicle, card, boxes);
}

}  // namespace testsupport
