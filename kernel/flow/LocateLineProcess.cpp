#include "kernel/flow/LocateLineProcess.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/log/StaticTime.h"

namespace libRURuzuKernal {

namespace {

int Scale(int value, int size, int unit) { return static_cast<int>(static_cast<int64_t>(value) * size / unit); }

// Percent of the work image to pixels: left and right by the width, top and bottom by the height.
void PercentToPixels(tagRECT& r, int width, int height) {
    r.left = Scale(r.left, width, 100);
    r.right = Scale(r.right, width, 100);
    r.top = Scale(r.top, height, 100);
    r.bottom = Scale(r.bottom, height, 100);
}

}  // namespace

bool CompareCcInfo(tagRECT a, tagRECT b) { return CImageTool::CompareCcInfo(a, b); }

int CLocateLineProcess::Convert(CLocateLine& line, int width, int height) {
    line.locateInfo.Convert(width, height);
    line.nLeftPlus = Scale(line.nLeftPlus, width, 10000);
    line.nRightPlus = Scale(line.nRightPlus, width, 10000);
    line.nTopPlus = Scale(line.nTopPlus, height, 10000);
    line.nBottomPlus = Scale(line.nBottomPlus, height, 10000);
    return 1;
}

int CLocateLineProcess::LocateLine(CRegion& region, std::vector<CAnchor>& anchors) {
    LineLocateInput input{&m_vecFullImage, m_bRatioMatched, &m_vecTextLinePoints};
    return CurrentFlowPorts().lineLocator->LocateLine(region, anchors, input);
}

int CLineLocatorDefault::LocateLine(CRegion& region, std::vector<CAnchor>& anchors, const LineLocateInput& input) {
    CLocateLineProcess process;
    if (input.images) process.SetFullImage(*input.images);
    if (input.textLines) process.m_vecTextLinePoints = *input.textLines;
    process.m_bRatioMatched = input.bRatioMatched;
    return process.RunLocateLine(region, anchors);
}

int CLocateLineProcess::RunLocateLine(CRegion& region, std::vector<CAnchor>& anchors) {
    CStaticTime timer(std::string("CLocateLineProcess::LocateLine"));
    CLocateLine& line = region.locateLine;
    CLocateInfo& info = line.locateInfo;
    if (info.nMinHeight < 3) return 1;
    std::vector<int> indices;
    GetProcessImageIndex(info.vecImageLightType, indices);
    if (indices.empty()) return 1;

    bool firstRun = true;
    for (int k : indices) {
        if (k < 0 || k >= static_cast<int>(m_vecFullImage.size()) || !m_vecFullImage[k]) continue;
        const CRawImage& source = *m_vecFullImage[k];
        CRawImage regionImage(source);
        regionImage.Crop(nullptr, region.rcRegion);
        for (CLocateMethod& method : info.vecCLocateMethod) {
            info.imgLocate = regionImage;
            CRawImage grey;
            {
                CStaticTime stepTimer(std::string("CLocateLineProcess::LocateLine ProcessImage"));
                for (CProcessImage& step : method.vecProcessImage) {
                    CurrentFlowPorts().steps->ProcessImage(step, info.imgLocate);
                    info.imgLocate.m_nLightType = source.m_nLightType;
                    if (info.imgLocate.m_nBitCount == 8) grey = info.imgLocate;
                }
            }
            if (firstRun) {
                PercentToPixels(line.rcEndArea, info.imgLocate.m_nWidth, info.imgLocate.m_nHeight);
                PercentToPixels(line.rcRowArea, info.imgLocate.m_nWidth, info.imgLocate.m_nHeight);
                firstRun = false;
            }
            info.vecRect.clear();
            bool tail = true;
            switch (method.nLocateMethod) {
            case 0:
                if (info.imgLocate.m_nBitCount == 8) LocateLinebyGrayChange(line);
                break;
            case 1:
            case 6:
                info.rcLocate = line.rcRowArea;
                if (LocateLineProjectVertical(info, method.nLocateMethod == 1 ? 2 : 6) == 0) {
                    info.rcLocate = line.rcEndArea;
                    LocateLineProjectHorizontal(info);
                }
                break;
            case 3:
                info.rcLocate = line.rcRowArea;
                if (LocateLineProjectVertical(info, 3) == 0) {
                    info.rcLocate = line.rcEndArea;
                    LocateLineGrayHorizontalEx(info);
                }
                break;
            case 4:
                if (LocateLineByCc(region, grey) == 0) return 0;
                tail = false;
                break;
            case 5:
                if (LocateLineByDBnet(region) == 0) return 0;
                tail = false;
                break;
            default:
                tail = false;
                break;
            }
            if (tail && CommonTail(region, anchors) == 0) return 0;
        }
    }
    return 1;
}

int CLocateLineProcess::CommonTail(CRegion& region, std::vector<CAnchor>& anchors) {
    CLocateInfo& info = region.locateLine.locateInfo;
    if (info.bCheckSpace) CheckLineSpace(info);
    if (info.nMinElementNum > static_cast<int>(info.vecRect.size())) return 1;
    if (!ApplyHeightCheck(info, info.nCheckHeight)) return 1;
    if (info.bRemoveInValidLine) {
        RemoveInvalidLine(region);
        if (info.nMinElementNum > static_cast<int>(info.vecRect.size())) return 1;
    }
    const tagRECT& rc = region.rcRegion;
    int64_t minLeft = rc.right;
    int64_t maxRight = rc.left;
    for (tagRECT& r : info.vecRect) {
        r.left = std::max(r.left + rc.left, rc.left);
        r.right = std::min(r.right + rc.left, rc.right);
        r.top = std::max(r.top + rc.top, rc.top);
        r.bottom = std::min(r.bottom + rc.top, rc.bottom);
        minLeft = std::min(minLeft, r.left);
        maxRight = std::max(maxRight, r.right);
    }
    for (tagRECT& r : info.vecRect) {
        if (info.nLineType == 1)
            r.right = maxRight;
        else
            r.left = minLeft;
    }
    return PostProcessLinePos(region, anchors, m_bRatioMatched, 0) == 0 ? 0 : 1;
}

bool CLocateLineProcess::ApplyHeightCheck(CLocateInfo& info, int mode) {
    if (mode == 1) {
        for (const tagRECT& r : info.vecRect)
            if (r.bottom - r.top > info.nStandardHeight * 1.32) return false;
    } else if (mode == 2) {
        for (tagRECT& r : info.vecRect)
            if (r.bottom - r.top > info.nStandardHeight * 1.5) r.top = std::max<int64_t>(r.bottom - info.nStandardHeight, 0);
    }
    return true;
}

int CLocateLineProcess::CheckHeight(CLocateInfo& info, int mode) { return ApplyHeightCheck(info, mode) ? 0 : -1; }

int CLocateLineProcess::LocateLinebyGrayChange(CLocateLine& line) {
    CLocateInfo& info = line.locateInfo;
    if (info.imgLocate.m_nBitCount != 8) return 3;
    info.rcLocate = line.rcRowArea;
    if (LocateLineGrayVertical(info) != 0) return 1;
    info.rcLocate = line.rcEndArea;
    LocateLineGrayHorizontal(info);
    return 0;
}

int CLocateLineProcess::LocateLineGrayVertical(CLocateInfo& info) {
    const CRawImage& image = info.imgLocate;
    const tagRECT area = info.rcLocate;
    const int W = image.m_nWidth, H = image.m_nHeight;
    // An area that leaves the image (on any side) or an image without 8-bit pixels finds nothing.
    if (area.right > W || area.bottom > H || area.right < area.left || area.bottom < area.top || area.left < 0 ||
        area.top < 0 || image.IsEmpty() || image.m_nBitCount != 8) {
        info.vecRect.clear();
        return 1;
    }
    // Inside the image every coordinate fits an int.
    const struct { int left, top, right, bottom; } rc{static_cast<int>(area.left), static_cast<int>(area.top),
                                                     static_cast<int>(area.right), static_cast<int>(area.bottom)};
    const int n = std::min(H, rc.bottom - rc.top);
    const int w = std::min(W, rc.right - rc.left);
    std::vector<float> mean(n, 0.f), dev(n, 0.f);
    double sumMean = 0, sumDev = 0;
    for (int y = 0; y < n; ++y) {
        m_imageTool.HistogramAnalysis(image.m_ppRows, rc.left, rc.top + y, w, 1, mean[y], dev[y]);
        sumMean += mean[y];
        sumDev += dev[y];
    }
    const int d = n > 1 ? n : 1;
    const float avgMean = static_cast<float>(sumMean / d);
    const float avgDev = static_cast<float>(sumDev / d);

    std::vector<tagRECT>& lines = info.vecRect;
    if (n >= 6) {
        std::vector<int> candidates;
        for (int k = 0; k <= n - 6; ++k) {
            if (candidates.size() >= 200) return 1;
            bool minimum = true;
            for (int j = std::max(k - 5, 0); j <= std::min(k + 5, n - 1) && minimum; ++j)
                if (mean[k] > mean[j]) minimum = false;
            if (minimum) candidates.push_back(k);
        }
        const int half = info.nMinHeight / 2;
        const float devFloor = avgDev * 8 / 9;
        for (int c : candidates) {
            const int a = std::max(c - half, 0), b = std::min(c + half, n - 1);
            double s = 0;
            for (int i = a; i <= b; ++i) s += dev[i];
            if (s / (b - a + 1) < devFloor) continue;
            if (!lines.empty() && c <= (lines.back().bottom - rc.top) - 10) continue;
            int t = c, u = c;
            ConfirmLineEdge(info.nMaxHeight, info.nMinHeight, dev.data(), mean.data(), avgDev, avgMean, 0, n, t, u);
            if (u - t < info.nMinHeight) continue;
            const int newTop = rc.top + t, newBottom = rc.top + u;
            const tagRECT fresh{rc.left, newTop, rc.right, newBottom};
            if (lines.empty()) {
                lines.push_back(fresh);
                continue;
            }
            tagRECT& P = lines.back();
            const int pTop = static_cast<int>(P.top), pBottom = static_cast<int>(P.bottom);
            const int mTop = std::min(pTop, newTop), mBottom = std::max(pBottom, newBottom);
            const int span = mBottom - mTop, gap = newTop - pBottom;
            if (span <= info.nMaxHeight && gap <= info.nMinSpace) {
                P.top = mTop;
                P.bottom = mBottom;
            } else if (gap < 0) {
                const int pP = (-gap * 100) / std::max(pBottom - pTop, 1);
                const int pN = (-gap * 100) / std::max(newBottom - newTop, 1);
                const int m = std::max(pP, pN);
                if (m <= 19) {
                    if (info.nMaxHeight * 1.2 >= span) {
                        P.top = mTop;
                        P.bottom = mBottom;
                    } else {
                        lines.push_back(fresh);
                    }
                } else if (m <= 59) {
                    lines.push_back(fresh);
                } else if (pP < pN) {
                    P = fresh;
                }
            } else {
                lines.push_back(fresh);
            }
        }
    }
    if (static_cast<int>(lines.size()) >= info.nMinElementNum) return 0;
    lines.clear();
    return 1;
}

int CLocateLineProcess::ConfirmLineEdge(int maxH, int minH, const float* dev, const float* mean, float avgDev,
                                        float avgMean, int, int n, int& top, int& bottom) {
    if (n <= 0 || top < 0 || bottom >= n || top > bottom) return 0;
    const float hiDev = avgDev * 8 / 10;
    const float hiMean = static_cast<float>(avgMean * 5 * 0.25);
    bool up = true, down = true;
    do {
        if (dev[top] >= dev[bottom]) {
            if (dev[top] >= hiDev && mean[top] <= hiMean && top >= 1)
                --top;
            else
                up = false;
        } else {
            if (dev[bottom] >= hiDev && mean[bottom] <= hiMean && bottom < n - 1)
                ++bottom;
            else
                down = false;
        }
        if (dev[top] >= dev[bottom])
            down = down && up && top != 0;
        else
            up = up && down && bottom != n - 1;
    } while ((up || down) && bottom - top < maxH);

    const int h = bottom - top;
    if (h >= minH || h < 0.8 * minH) return 0;
    const float low = avgDev * 7 / 10;
    if (dev[top] >= low) {
        while (mean[top] <= hiMean && top >= 1 && bottom - top <= maxH) {
            --top;
            if (dev[top] < low) break;
        }
        if (dev[bottom] < low) return 0;
    } else if (dev[bottom] < low) {
        return 0;
    }
    while (mean[bottom] <= hiMean && bottom < n - 1 && bottom - top <= maxH) {
        ++bottom;
        if (dev[bottom] < low) break;
    }
    return 0;
}

int CLocateLineProcess::LocateLineGrayHorizontal(CLocateInfo& info) {
    const CRawImage& image = info.imgLocate;
    if (image.IsEmpty() || image.m_nBitCount != 8) return 0;
    // The search range is kept inside the image; a line's rows likewise.
    const int L = static_cast<int>(std::clamp<int64_t>(info.rcLocate.left, 0, image.m_nWidth));
    const int R = static_cast<int>(std::clamp<int64_t>(info.rcLocate.right, L, image.m_nWidth));
    std::vector<tagRECT>& lines = info.vecRect;
    for (size_t idx = 0; idx < lines.size();) {
        tagRECT& line = lines[idx];
        const int y = static_cast<int>(std::clamp<int64_t>(line.top, 0, image.m_nHeight));
        const int h = static_cast<int>(std::clamp<int64_t>(line.bottom, y, image.m_nHeight)) - y;
        const int W = R - L;
        float m0 = 0, s0 = 0;
        m_imageTool.HistogramAnalysis(image.m_ppRows, L, y, W, h, m0, s0);
        const int e = W < 40 ? 1 : W / 40;
        int right = R;
        for (int j = R; j > L + W / 7; --j) {
            float m = 0, s = 0;
            const int from = std::max(j - e, 0);
            m_imageTool.HistogramAnalysis(image.m_ppRows, from, y, j - from, h, m, s);
            if (m <= m0 * 10 / 9 && s >= s0 * 2 / 3) {
                right = std::min(j + 10, R);
                break;
            }
        }
        const int W2 = std::abs(right - L);
        m_imageTool.HistogramAnalysis(image.m_ppRows, L, y, std::min(W2, image.m_nWidth - L), h, m0, s0);
        int left = L;
        int width = right - L;
        if (W2 >= 2) {
            for (int k = L; k < L + W2 / 2; ++k) {
                float m = 0, s = 0;
                m_imageTool.HistogramAnalysis(image.m_ppRows, k, y, std::min(e, image.m_nWidth - k), h, m, s);
                if (m <= m0 * 10 / 9 && s >= s0 / 3) {
                    left = std::max(k - 5, L);
                    width = right - left;
                    break;
                }
            }
        }
        if (width < info.nMinWidth) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(idx));
            continue;
        }
        line.left = left;
        line.right = right;
        ++idx;
    }
    return 0;
}

