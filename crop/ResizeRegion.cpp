// Card rectangle completion: a card rectangle F (L, T, R, B) whose sides partly rest on found
// border lines and partly on the text region (l0, t0, r0, b0) is completed from the card's aspect
// ratio, from the displacement the found sides show, from further candidate lines, and finally by
// stretching it to the text or deriving it from the ratio.
//
// Arithmetic: widths and heights are 32-bit differences; ratio arithmetic is double precision and
// each result is truncated toward zero.  New sides are limited to the work image: a left or top
// not above 1 becomes 1, a right at or beyond m_nWidth becomes m_nWidth - 1, a bottom at or beyond
// m_nHeight becomes m_nHeight - 1 (the two single-side bottom extensions stop at m_nHeight).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::CharStats;
using cropgeom::Ratio;
using cropgeom::StatsOf;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

int64_t Trunc(double v) { return static_cast<int64_t>(v); }
int64_t Dist(int64_t a, int64_t b) { return std::llabs(a - b); }

// The cast applies to the width before the multiplication, so the product is formed in 64 bits and
// does not overflow an int on large rectangles.
int64_t Area(const tagRECT& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }

}  // namespace

// Grows lo..hi toward the length want and does nothing when span already reaches it. The low end
// moves out by half the shortfall, then the high end by half of what is still lacking from the
// limited low end. With want 300, the range 100..300 becomes 50..325 when no limit applies.
// hiLimit selects the image bound for the high end: LimitRight for widths, LimitBottom for
// heights.
void CAutoCrop::WidenTo(int64_t& lo, int64_t& hi, double want, double span,
                        int64_t (CAutoCrop::*hiLimit)(int64_t) const) const {
    if (!(want > span)) return;
    const int64_t newLo = LimitLeftTop(Trunc(static_cast<double>(lo) - (want - span) / 2));
    hi = (this->*hiLimit)(Trunc(static_cast<double>(hi) + (want - static_cast<double>(hi - newLo)) / 2));
    lo = newLo;
}

// Needs at least two entries in m_vecIDNumber. With fewer it returns false and leaves the four
// outputs as they were, so a caller has to test the result before reading them.
bool CAutoCrop::CalIDRegionElem(int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight) {
    if (m_vecIDNumber.size() < 2) return false;
    const CharStats s = StatsOf(m_vecIDNumber);
    maxHeight = s.maxHeight;
    maxWidth = s.maxWidth;
    meanWidth = s.meanWidth;
    meanHeight = s.meanHeight;
    return true;
}

// A health card placed around its number line: the card is ten character rows high (85:55), the
// line sitting at a fixed place in the upper or lower part of it.
void CAutoCrop::ResizeRegionByHealthID(bool horizontal, tagRECT& rect) {
    // Without a number line there is nothing to place the card by, and rect stays unchanged.
    if (m_vecIDNumber.empty()) return;
    const tagRECT line = m_vecIDNumber[0];
    const CharStats s = StatsOf(m_vecIDNumber);
    if (horizontal) {
        // The card size comes from the character size alone, not from rect: a mean height of 18
        // and a maximum of 22 give a height of 400 and, by 85:55, a width of 618.
        const int64_t a = 10 * static_cast<int64_t>(s.meanHeight + s.maxHeight);
        const int64_t bw = a * 85 / 55;
        // Comparing the sums of the edges compares the centres without halving. rect must still
        // hold the incoming region here, because its centre decides which part of the card the
        // line belongs to. For a height of 400 the top then lies 116 above the line in the first
        // case and 261 above it in the second.
        if (line.top + line.bottom < rect.top + rect.bottom) {
            rect.top = LimitLeftTop(line.top - 16 * a / 55);
            rect.left = LimitLeftTop(line.left - 31 * bw / 85);
        } else {
            rect.top = LimitLeftTop(line.top - 36 * a / 55);
            rect.left = LimitLeftTop(line.left - 30 * bw / 85);
        }
        // The far sides are measured from the already limited left and top, so a card pushed back
        // to 1 is shifted into the image and keeps its size unless the right or bottom limit cuts
        // it.
        rect.right = LimitRight(rect.left + bw);
        rect.bottom = LimitBottom(rect.top + a);
        return;
    }
    const int64_t wc = 10 * static_cast<int64_t>(s.meanWidth + s.maxWidth);
    const int64_t hc = wc * 85 / 55;
    if (line.left + line.right < rect.left + rect.right) {
        rect.top = LimitLeftTop(line.top - 30 * hc / 85);
        rect.left = LimitLeftTop(line.left - 16 * wc / 55);
        rect.right = LimitRight(rect.left + wc);
    } else {
        // In this half the card is anchored at its right side: right is set from the line first,
        // and left is then measured back from the limited right.
        rect.top = LimitLeftTop(line.top - 36 * hc / 85);
        rect.right = LimitRight(line.right + 16 * wc / 55);
        rect.left = LimitLeftTop(rect.right - wc);
    }
    rect.bottom = LimitBottom(rect.top + hc);
}

