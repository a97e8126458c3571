// CLocateChar: turns the located line of a recognition item into character boxes and offers the
// recognition-backed helpers that read one character with the item's best-fitting kernel.
//
//   Locating       LocateChar: for each source image and locate method, prepare the line
//                  image, find boxes (whole-area reading, connected components, column projection
//                  or the boxes in place), merge and split them, filter them, correct a slight
//                  slant and accept the first result whose count fits the item.  DetectLinePos
//                  finds a ruling line under the text; EraseLineInBinImage / EraseLine run the
//                  pre-processing's line eraser (CInpaint_) on copies of the images.
//   Filtering      ProcessCharInfo, DeleteChar, ClusterChar, ConfirmSameType,
//                  ProcessClusteredChar, ProcessCharPos, CalculateCc, ClusterSpace,
//                  ClusterMRZChar, LocateAndClusterChar.
//   Merging        MergeAndSpliteChar and its steps (line noise, fragment merging, limit
//                  adaptation, wide and tall splits, stacked parts, top/bottom smoothing).
//   Confirming     GetCharKernal, ConfirmCharRatio, CalcConfidence, GetCharConfidence,
//                  ConfirmMergeResult (dynamic programming over merge candidates), AnalyMergeInfo,
//                  CalcCharMaxMatch, ConFirmMaxMatch.
//   Slant          processSmallAngle.
//
// Boxes are tagRECT in pixels of locateInfo.imgLocate; w = right - left, h = bottom - top.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/flow/Base.h"
#include "kernel/flow/Recog.h"
#include "kernel/template/RecogInfo.h"

namespace libRURuzuKernal {

class CLocateChar : public CBase {
public:
    // One step of a segmentation: the first box of the group ending here and the score so far.
    struct CMatch {
        int nMatch = -1;
        int nWeight = -1;
    };
    using Table = std::vector<std::vector<int>>;
    using ResultTable = std::vector<std::vector<_OCR_RESULT>>;
    using RectClusters = std::vector<std::vector<tagRECT>>;
    using ResultClusters = std::vector<std::vector<_OCR_RESULT>>;
    using KernalClusters = std::vector<std::vector<KERNALINDEX>>;

    CLocateChar() = default;
    CLocateChar(const CLocateChar&) : CBase() {}
    CLocateChar& operator=(const CLocateChar&) { return *this; }
    ~CLocateChar() override = default;

    // nMaxPointHeight and nMaxPointWidth by height and width, then the item's locate info; 1.
    static int Convert(CRecogInfo& item, int width, int height);

    // ---- locating ------------------------------------------------------------------------------
    // Locates the characters of item inside locateInfo.rcLocate into locateInfo.vecRect: 0
    // located, 3 not.
    int LocateChar(CRecogInfo& item, bool flag, bool deleteFirst);
    // A ruling line under the text of area: true with out.bottom above it, else false (out = area).
    bool DetectLinePos(const CRawImage& source, tagRECT area, tagRECT& out, int gap);
    bool EraseLineInBinImage(const CRawImage& grey, CRawImage& binary, int mode, bool flag);
    bool EraseLine(CRawImage& grey, CRawImage& binary, bool flag);
    // Column runs of a binary image inside region, refined by rows: 0 enough boxes, else 1.
    int LocateCharByProject(CLocateInfo& info, const CRawImage& image, tagRECT region);
    int ConfirmCharPosByProject(const tagRECT& box, const CRawImage& image, std::vector<tagRECT>& out);

    // ---- filtering, clustering, padding --------------------------------------------------------
    int ProcessCharInfo(CRawImage& image, CRecogInfo& item, bool deleteFirst);
    int DeleteChar(CRecogInfo& item);
    int ClusterChar(CRecogInfo& item, RectClusters& boxes, ResultClusters& results, KernalClusters& kernals, int type);
    int ConfirmSameType(const CLocateInfo& info, int i, int lo, int hi, int type) const;
    int ProcessClusteredChar(CRecogInfo& item, RectClusters& boxes, ResultClusters& results, KernalClusters& kernals);
    int ProcessCharPos(CLocateInfo& info);
    void CalculateCc(const CLocateInfo& info, int& w, int& h, int& top, int& bottom) const;
    void CalculateCc(const std::vector<tagRECT>& boxes, int& w, int& h, int& top, int& bottom) const;
    int ClusterSpace(CRecogInfo& item, RectClusters& boxes, ResultClusters& results);
    bool ClusterMRZChar(CLocateInfo& info);
    int LocateAndClusterChar(CLocateInfo& info, const bool& unsorted);

