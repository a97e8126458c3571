#include "IdCardPhoto.h"

#include <algorithm>
#include <string>
#include <vector>

#include "SyntheticCard.h"
#include "tools/render/GlyphRender.h"

namespace testsupport {

namespace {

// The upright card image, 856 x 540 (85:55 at about 10 pixels per millimetre, scaled later).
bool RenderCard(bool upsideDown, CRawImage& card) {
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return false;
    const int w = 856, h = 540;
    card.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y) std::fill(card.m_ppRows[y], card.m_ppRows[y] + w, 228);
    struct Text {
        const char* text;
        int x, y, size, spacing;
    };
    const Text lines[] = {{"NAME WANG XIAOMING", 60, 60, 40, 2},
                          {"SEX MALE NATION HAN", 60, 140, 40, 2},
                          {"ADDRESS 42 HARBOUR ROAD", 60, 220, 40, 2},
                          {"110105199003071234", 200, 430, 40, 6}};
    for (const Text& t : lines) {
        render::LineOptions options;
        options.pixelSize = t.size;
        options.extraSpacing = t.spacing;
        render::RenderedLine line;
        if (!render::RenderLine(*font, render::FromUtf8(t.text), options, line)) return false;
        for (int y = 0; y < line.image.m_nHeight && t.y + y < h; ++y)
            for (int x = 0; x < line.image.m_nWidth && t.x + x < w; ++x)
                if (line.image.m_ppRows[y][x] < 128) card.m_ppRows[t.y + y][t.x + x] = 30;
    }
    // A photo box on the right.
    for (int y = 60; y < 300; ++y)
        for (int x = 620; x < 800; ++x) card.m_ppRows[y][x] = 170;
    if (upsideDown) card.Rotate(nullptr, 2, 0);
    return true;
}

void Place(const CRawImage& card, const IdCardPhotoDesc& desc, const tagRECT& box, CRawImage& page,
           double (&corners)[4][2]) {
    const double l = box.left, t = box.top, r = box.right - 1, b = box.bottom - 1;
    const double c[4][2] = {{l + desc.skew, t}, {r - desc.skew, t}, {l, b}, {r, b}};
    CRawImage one = WarpCardPhoto(card, page.m_nWidth, page.m_nHeight, 8, c, 0);
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x)
            if (one.m_ppRows[y][x] != 0) page.m_ppRows[y][x] = one.m_ppRows[y][x];
    std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
}

CRawImage Desk(const IdCardPhotoDesc& desc) {
    CRawImage page;
    page.Init(desc.pageWidth, desc.pageHeight, 8, 300);
    for (int y = 0; y < desc.pageHeight; ++y)
        for (int x = 0; x < desc.pageWidth; ++x)
            page.m_ppRows[y][x] = static_cast<unsigned char>(desc.surface + 40 * x / desc.pageWidth + ((x * 7 + y * 13) % 5));
    return page;
}

// Uneven light over the whole photo: darker toward the bottom left.
void Shade(CRawImage& page) {
    for (int y = 0; y < page.m_nHeight; ++y)
        for (int x = 0; x < page.m_nWidth; ++x) {
            const int drop = 30 * (page.m_nHeight - 1 - y + (page.m_nWidth - 1 - x)) / (page.m_nHeight + page.m_nWidth);
            page.m_ppRows[y][x] = static_cast<unsigned char>(std::max(0, page.m_ppRows[y][x] - drop));
        }
}

}  // namespace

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
    Place(card, desc, second, photo, corners);
    Shade(photo);
    return true;
}

}  // namespace testsupport
