/*
 * Drives the recognition kernel for single characters and for whole regions, then corrects the
 * text that comes back. COcrEngine passes calls straight to the kernel functions; CRecog picks a
 * work image, sends parameters and filter, loads the kernel, runs it and keeps results only when
 * their number fits the item's limits. The install directory and the init flag are static, so all
 * CRecog objects share them, and the directory has to be set before a kernel is loaded. Results
 * arrive in item-image pixels, and the two outer loops, RecogRegionWithDL and RecogAllChar, shift
 * them by the item's corner. ProcessRecogResult works afterwards on the finished results and
 * changes characters, not rectangles.
 */
#include "kernel/flow/Recog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cardivex/recog_kernel.h"
#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/engines/OcrRegionImage.h"
#include "kernel/flow/LocateChar.h"

namespace libRURuzuKernal {

// Handed to every kernel load as UTF-8; it stays an empty string until SetEngineDirectory fills
// it.
char CRecog::lpInstallDir[1024] = {0};
bool CRecog::m_bInitDLL = false;

// ---- COcrEngine --------------------------------------------------------------------------------

int COcrEngine::FreeKernalAll() { return KernalFreeALL(); }
int COcrEngine::LoadOneKenal(int mainType, int subType, char* directory) {
    return KernalInit(mainType, subType, directory);
}
int COcrEngine::FreeOneKenal(int mainType, int subType) { return KernalFree(mainType, subType); }
int COcrEngine::FilterPlus(const wchar_t* text) { return KernalSetFilterPlus(text); }
int COcrEngine::SetParameter(int mainType, int subType, int filter, int filling) {
    return KernalSetParameter(mainType, subType, filter, filling);
}
int COcrEngine::DLSetParameter(int mainType, int subType, int id, int index, int tyType, int param1, int param2,
                               int filter, int gpu) {
    return DLKernalSetParameter(mainType, subType, id, index, tyType, param1, param2, filter, gpu);
}
int COcrEngine::GetRegionResult(_OCR_RESULT* results, int& count) { return KernalGetRegionResult(results, &count); }
int COcrEngine::RecogOneChar(const OCR_REGION& region, _OCR_RESULT& out) { return KernalRecogChar(&region, &out); }
int COcrEngine::RecogOneRegion(const OCR_REGION& region) { return KernalRecogRegion(&region); }

// ---- CRecog ------------------------------------------------------------------------------------

namespace {

std::string Utf8(const CStdStr<wchar_t>& text) { return CCommanfuncRURuzu::ws2s(std::wstring(text.c_str())); }

// An empty filter makes no engine call; it is not sent as an empty string.
void PassFilter(const CStdStr<wchar_t>& filter) {
    if (!filter.empty()) COcrEngine::FilterPlus(filter.c_str());
}

// The kind numbers do not follow the parameter order: 1 selects the third image and 0 the second.
// An unknown kind gives null, which the callers replace by an empty image before they dereference
// it.
const CRawImage* ImageByKind(int kind, const CRawImage& colour, const CRawImage& grey, const CRawImage& binary) {
    switch (kind) {
        case 2: return &colour;
        case 1: return &binary;
        case 0: return &grey;
        default: return nullptr;
    }
}

// Moves every rectangle by the item's top-left corner (the engines answer in item-image pixels).
void MoveResults(std::vector<_OCR_RESULT>& results, const tagRECT& item) {
    // The shift is added in place, so it must run once per set of results; a second run would move
    // them by the corner again.
    for (_OCR_RESULT& r : results) {
        r.rcChar.left += item.left;
        r.rcChar.right += item.left;
        r.rcChar.top += item.top;
        r.rcChar.bottom += item.top;
    }
}

}  // namespace

CRecog::CRecog() {
    // Only the first object constructed initialises the engine; later ones find the static flag
    // set, until ResetRecogState clears it.
    if (!m_bInitDLL) {
        COcrEngine::Init();
        m_bInitDLL = true;
    }
}

int CRecog::SetEngineDirectory(const wchar_t* directory) {
    std::memset(lpInstallDir, 0, sizeof lpInstallDir);
    // The buffer was zeroed first, so a null directory leaves an empty path and no rest of a
    // longer earlier path remains.
    if (directory) CCommanfuncRURuzu::WCharToUTF8Char(lpInstallDir, directory, static_cast<int>(sizeof lpInstallDir));
    return 0;
}

void CRecog::ResetRecogState() {
    std::memset(lpInstallDir, 0, sizeof lpInstallDir);
    // Makes the next constructed CRecog initialise the engine again; objects that already exist do
    // not, and no kernel is freed here.
    m_bInitDLL = false;
}

OCR_REGION CRecog::RegionOf(const CRawImage& image) {
    // Right and bottom are inclusive: an image of 100 × 40 pixels gives {0, 0, 99, 39}.
    return OcrRegionOf(image, tagRECT{0, 0, image.m_nWidth - 1, image.m_nHeight - 1});
}

int CRecog::RecogInit(CKernalInfo& kernel) {
    if (!kernel.bInit) {
        if (COcrEngine::LoadOneKenal(kernel.kernalMainType, kernel.nKernalSubType, lpInstallDir) != 0) return 1;
        // Set only after a successful load, so a failed kernel is tried again on the next call.
        kernel.bInit = true;
    }
    return 0;
}

int CRecog::DLRecogInit(CRegionKernalInfo& kernel) {
    if (kernel.vecDLKernalInfo.empty()) return 1;
    // Only the first entry of the list is used, here and in SetRecogParameter; further entries
    // have no effect.
    const CDLKernalInfo& d = kernel.vecDLKernalInfo.front();
    const std::string model = Utf8(d.strModel);
    return DLKernalInit(kernel.kernalMainType, kernel.nKernalSubType, d.nID, d.nIndex, d.nTYType, d.nParam1,
                        d.nParam2, lpInstallDir, model.c_str()) != 0
               ? 1
               : 0;
}

int CRecog::SetRecogParameter(CKernalInfo& kernel) {
    if (COcrEngine::SetParameter(kernel.kernalMainType, kernel.nKernalSubType, kernel.nFilterType,
                                 kernel.nFillingMethod) != 0)
        return 1;
    PassFilter(kernel.strFilterPlus);
    return 0;
}

int CRecog::SetRecogParameter(CRegionKernalInfo& kernel) {
    if (kernel.vecDLKernalInfo.empty()) return 1;
    const CDLKernalInfo& d = kernel.vecDLKernalInfo.front();
    // m_nGpuID must already hold the item's GPU; RecogRegionWithDL copies it in before it calls
    // RecogRegion.
    if (COcrEngine::DLSetParameter(kernel.kernalMainType, kernel.nKernalSubType, d.nID, d.nIndex, d.nTYType,
                                   d.nParam1, d.nParam2, 0, kernel.m_nGpuID) != 0)
        return 1;
    PassFilter(kernel.strFilterPlus);
    return 0;
}

std::vector<_OCR_RESULT> CRecog::ReadWholeImage(const CRawImage& image, const CStdStr<wchar_t>& filter) {
    std::vector<_OCR_RESULT> kept;
    const OCR_REGION region = RegionOf(image);
    COcrEngine::RecogOneRegion(region);
    int count = 0;
    // The results are fetched in two calls: a null buffer asks only for the count, then the buffer
    // is sized and filled. The return code of the recognition call is not looked at, so a failed
    // run shows only through this step.
    if (COcrEngine::GetRegionResult(nullptr, count) != 0 || count < 1) return kept;
    std::vector<_OCR_RESULT> results(static_cast<size_t>(count));
    for (_OCR_RESULT& r : results) r = _OCR_RESULT{};
    if (COcrEngine::GetRegionResult(results.data(), count) != 0) return kept;
    // The second call may write count again. Clamping keeps it within the allocated buffer: with 5
    // allocated, 7 becomes 5, 3 stays 3 and -1 becomes 0.
    results.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(results.size()))));
    // The filter is a plain set of characters, and only the first candidate is compared with it; a
    // result whose second candidate would pass is still dropped.
    for (const _OCR_RESULT& r : results)
        if (filter.empty() || std::wstring(filter.c_str()).find(static_cast<wchar_t>(r.wCandidate[0])) !=
                                  std::wstring::npos)
            kept.push_back(r);
    return kept;
}