    // ---- merging and splitting -----------------------------------------------------------------
    bool MergeAndSpliteChar(CRawImage& image, CRecogInfo& item);
    int RemoveLineNoise(CRecogInfo& item);
    int MergeConfirmChar(CLocateInfo& info);
    bool ConfirmParams(CLocateInfo& info);
    int MergeCharVertical(CLocateInfo& info);
    int SplitAllWideChar(CLocateInfo& info);
    int MergeCharUpDown(CLocateInfo& info);
    int SplitCcW(const CRawImage& image, std::vector<tagRECT>& boxes, int a);
    bool SplitCcH(const CRawImage& image, std::vector<tagRECT>& boxes, int a);
    int SplitCcWPossbile(const CRawImage& image, std::vector<tagRECT>& boxes, int a);
    int FilterMedian(CLocateInfo& info);
    int FilterLinearFitting(CLocateInfo& info);
    int SmoonthBlock(CLocateInfo& info);
    bool makeLine(std::vector<tagRECT>& boxes, int useBottom, float& form, float& intercept, float& slope);
    static int mid(int a, int b, int c);
    bool MergeChar(CLocateInfo& info, int index, int other);
    int FilterGauss(std::vector<int>& out, std::vector<int>& in, float sigma);
    static bool CompareCcInfo(const tagRECT& a, const tagRECT& b);
    static bool CompareResultInfo(const _OCR_RESULT& a, const _OCR_RESULT& b);

    // ---- recognition-backed confirmation -------------------------------------------------------
    // 0 done, 1 the item has no kernel (or names one it does not have), 2 index not below the
    // box count.
    int GetCharKernal(CRecogInfo& item, int index, KERNALINDEX& k, _OCR_RESULT& out);
    int ConfirmCharRatio(_OCR_RESULT& result, const std::vector<CCharRatio>& ratios, const int& lo, const int& hi,
                         int& chosen);
    int CalcConfidence(_OCR_RESULT& result, const CCharRatio& ratio);
    int CalcConfidenceFreq(_OCR_RESULT& result, const CCharRatio& ratio, int) { return CalcConfidence(result, ratio); }
    int GetRecogedCharConfidence(_OCR_RESULT& result, const CCharRatio& ratio, int) {
        return CalcConfidence(result, ratio);
    }
    int GetCharConfidence(CRecogInfo& item, int first, int last, int& kernel, _OCR_RESULT& out);
    void ConfirmMergeResult(CRawImage& image, CRecogInfo& item);
    bool AnalyMergeInfo(CRecogInfo& item, Table& conf, Table& kernel, ResultTable& res);
    int CalcCharMaxMatch(int from, int to, Table& conf, std::vector<CMatch>& matches);
    void ConFirmMaxMatch(CRecogInfo& item, Table& conf, ResultTable& res, std::vector<CMatch>& matches);
    static bool IsEng(unsigned short c);
    static bool IsNum(unsigned short c);

    // ---- slant ---------------------------------------------------------------------------------
    bool processSmallAngle(const CRawImage& source, CRecogInfo& item, int method);

    CRecog m_recog;

private:
    // Runs one pre-processing step of a method on info.imgLocate and keeps the item's grey and
    // binary images in step (erasing ruling lines in binary results when asked).
    void RunLocateStep(CProcessImage& step, CRecogInfo& item, int lightType, bool inpaintByErase);
    // The boxes of a one-bit locate method in info.imgLocate within region (kind 1 its connected
    // components, at most 140 or four a character; 2 its column runs; 4 the boxes as they stand),
    // points dropped where the item asks, then merged and split (MergeAndSpliteChar); false where
    // the method gives none.
    bool BoxesByMethod(CRecogInfo& item, int kind, const tagRECT& region);
    // The item's grey taken again from the source images of its own light type, through the
    // accepted method's steps, where the grey it was located in came from another.
    void TakeOwnLightGrey(CRecogInfo& item, int accepted);
    // Reading one box (in place of box 0 of item) with every kernel: the confidence, or -1.
    int ReadBoxAlone(CRecogInfo& item, const tagRECT& box, int& kernel, _OCR_RESULT& out);
};

}  // namespace libRURuzuKernal