int CLocateLineProcess::CheckLineSpace(CLocateInfo& info) {
    std::vector<tagRECT>& lines = info.vecRect;
    const int n = static_cast<int>(lines.size());
    if (info.nMinElementNum >= n) return 1;
    int keep = n;
    for (int i = 1; i < n; ++i)
        if (lines[i].top - lines[i - 1].bottom >= info.nMaxSpace) {
            keep = i;
            break;
        }
    lines.resize(static_cast<size_t>(std::max(keep, 1)));
    return 0;
}

int CLocateLineProcess::RemoveInvalidLine(CRegion& region) {
    CLocateInfo& info = region.locateLine.locateInfo;
    std::vector<tagRECT>& lines = info.vecRect;
    const int n = static_cast<int>(lines.size());
    if (info.nMinElementNum >= n || n == 0) return 0;
    for (size_t a = 0; a < lines.size();) {
        CRawImage cut(info.imgLocate);
        cut.Crop(nullptr, lines[a]);
        CRawImage binary;
        if (cut.m_nBitCount == 8) {
            cut.GrayToBinary(&binary, 3);
        } else if (cut.m_nBitCount == 24) {
            CRawImage grey;
            cut.TrueColorToGray(&grey, 0);
            grey.GrayToBinary(&binary, 8);
        } else {
            binary = cut;
        }
        std::vector<tagRECT> boxes;
        if (binary.m_nBitCount == 1 && !binary.IsEmpty())
            m_imageTool.GetConnectedComponentEx(binary, tagRECT{}, boxes, 1);
        if (boxes.empty()) break;
        std::sort(boxes.begin(), boxes.end(), CImageTool::CompareCcInfo);
        for (size_t i = 0; i + 1 < boxes.size(); ++i) {
            if (boxes[i + 1].left - boxes[i].right <= 2) {
                tagRECT& u = boxes[i];
                const tagRECT& v = boxes[i + 1];
                u = tagRECT{std::min(u.left, v.left), std::min(u.top, v.top), std::max(u.right, v.right),
                            std::max(u.bottom, v.bottom)};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
        }
        std::vector<tagRECT> K;
        int f = 0, e = 0;
        for (const tagRECT& b : boxes) {
            const int64_t bw = b.right - b.left, bh = b.bottom - b.top;
            if (bw < 13 || bh < 13) continue;
            K.push_back(b);
            if (bh * 1.5 < bw) ++f;
            if (bh * 3 < bw) ++e;
        }
        const int k = static_cast<int>(K.size());
        bool remove = !(3 * f < k && k >= 1 && 5 * e < k);
        if (!remove) {
            int64_t heights = 0;
            for (const tagRECT& b : K) heights += b.bottom - b.top;
            const int64_t g = 3 * (heights / k);
            std::sort(K.begin(), K.end(), CImageTool::CompareCcInfo);
            for (size_t i = 1; i < K.size() && !remove; ++i)
                if (K[i].left - K[i - 1].right > g) remove = true;
        }
        if (remove)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(a));
        else
            ++a;
    }
    return 0;
}

// Steps connected by later work; until then each answers its failure.
int CLocateLineProcess::PostProcessLinePos(CRegion&, std::vector<CAnchor>&, bool, int) { return 1; }
int CLocateLineProcess::LocateLineProjectVertical(CLocateInfo&, int) { return 1; }
int CLocateLineProcess::LocateLineProjectHorizontal(CLocateInfo&) { return 0; }
int CLocateLineProcess::LocateLineGrayHorizontalEx(CLocateInfo&) { return 0; }
int CLocateLineProcess::LocateLineByCc(CRegion&, CRawImage&) { return 1; }
int CLocateLineProcess::LocateLineByDBnet(CRegion&) { return 1; }

}  // namespace libRURuzuKernal