int CRecog::RecogRegionWithDL(CRegionRecogInfo& item, int attribute) {
    CStaticTime timer(std::string("CRecog::RecogRegionWithDL"));
    // Kernels are tried in list order and the first one accepted ends the search, so the order is
    // a priority. The return is 1 for an empty list and 2 when no kernel succeeded.
    for (size_t k = 0; k < item.vecRegionKernal.size(); ++k) {
        CRegionKernalInfo& kernel = item.vecRegionKernal[k];
        if (kernel.nRecogType != 0) continue;
        const int main = kernel.kernalMainType;
        const bool always = main == 4 || main == 6 || main == 9;
        const bool unlessAttribute = main == 5 || main == 7 || main == 8;
        // Types 4, 6 and 9 run for any attribute; 5, 7 and 8 are skipped when attribute is
        // 4144959. Other types never run here.
        if (!always && !(unlessAttribute && attribute != 4144959)) continue;
        // Has to precede RecogRegion, which takes the kernel by value and so copies the GPU number
        // with it.
        kernel.m_nGpuID = item.m_nGpuID;
        if (RecogRegion(item, kernel) != 0) continue;
        // Every result records the main type and list position of the one kernel that read the
        // whole region.
        item.vecKernalIndex.assign(item.vecResult.size(), KERNALINDEX{main, static_cast<int>(k), -1, -1});
        MoveResults(item.vecResult, item.rcItem);
        return 0;
    }
    return item.vecRegionKernal.empty() ? 1 : 2;
}