// Completes the sides in the order left, top, right, bottom; each block reads what the earlier
// ones wrote, so the order affects the result. A side is derived only while it still equals the
// text edge and has no found line. Here k is width over height whatever horizontal says, unlike in
// the two functions below, which turn the ratio with the text direction.
void CAutoCrop::ResizeRegion(bool leftFound, bool topFound, bool rightFound, bool bottomFound, bool single,
                             bool horizontal, double k, tagRECT text, tagRECT& rect) {
    const int64_t l0 = text.left, t0 = text.top, r0 = text.right, b0 = text.bottom;
    const bool allFound = leftFound && topFound && rightFound && bottomFound;

    // Health card: the rectangle derived from the number line wins when it mostly agrees.
    if (m_nCropType == 2 && !allFound && !m_vecIDNumber.empty()) {
        const tagRECT& id = m_vecIDNumber[0];
        const int64_t cx = (id.left + id.right) / 2, cy = (id.top + id.bottom) / 2;
        // The number line counts only when its centre lies strictly inside the text region.
        if (l0 < cx && cx < r0 && t0 < cy && cy < b0) {
            // g starts as a copy because ResizeRegionByHealthID compares the line with the centre
            // of the rectangle it is given.
            tagRECT g = rect;
            ResizeRegionByHealthID(horizontal, g);
            tagRECT common;
            const int64_t overlap = CalOverLapRegion(rect, g, common) ? Area(common) : 0;
            // The overlap must exceed 80% of the smaller area: for areas of 200000 and 250000 that
            // is more than 160000. A rectangle lying wholly inside the other passes however
            // different the sizes are.
            if (0.8 * static_cast<double>(std::min(Area(rect), Area(g))) < overlap) {
                rect = g;
                return;
            }
        }
    }

    int64_t &L = rect.left, &T = rect.top, &R = rect.right, &B = rect.bottom;
    // Measured before a side moves. fH stays valid through the top block, since the left block
    // changes only L and R; the later blocks measure again.
    const double fW = RectW(rect), fH = RectH(rect);
    // Once a flag is set, later blocks take the current extent as it stands instead of adding the
    // displacements of the found sides a second time.
    bool widthSet = false, heightSet = false;  // K and V: a side was derived from the ratio

    // Left side.
    if (L == l0 && !leftFound) {
        const int across = topFound + bottomFound;
        if (rightFound) {
            if (across == 2) {
                // Three sides are known, so the ratio fixes the fourth: R = 900, a height of 400
                // and k = 85/55 give L = 281.
                L = LimitLeftTop(Trunc(R - fH * k));
            } else if (across == 0) {
                // With the right line alone, the left side moves out as far as that line lies from
                // the text, which assumes equal margins on both sides.
                L = LimitLeftTop(L - Dist(R, r0));
            } else {
                const double d = static_cast<double>(topFound ? Dist(T, t0) : Dist(B, b0));
                L = LimitLeftTop(Trunc(R - (fH + d) * k));
                widthSet = true;
            }
        } else if (across == 2) {
            if (fH * k > fW) {
                WidenTo(L, R, fH * k, fW, &CAutoCrop::LimitRight);
                widthSet = true;
            }
        } else if (topFound) {
            // With a single found side across the text, its margin is the only measure available
            // and is reused here.
            L = LimitLeftTop(L - Dist(T, t0));
        } else if (bottomFound) {
            L = LimitLeftTop(L - Dist(B, b0));
        }
    }

    // Top side.
    if (T == t0 && !topFound) {
        const double w = static_cast<double>(R - L);
        const int sides = leftFound + rightFound;
        if (bottomFound) {
            if (sides == 2) {
                T = LimitLeftTop(Trunc(B - w / k));
            } else if (sides == 0) {
                T = LimitLeftTop(T - Dist(B, b0));
            } else {
                // One vertical side is found. If the left block has already derived the width, w
                // is complete; otherwise the margins are added, and a side still on the text edge
                // contributes zero.
                const double wd = widthSet ? w : w + static_cast<double>(Dist(L, l0) + Dist(R, r0));
                T = LimitLeftTop(Trunc(B - wd / k));
                heightSet = true;
            }
        } else if (sides == 2) {
            if (w / k > fH) {
                WidenTo(T, B, w / k, fH, &CAutoCrop::LimitBottom);
                heightSet = true;
            }
        } else if (leftFound) {
            T = LimitLeftTop(T - Dist(L, l0));
        } else if (rightFound) {
            T = LimitLeftTop(T - Dist(R, r0));
        }
    }

    // Right side.
    if (R == r0 && !rightFound) {
        const double h = static_cast<double>(B - T);
        const int across = topFound + bottomFound;
        if (leftFound) {
            if (across == 2) {
                R = LimitRight(Trunc(L + h * k));
            } else if (across == 0) {
                R = LimitRight(R + Dist(L, l0));
            } else {
                // The same completion as in the top block, with the roles exchanged: a height
                // already derived from the ratio is used as it is, otherwise the margins of top
                // and bottom are added.
                const double hd = heightSet ? h : h + static_cast<double>(Dist(T, t0) + Dist(B, b0));
                R = LimitRight(Trunc(L + hd * k));
            }
        } else if (across == 2) {
            // No test is needed before the call, because WidenTo leaves the range alone when it is
            // already long enough.
            WidenTo(L, R, h * k, static_cast<double>(R - L), &CAutoCrop::LimitRight);
        } else if (topFound) {
            R = LimitRight(R + Dist(T, t0));
        } else if (bottomFound) {
            R = LimitRight(R + Dist(B, b0));
        }
    }

    // Bottom side.
    if (B == b0 && !bottomFound) {
        const double w = static_cast<double>(R - L);
        const int sides = leftFound + rightFound;
        if (topFound) {
            if (sides != 1) {
                B = LimitBottom(Trunc(T + w / k));
            } else {
                const double wd = widthSet ? w : w + static_cast<double>(Dist(L, l0) + Dist(R, r0));
                B = LimitBottom(Trunc(T + wd / k));
            }
        } else if (sides == 2) {
            WidenTo(T, B, w / k, static_cast<double>(B - T), &CAutoCrop::LimitBottom);
        } else if (leftFound) {
            B = std::min<int64_t>(m_nHeight, B + Dist(L, l0));
        } else if (rightFound) {
            B = std::min<int64_t>(m_nHeight, B + Dist(R, r0));
        }
    }

    // One found line is enough to stop here; the margins below would push sides off the lines they
    // rest on.
    if (leftFound || topFound || rightFound || bottomFound) return;

    // No side line at all: margins by kind, or for ID cards the whole image or the half with the text.
    const int64_t w = R - L, h = B - T;
    auto growBy = [&](int64_t dx, int64_t dy) {
        L = LimitLeftTop(L - dx);
        R = LimitRight(R + dx);
        T = LimitLeftTop(T - dy);
        B = LimitBottom(B + dy);
    };
    if (m_nCropType == 1 || m_nCropType == 2) {
        // The long direction gets the smaller fraction, which keeps the margins similar in pixels:
        // 640 x 200 horizontal text grows by 40 and 25 on each side.
        if (horizontal)
            growBy(w / 16, h / 8);
        else
            growBy(w / 8, h / 16);
    } else if (m_nCropType == 0) {
        // The area is that of the text region, not of rect. In a 1000 x 800 image a single card
        // takes the whole image above 320000, and one of two cards takes half the image above
        // 160000.
        const int64_t textArea = (r0 - l0) * (b0 - t0);
        const int64_t imageArea = static_cast<int64_t>(m_nWidth) * m_nHeight;
        if (single && textArea > 2 * imageArea / 5) {
            rect = tagRECT{1, 1, m_nWidth - 1, m_nHeight - 1};
        } else if (!single && textArea > imageArea / 2 * 2 / 5) {
            // Horizontal text splits the image into upper and lower halves, vertical text into
            // left and right. A text centre exactly on the middle goes to the lower or right half.
            if (horizontal)
                rect = m_nHeight / 2 > (t0 + b0) / 2 ? tagRECT{1, 1, m_nWidth - 1, m_nHeight / 2}
                                                     : tagRECT{1, m_nHeight / 2, m_nWidth - 1, m_nHeight - 1};
            else
                rect = m_nWidth / 2 > (l0 + r0) / 2 ? tagRECT{1, 1, m_nWidth / 2, m_nHeight - 1}
                                                    : tagRECT{m_nWidth / 2, 1, m_nWidth - 1, m_nHeight - 1};
        } else {
            growBy(w / 8, h / 8);
        }
    }
}

