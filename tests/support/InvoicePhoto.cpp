/*
 * Draws an invoice as a ruled form, turns it into a grey page and photographs it: a random pose
 * gives the corners, the page is warped to them, and clutter and uneven light go on last. The
 * random numbers are taken from the caller's generator in a fixed sequence, so adding or moving a
 * draw changes the photos a seed gives.
 */
#include "InvoicePhoto.h"

#include <algorithm>
#include <string>
#include <vector>

#include "CardPose.h"
#include "RuledForm.h"
#include "SyntheticCard.h"

namespace testsupport {

// Works in place on an 8-bit photo of at least 160 x 90 pixels; a smaller one would reverse the
// ranges the patch positions are drawn from.
void ClutterDeskAndLight(CRawImage& photo, const double (&corners)[4][2], const UniformDraw& uniform) {
    const int width = photo.m_nWidth, height = photo.m_nHeight;
    double left = 1e9, top = 1e9, right = 0, bottom = 0;
    for (const auto& p : corners) {
        left = std::min(left, p[0]), right = std::max(right, p[0]);
        top = std::min(top, p[1]), bottom = std::max(bottom, p[1]);
    }
    for (int k = 0; k < 8; ++k) {
        const int bw = int(uniform(20, 160)), bh = int(uniform(10, 90));
        const int bx = int(uniform(0, width - bw)), by = int(uniform(0, height - bh));
        // Patches within 30 pixels of the card's bounding box are dropped, not moved, so fewer
        // than eight may appear.
        if (bx + bw > left - 30 && bx < right + 30 && by + bh > top - 30 && by < bottom + 30) continue;
        // Odd patches are nearly black and even ones light, to stand out from a mid-grey desk
        // either way.
        const int value = k % 2 ? int(uniform(0, 30)) : int(uniform(150, 200));
        for (int y = by; y < by + bh; ++y)
            for (int x = bx; x < bx + bw; ++x) photo.m_ppRows[y][x] = static_cast<unsigned char>(value);
    }
    // Brightness factor at the left edge, rising evenly to 1 at the right: with 0.6, a grey of 200
    // becomes 120 at the left and stays 200 at the right. It comes after the patches so that they
    // are shaded too.
    const double fall = uniform(0.55, 0.85);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            photo.m_ppRows[y][x] =
                static_cast<unsigned char>(photo.m_ppRows[y][x] * (fall + (1 - fall) * x / double(width - 1)));
}

bool RandomInvoicePhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]) {
    const UniformDraw uniform = [&random](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    constexpr int W = 1195, H = 700, L = 100, T = 150, R = 1100, B = 625, kPhotoW = 1600, kPhotoH = 1200;
    std::vector<RuledLine> lines;
    auto rule = [&lines](bool horizontal, int x1, int y1, int x2, int y2) {
        RuledLine l;
        l.horizontal = horizontal;
        l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
        l.width = 3;
        lines.push_back(l);
    };
    rule(true, L, T, R, T);
    rule(true, L, B, R, B);
    rule(false, L, T, L, B);
    rule(false, R, T, R, B);
    // With B - T = 475 the inner rules fall at y = 268, 387 and 506.
    for (int k = 1; k < 4; ++k) rule(true, L, T + (B - T) * k / 4, R, T + (B - T) * k / 4);
    rule(false, L + 60, T, L + 60, B);
    rule(false, L + 600, T + (B - T) / 4, L + 600, T + (B - T) * 3 / 4);
    std::vector<RuledText> texts = {{380, 30, "VALUE ADDED TAX INVOICE", 34}, {120, 100, "No 04412290  DATE 2026-03-07", 22}};
    static const char* const kCells[] = {"BUYER NORTHWIND TRADING CO LTD", "TAX ID 91310115MA1K4",
                                         "GOODS OFFICE PAPER A4 80G",      "TONER CARTRIDGE BLACK",
                                         "TOTAL 1060.00  TAX 137.80",      "IN WORDS ONE THOUSAND",
                                         "SELLER HARBOUR STATIONERY",      "BANK 6222 0210 0104 5521"};
    // Two texts per row, the second 56 pixels lower: k = 5 is in row 2, at 150 + 14 + 237 + 56 =
    // 457.
    for (int k = 0; k < 8; ++k) texts.push_back(RuledText{180, T + 14 + (k / 2) * (B - T) / 4 + (k % 2) * 56, kCells[k], 22});
    static const char* const kRight[] = {"CODE 3100204130",    "CHECK 61720 44918", "QTY 40  PRICE 26.50",
                                         "QTY 2  PRICE 310.00", "RATE 13 PERCENT",    "AMOUNT 1197.80",
                                         "ADDRESS 18 DOCK ROAD", "REMARKS NONE GIVEN"};
    for (int k = 0; k < 8; ++k) texts.push_back(RuledText{720, T + 14 + (k / 2) * (B - T) / 4 + (k % 2) * 56, kRight[k], 22});
    texts.push_back(RuledText{120, 650, "PAYEE LI MING  CHECKER WANG FANG", 22});
    RuledForm form;
    if (!MakeRuledForm(W, H, lines, texts, form)) return false;
    CRawImage page;
    form.bin.BinToGray(&page);
    if (page.IsEmpty() || page.m_nBitCount != 8) return false;
    // Paper becomes 235 and ink 30, so the page is neither pure white nor pure black.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) page.m_ppRows[y][x] = page.m_ppRows[y][x] ? 235 : 30;
    return PhotographOnDesk(page, DeskShot{kPhotoW, kPhotoH, 1000, 1200, 760, 840, 560, 640}, uniform, photo, corners);
}

bool PhotographOnDesk(const CRawImage& document, const DeskShot& shot, const UniformDraw& uniform, CRawImage& photo,
                      double (&corners)[4][2]) {
    CardPose pose;
    pose.frameWidth = shot.frameWidth;
    pose.frameHeight = shot.frameHeight;
    // Measured between the centres of the outermost pixels, hence the -1: 1194 / 699 for the
    // invoice.
    pose.aspect = (document.m_nWidth - 1.0) / (document.m_nHeight - 1.0);
    pose.width = uniform(shot.widthLow, shot.widthHigh);
    pose.centreX = uniform(shot.centreXLow, shot.centreXHigh);
    pose.centreY = uniform(shot.centreYLow, shot.centreYHigh);
    DrawCameraAndTilt(uniform, 20, pose);
    // The warp uses these same corners, so what the caller gets is exactly where the document was
    // placed.
    PoseCorners(pose, corners);
    photo = WarpCardPhoto(document, shot.frameWidth, shot.frameHeight, 8, corners, int(uniform(50, 110)));
    if (photo.IsEmpty()) return false;
    ClutterDeskAndLight(photo, corners, uniform);
    return true;
}

}  // namespace testsupport