int CRecog::RecogRegion(CRegionRecogInfo& item, CRegionKernalInfo kernel) {
    if (kernel.nRecogType != 0 || kernel.nKernalSubType == -1) return 1;
    if (kernel.vecDLKernalInfo.empty()) return 2;
    if (SetRecogParameter(kernel) != 0) return 2;
    if (kernel.kernalMainType < 4 || kernel.kernalMainType > 9) return 3;
    if (DLRecogInit(kernel) != 0) return 3;
    const CRawImage* image = ImageByKind(kernel.vecDLKernalInfo.front().nRecogImgeType, item.imgColour,
                                         item.imgGrey, item.imgBinary);
    const CRawImage empty;
    std::vector<_OCR_RESULT> kept = ReadWholeImage(image ? *image : empty, kernel.strFilterPlus);
    const int n = static_cast<int>(kept.size());
    // At least one character is required even if the minimum is 0, and a maximum of -1 means no
    // upper limit. With minimum 5, 12 characters pass for maximum -1 but return 3 for maximum 10.
    // The item's old results are replaced only on acceptance.
    if (n >= 1 && n >= item.nMinElementNum && (item.nMaxElementNum == -1 || item.nMaxElementNum >= n)) {
        item.vecResult = std::move(kept);
        return 0;
    }
    return 3;
}

int CRecog::RecogRegion(CRecogInfo& item, CKernalInfo kernel) {
    if (kernel.nRecogType != 0) return 1;
    if (SetRecogParameter(kernel) != 0) return 2;
    if (kernel.kernalMainType < 1 || kernel.kernalMainType > 3) return 4;
    // The kernel is a copy, so a load made here is not recorded in the caller's bInit.
    if (!kernel.bInit && COcrEngine::LoadOneKenal(kernel.kernalMainType, kernel.nKernalSubType, lpInstallDir) != 0)
        return 4;
    const CRawImage* image = ImageByKind(kernel.nRecogImgeType, item.imgWork1, item.imgWork2, item.imgWork3);
    const CRawImage empty;
    std::vector<_OCR_RESULT> kept = ReadWholeImage(image ? *image : empty, kernel.strFilterPlus);
    const int n = static_cast<int>(kept.size());
    const CLocateInfo& info = item.locateInfo;
    // Unlike the region overload, zero characters are accepted when the minimum is 0.
    if (n >= info.nMinElementNum && (info.nMaxElementNum == -1 || info.nMaxElementNum >= n)) {
        // The located rectangles are rebuilt from the results, so both lists have the same length
        // and order. They stay in item-image pixels, as no corner is added here.
        item.locateInfo.vecRect.clear();
        for (const _OCR_RESULT& r : kept) item.locateInfo.vecRect.push_back(r.rcChar);
        item.vecResult = std::move(kept);
        return 0;
    }
    return 3;
}