// Greedy search over the remaining lines: each accepted line replaces a side at once, and later
// lines must improve on the error reached so far. Here k is the extent along the text over the
// extent across it.
void CAutoCrop::ResizeRegionByCandidateLine(Lines& hor, Lines& ver, bool horizontal, double k, tagRECT /*text*/,
                                            tagRECT& rect) {
    int64_t &L = rect.left, &T = rect.top, &R = rect.right, &B = rect.bottom;
    const double w = static_cast<double>(R - L), h = static_cast<double>(B - T);
    double err = std::fabs(k - (horizontal ? Ratio(w, h) : Ratio(h, w)));
    if (err < (horizontal ? 0.25 : 0.3)) return;

    // A candidate side is taken when it brings the ratio closer than everything so far and
    // within 0.3 of k.
    auto better = [&](double candidate) {
        // err drops even when the candidate is refused for being 0.3 or more off. With k = 1.55
        // and err = 0.5, a ratio of 1.95 lowers err to 0.4 but is refused, 1.75 is taken, and 1.80
        // then fails.
        const double e = std::fabs(candidate - k);
        if (!(e < err)) return false;
        err = e;
        return e < 0.3;
    };
    for (auto it = hor.rbegin(); it != hor.rend(); ++it) {
        const int64_t cy = (it->ptStart.y + it->ptEnd.y) / 2;
        if (cy == T || cy == B) continue;
        // The middle follows the current T and B, so it shifts after a side is taken. A line
        // exactly on the middle is tried for neither side.
        if (cy < (T + B) / 2) {
            const double span = static_cast<double>(B - cy);
            if (better(horizontal ? Ratio(w, span) : Ratio(span, w))) T = cy;
        }
        if (cy > (T + B) / 2) {
            const double span = static_cast<double>(cy - T);
            if (better(horizontal ? Ratio(w, span) : Ratio(span, w))) B = cy;
        }
    }
    bool leftTaken = false;  // once a left side is taken, no line is tried as the right side
    for (const LIINE_INFO& line : ver) {
        const int64_t cx = (line.ptStart.x + line.ptEnd.x) / 2;
        if (cx == L || cx == R) continue;
        if (cx < (L + R) / 2) {
            const double span = static_cast<double>(R - cx);
            if (better(horizontal ? Ratio(span, h) : Ratio(h, span))) {
                L = cx;
                leftTaken = true;
                continue;
            }
        }
        if (!leftTaken && cx > (L + R) / 2) {
            const double span = static_cast<double>(cx - L);
            if (better(horizontal ? Ratio(span, h) : Ratio(h, span))) R = cx;
        }
    }
}