int CRecog::RecogAllChar(CRecogInfo& item, bool chooseKernels) {
    CStaticTime timer(std::string("CRecog::RecogAllChar"));
    if (item.vecKernal.empty()) return 1;
    const size_t n = item.locateInfo.vecRect.size();
    item.vecResult.resize(n);
    item.vecKernalIndex.resize(n);
    CLocateChar locator;
    for (size_t i = 0; i < n; ++i) {
        // The resize above keeps existing entries, so a kernel choice made earlier is the starting
        // point here.
        KERNALINDEX choice = item.vecKernalIndex[i];
        if (item.vecKernal.size() == 1) {
            choice.nKernal = 0;
            choice.nMainType = item.vecKernal[0].kernalMainType;
        } else {
            const tagRECT& r = item.locateInfo.vecRect[i];
            // Width as a percentage of height, with the height raised to at least 1 to avoid
            // dividing by zero. With several kernels an earlier choice survives only from 91 to
            // 199: 40 × 40 gives 100 and keeps it, 30 × 40 gives 75 and resets it to -1.
            const int64_t ratio = (r.right - r.left) * 100 / std::max<int64_t>(r.bottom - r.top, 1);
            if (!(choice.nKernal >= 0 && ratio >= 91 && ratio <= 199)) choice.nKernal = -1;
        }
        if (chooseKernels) locator.GetCharKernal(item, static_cast<int>(i), choice, item.vecResult[i]);
        item.vecKernalIndex[i] = choice;
    }
    // Runs even when chooseKernels is false, in which case the results already present are moved.
    MoveResults(item.vecResult, item.rcItem);
    return 0;
}

int CRecog::RecogChar(CRecogInfo& item, int& index, int& kernelIndex, _OCR_RESULT& out) {
    if (index < 0 || static_cast<size_t>(index) >= item.locateInfo.vecRect.size()) return 1;
    if (kernelIndex < 0 || static_cast<size_t>(kernelIndex) >= item.vecKernal.size()) return 1;
    CKernalInfo& kernel = item.vecKernal[static_cast<size_t>(kernelIndex)];
    if (kernel.nRecogType != 1) return 1;
    // Only kind 1 selects imgWork3; every other kind reads imgWork2, which differs from
    // ImageByKind.
    const CRawImage* image = kernel.nRecogImgeType == 1 ? &item.imgWork3 : &item.imgWork2;
    if (RecogInit(kernel) != 0) return 1;
    if (SetRecogParameter(kernel) != 0) return 1;
    tagRECT r = item.locateInfo.vecRect[static_cast<size_t>(index)];
    r.left = std::max<int64_t>(r.left, 0);
    r.top = std::max<int64_t>(r.top, 0);
    r.right = std::min<int64_t>(r.right, image->m_nWidth - 1);
    r.bottom = std::min<int64_t>(r.bottom, image->m_nHeight - 1);
    // Tested after clipping, because a rectangle wholly outside turns inverted: 120 .. 130 in an
    // image 100 wide becomes 120 .. 99 and returns 2.
    if (image->IsEmpty() || r.left >= r.right || r.top >= r.bottom) return 2;
    OCR_REGION region = RegionOf(*image);
    region.rcRegion = r;
    COcrEngine::RecogOneChar(region, out);
    // The caller gets the clipped rectangle, whatever the engine wrote there, still in image
    // pixels.
    out.rcChar = r;
    return 0;
}

int CRecog::RecogCharEx(CRawImage* image, _OCR_RESULT& out, tagRECT rect) {
    // Uses the fixed kernel 1/7 instead of one from an item. Loading and parameters come before
    // the image check, so 1 takes precedence over 2 when both would apply.
    if (COcrEngine::LoadOneKenal(1, 7, lpInstallDir) != 0) return 1;
    if (COcrEngine::SetParameter(1, 7, 511, 1) != 0) return 1;
    if (!image || image->IsEmpty() || rect.left >= rect.right || rect.top >= rect.bottom) return 2;
    // The engine reads inside the image only: a rectangle reaching outside is clipped first.
    rect.left = std::max<int64_t>(rect.left, 0);
    rect.top = std::max<int64_t>(rect.top, 0);
    rect.right = std::min<int64_t>(rect.right, image->m_nWidth - 1);
    rect.bottom = std::min<int64_t>(rect.bottom, image->m_nHeight - 1);
    if (rect.left >= rect.right || rect.top >= rect.bottom) return 2;
    OCR_REGION region = RegionOf(*image);
    region.rcRegion = rect;
    COcrEngine::RecogOneChar(region, out);
    out.rcChar = rect;
    return 0;
}