// Works in two stages, each skipped when the ratio is already close to k: first sides lying inside
// the text are stretched over it, then one dimension is computed from the other. k is the extent
// along the text over the extent across it.
void CAutoCrop::ResizeRegionByRatio(bool leftFound, bool topFound, bool rightFound, bool bottomFound, bool horizontal,
                                    double k, tagRECT text, tagRECT& rect) {
    const int64_t l0 = text.left, t0 = text.top, r0 = text.right, b0 = text.bottom;
    int64_t &L = rect.left, &T = rect.top, &R = rect.right, &B = rect.bottom;
    const int64_t w = R - L, h = B - T;
    auto ratioOf = [&](double width, double height) { return horizontal ? Ratio(width, height) : Ratio(height, width); };
    auto fitsWidth = [&](int64_t x) { return std::fabs(k - ratioOf(static_cast<double>(x), static_cast<double>(h))) < 0.3; };
    auto fitsHeight = [&](int64_t y) { return std::fabs(k - ratioOf(static_cast<double>(w), static_cast<double>(y))) < 0.3; };
    if (std::fabs(k - ratioOf(static_cast<double>(w), static_cast<double>(h))) < 0.3) return;

    // Stretch the rectangle over the text (with a margin of 10) where that brings the ratio in.
    if (L > l0) {
        // When both ends lie inside the text they are tried together first; the left end is tried
        // alone only if that does not fit.
        if (R < r0 && fitsWidth(r0 - l0 + 10)) {
            L = LimitLeftTop(l0 - 10);
            R = LimitRight(r0 + 10);
        } else if (fitsWidth(R - l0 + 10)) {
            L = LimitLeftTop(l0 - 10);
        }
    }
    // After a joint stretch R normally lies beyond r0 and this is skipped. Otherwise, with L =
    // 100, R = 580, r0 = 700 and a height of 400, the tested width is 610, a ratio of 1.525, and R
    // becomes 710.
    if (R < r0 && fitsWidth(w + r0 + 10 - R)) R = LimitRight(r0 + 10);
    if (T > t0) {
        if (B < b0 && fitsHeight(b0 - t0 + 10)) {
            T = LimitLeftTop(t0 - 10);
            B = LimitBottom(b0 + 10);
        } else if (fitsHeight(B - t0 + 10)) {
            T = LimitLeftTop(t0 - 10);
        }
    }
    if (B < b0 && fitsHeight(h + b0 + 10 - B)) B = LimitBottom(b0 + 10);

    const double w2 = static_cast<double>(R - L), h2 = static_cast<double>(B - T);
    if (std::fabs(k - ratioOf(w2, h2)) <= 0.3) return;

    // Still off: derive one dimension from the other by the first rule that applies.
    auto centreX = [&](double s) {
        // The centre has to be taken before L is written, since R is placed from the same point:
        // 200..600 with s = 500 becomes 150..650.
        const int64_t c = (L + R) / 2;
        L = LimitLeftTop(Trunc(c - s / 2));
        R = LimitRight(Trunc(c + s / 2));
    };
    auto centreY = [&](double s) {
        const int64_t c = (T + B) / 2;
        T = LimitLeftTop(Trunc(c - s / 2));
        B = LimitBottom(Trunc(c + s / 2));
    };
    if (horizontal) {
        const double width = h2 * k, height = w2 / k;
        // A side inside the text is moved first, whether or not it rests on a found line; the
        // opposite side stays fixed. The found flags matter only when the rectangle covers the
        // text in this direction.
        if (L > l0) {
            L = LimitLeftTop(Trunc(R - width));
        } else if (R < r0) {
            R = LimitRight(Trunc(L + width));
        } else if (topFound && bottomFound) {
            // Top and bottom are both found, so the height is kept and the width follows from it.
            // The fixed side is a found one or, failing that, the one m_nTextPos selects: 2 keeps
            // the right, 0 the left, other values the centre.
            if (rightFound || m_nTextPos == 2)
                L = LimitLeftTop(Trunc(R - width));
            else if (leftFound || m_nTextPos == 0)
                R = LimitRight(Trunc(L + width + 10));
            else
                centreX(width);
        } else if (leftFound && rightFound) {
            if (bottomFound)
                T = LimitLeftTop(Trunc(B - height));
            else if (topFound)
                B = LimitBottom(Trunc(T + height));
            else
                centreY(height);
        }
        return;
    }
    // For vertical text the height is the long side, so k multiplies the width: a width of 200
    // with k = 85/55 gives 309. The sides along the text, here top and bottom, are again examined
    // first.
    const double height = w2 * k, width = h2 / k;
    if (T > t0) {
        T = LimitLeftTop(Trunc(B - height));
    } else if (B < b0) {
        B = LimitBottom(Trunc(T + height));
    } else if (topFound && bottomFound) {
        if (rightFound || m_nTextPos == 2)
            L = LimitLeftTop(Trunc(R - width));
        else if (leftFound || m_nTextPos == 0)
            R = LimitRight(Trunc(L + width));
        else
            centreX(width);
    } else if (leftFound && rightFound) {
        // Unlike the matching branch for horizontal text, this one also consults m_nTextPos: 2
        // keeps the bottom and 0 the top when neither has a line. If no branch applies, the
        // rectangle stays as the stretching left it.
        if (bottomFound || m_nTextPos == 2)
            T = LimitLeftTop(Trunc(B - height));
        else if (topFound || m_nTextPos == 0)
            B = LimitBottom(Trunc(T + height));
        else
            centreY(height);
    }
}