void CRecog::ConFirmSpecialChar(CRecogInfo& item) {
    const std::wstring pattern(item.charOrder.c_str());
    // Decides between '-' (45) and the Chinese numeral one (19968), which look alike, and only if
    // the pattern holds \S and at least one hyphen not directly followed by 1.
    if (pattern.find(L"\\S") == std::wstring::npos) return;
    bool plainHyphen = false;
    for (size_t p = pattern.find(L'-'); p != std::wstring::npos; p = pattern.find(L'-', p + 1))
        if (pattern.compare(p, 2, L"-1") != 0) plainHyphen = true;
    if (!plainHyphen) return;

    auto width = [](const _OCR_RESULT& r) { return static_cast<int>(r.rcChar.right - r.rcChar.left); };
    int narrowCount = 0, narrowSum = 0, wideCount = 0, wideSum = 0;
    for (const _OCR_RESULT& r : item.vecResult) {
        const unsigned c = r.wCandidate[0];
        // The doubtful characters themselves are left out, so the average widths come from the
        // others only.
        if (c == 45 || c == 255 || c == 19968) continue;
        if (c <= 254) {
            ++narrowCount;
            narrowSum += width(r);
        } else {
            ++wideCount;
            wideSum += width(r);
        }
    }
    // An average of 0 stands for a class with no characters, and the width tests below rely on
    // that.
    const int f = narrowCount ? narrowSum / narrowCount : 0;
    const int e = wideCount ? wideSum / wideCount : 0;
    const size_t n = item.vecResult.size();
    for (size_t i = 0; i < n; ++i) {
        _OCR_RESULT& r = item.vecResult[i];
        if (r.wCandidate[0] != 45 && r.wCandidate[0] != 19968) continue;
        // Between two narrow neighbours it is a hyphen, whatever its width. The left neighbour has
        // already been decided, so one just set to 45 counts as narrow for the next character.
        if (i > 0 && i + 1 < n && item.vecResult[i - 1].wCandidate[0] <= 254 &&
            item.vecResult[i + 1].wCandidate[0] < 255) {
            r.wCandidate[0] = 45;
            continue;
        }
        // With wide average e = 40 and narrow f = 18, width 36 is nearer to 40 and gives 19968; a
        // tie gives 45. With f = 18 alone, more than 6 away gives 19968; with e = 40 alone, more
        // than 13 away gives 45. With neither average the character stays.
        const int w = width(r);
        if (e > 0 && f > 0)
            r.wCandidate[0] = std::abs(w - e) < std::abs(w - f) ? 19968 : 45;
        else if (f > 0)
            r.wCandidate[0] = std::abs(w - f) > f / 3 ? 19968 : 45;
        else if (e > 0)
            r.wCandidate[0] = std::abs(w - e) > e / 3 ? 45 : 19968;
    }
}

int CRecog::ProcessRecogResult(CRecogInfo& item) {
    if (item.vecResult.empty() || static_cast<int>(item.vecResult.size()) < item.locateInfo.nMinElementNum) return 0;
    ConFirmSpecialChar(item);
    // Without a regular expression the text is accepted once its length and special characters are
    // dealt with.
    if (!item.bMatchRegExp) return 1;
    int previous = -2;
    // Each pass fixes one position or stops; a text of n characters needs at most n passes.
    for (size_t pass = 0; pass <= item.vecResult.size(); ++pass) {
        if (m_regExp.MatchRegExpress(item, 0)) break;
        std::vector<wchar_t> labels;
        std::vector<int> states;
        int p = -1;
        m_regExp.GetNFANoMatchInfo(labels, states, p);
        // The same position twice running means the last repair did not help, so the loop gives
        // up.
        if (labels.empty() || p < 0 || p == previous || static_cast<size_t>(p) >= item.vecResult.size()) break;
        previous = p;
        _OCR_RESULT& r = item.vecResult[static_cast<size_t>(p)];
        // A single possible label above 31 is written directly, even if the engine did not offer
        // it as a candidate.
        if (labels.size() == 1 && labels[0] > 31) {
            r.wCandidate[0] = static_cast<uint16_t>(labels[0]);
            continue;
        }
        // Otherwise the first alternative candidate the automaton accepts is swapped to the front,
        // and the rejected character takes its place at k. If none fits, nothing changes and the
        // next pass stops at the same position.
        for (int k = 1; k <= 4; ++k) {
            std::vector<int> next;
            if (!m_regExp.TransitNFA(states, r.wCandidate[k], next)) continue;
            std::swap(r.wCandidate[0], r.wCandidate[k]);
            r.wDistance[0] = r.wDistance[k];
            break;
        }
    }
    // Matched once more because the loop can also end without a match; 0 reports a text that could
    // not be repaired.
    return m_regExp.MatchRegExpress(item, 0) ? 1 : 0;
}

}  // namespace libRURuzuKernal
