/*
 * Connects abstract ports declared by lower layers to the concrete image-processing classes, so
 * those layers can call up without including them. A call enters through one of the accessor
 * functions, reaches a small adapter object and is forwarded to CIPRotateImage, CIPRecog or
 * CImageProcess, with return codes converted where the port wants a bool. Direction judges are
 * built anew per call and keep nothing between calls. The character reader keeps one recogniser,
 * and the cropper and card locators both work on m_gImageProcess, so there the order of calls and
 * sharing between callers matter.
 */
#include "ipapi/CornerServices.h"

#include "cardkinds/CloudPorts.h"
#include "corners/CornerPorts.h"
#include "crop/border/BorderJudge.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/CardLocatorService.h"
#include "ipapi/IPRotateImage.h"

namespace ipapi {
namespace {

// Each judgement runs on a fresh judge, as the corner checks expect.
class OrientationJudge : public corners::OrientationPort {
public:
    void MergeCharVertical(std::vector<tagRECT>& rects) override { CIPRotateImage().MergeCharVertical(rects); }
    void GenerateTextLines(CRawImage& image, std::vector<tagRECT>& rects,
                           std::vector<std::vector<tagRECT>>& lines) override {
        CIPRotateImage().GenerateTextLines(image, rects, lines);
    }
    bool Evaluate180OrientationByTextLines(CRawImage& image, CRawImage& turned,
                                           std::vector<std::vector<tagRECT>>& lines, bool& upsideDown) override {
        // The port wants a bool, so only a return value of exactly 1 counts as true; 0 or another
        // code gives false. The direction itself travels separately through upsideDown, which the
        // judge receives by reference.
        return CIPRotateImage().Evaluate180OrientationByTextLines(image, turned, lines, upsideDown) == 1;
    }
    bool Evaluate180OrientationByCCN(CRawImage& image, CRawImage& turned, std::vector<tagRECT>& rects,
                                     bool& upsideDown) override {
        return CIPRotateImage().Evaluate180OrientationByCCN(image, turned, rects, upsideDown) == 1;
    }
    int JudgeDirectBc(CRawImage& grey, int hint) override { return CIPRotateImage().JudgeDirectBc(grey, hint); }
    int JudgeDirect(CRawImage& image, int hint) override { return CIPRotateImage().JudgeDirect(image, hint); }
    int JudgeDirectExForRURuzuBack(CRawImage& image, int flag, std::vector<tagRECT>& blocks) override {
        // The judge's integer code is handed back unchanged here, unlike the 180-degree checks, so
        // callers must interpret it themselves.
        return CIPRotateImage().JudgeDirectExForRURuzuBack(image, flag, blocks);
    }
    // The components-only flag is the judge's m_bUseAllChars: no text-line pass.
    bool Auto180Judge(bool componentsOnly, CRawImage& whole, CRawImage& grey, CRawImage& turned, CRawImage& binary,
                      std::vector<tagRECT>& upright, std::vector<tagRECT>& turnedRects) override {
        // This judge needs a name because three steps must meet on the same object: the flag is
        // set before the judgement and the rectangles are read after it. A separate temporary for
        // each step would lose both.
        CIPRotateImage judge;
        judge.m_bUseAllChars = componentsOnly;
        const bool upsideDown = judge.Auto180Judge(whole, grey, turned, binary) == 1;
        // The rectangles are collected whichever way the judgement went, so upright and
        // turnedRects are requested even when the result is false. The return value is saved first
        // because this call has to come after Auto180Judge.
        judge.GetRecogUpDownRect(upright, turnedRects);
        return upsideDown;
    }
    // The chevron flag is the judge's angle-bracket vote.
    bool Auto180Judge2017(bool chevrons, CRawImage& whole, CRawImage& grey, CRawImage& turned, CRawImage& binary,
                          int mode) override {
        CIPRotateImage judge;
        // Must be set before Auto180Judge2017 runs, since the vote is a field of the judge and not
        // an argument of the call.
        judge.m_bAngleBracketVote = chevrons;
        return judge.Auto180Judge2017(whole, grey, turned, binary, mode) == 1;
    }
};

// Unlike the judges, this adapter keeps its worker: RecogKernerInit and RecogChar act on the same
// m_recog, so what initialisation leaves in that object is there for later reads. A fresh CIPRecog
// per call would discard it.
class CharacterReader : public corners::RecogPort {
public:
    int RecogKernerInit(int mainType, int subType, int filter, int filling) override {
        // The port carries the main type as a plain int. The cast does not check it, so callers
        // must pass the number of a KERNALMAINTYPE value.
        return m_recog.RecogKernerInit(static_cast<KERNALMAINTYPE>(mainType), subType, filter, filling);
    }
    int RecogChar(CRawImage& image, OCR_RESULT& result, tagRECT box) override {
        return m_recog.RecogChar(&image, result, box);
    }

private:
    CIPRecog m_recog;
};

// The card-border road's direction judgements, each on a fresh judge.
class BorderDirection : public border::BorderJudge {
public:
    int JudgeDirect2017(CRawImage& image, int mode, int subType) override {
        return CIPRotateImage().JudgeDirect2017(image, mode, subType);
    }
    // Reaches the same CIPRotateImage method as OrientationJudge::JudgeDirectBc, so a change to
    // that method affects both the corner checks and the border road.
    int JudgeDirectBc(CRawImage& image, int mode) override { return CIPRotateImage().JudgeDirectBc(image, mode); }
};

// The card-kind roads' grouping of the direction judge's characters into text lines.
class CardKindTextLines : public cardkinds::TextLinePort {
public:
    int GenerateTextLinesNew(CRawImage& image, std::vector<tagRECT>& chars,
                             std::vector<std::vector<tagRECT>>& lines) override {
        return CIPRotateImage().GenerateTextLinesNew(image, chars, lines);
    }
};

// The card-kind locator's direction of a photographed card, on a fresh judge.
class CardTurns : public cardkinds::CardTurnPort {
public:
    int JudgeDirect(CRawImage& image, int type) override { return CIPRotateImage().JudgeDirect(image, type); }
};

// The card-kind locator's large-angle search: the video-frame corner search of a fresh
// image-processing object set for general cards (kind 7), sharpness threshold 20 and the
// caller's card proportions.
class VideoFrameCorners : public cardkinds::VideoCornerPort {
public:
    int RTFindFourConers(CRawImage& source, int width, int height, int corners[8]) override {
        // A local object keeps these settings away from m_gImageProcess, which the cropper and
        // locators below share. The method, threshold, scale and input image must all be in place
        // before the search, because it receives none of them as arguments.
        CImageProcess process;
        process.SetVideoStreamDetectSideLineMethod(7);
        process.SetPixClear(20);
        process.SetCardScale(width, height);
        process.m_imgInput = source;
        // An array parameter is only a pointer in C++, so the size 8 is not enforced and the
        // caller must supply eight ints. They are passed on one by one in index order.
        int* c = corners;
        return process.RTFindFourConers(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    }
};

// The pre-processing steps' cropper and card locators: the image-processing object's automatic
// crop, text-direction judge and card-kind roads on the one object m_gImageProcess.
class ObjectAutoCrop : public libRURuzuKernal::IAutoCropService {
public:
    int IPAutoCropImage(unsigned char** rows, int width, int height, int bitCount, int kind, int& count,
                        bool& landscape) override {
        // The crop runs on the shared m_gImageProcess, and IPGetCropRegion then asks that same
        // object for a region by index. Callers should therefore crop first and fetch the regions
        // before anyone starts another crop.
        return int(m_gImageProcess.AutoCropImage(rows, width, height, bitCount, kind, count, landscape));
    }
    int IPGetCropRegion(int index, int& left, int& top, int& right, int& bottom, int& direction,
                        float& angle) override {
        return int(m_gImageProcess.GetCropRegion(index, left, top, right, bottom, direction, angle));
    }
    // The judge reads a pixel block: the rows are gathered into one first.
    int IPJudgeTextDirect(unsigned char** rows, int width, int height, int bitCount, int type,
                          int& direction) override {
        CRawImage block;
        // If the rows cannot be gathered, the answer is 0 and direction keeps the value the caller
        // gave it. The block is a local, so its pixels last only for the judgement below.
        if (!ImageFromRows(rows, width, height, bitCount, block)) return 0;
        return m_gImageProcess.JudgeTextDirect(block.m_pBits, width, height, bitCount, type, direction);
    }
};

// Forwards each search to m_gImageProcess, the object ObjectAutoCrop also uses, so the adapter
// itself has no state.
class ObjectCardLocators : public libRURuzuKernal::ICardLocatorService {
public:
    int IPPTFindFourCorners(std::vector<CRawImage>& cards, CRawImage* image, int kind, int width,
                            int height) override {
        return m_gImageProcess.CloudPTFindCorners(cards, image, kind, width, height);
    }
    int IPPTFindFourCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image, int kind,
                              int width, int height) override {
        return m_gImageProcess.CloudPTFindCornersDL(directory, cards, image, kind, width, height);
    }
    int IPPTFindFourCornersObjDet(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                  int kind, int width, int height) override {
        return m_gImageProcess.CloudPTFindCornersObjDetect(directory, cards, image, kind, width, height);
    }
    int IPPTFindEightCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image, int kind,
                               int width, int height, int mainType, int subType, int gpu,
                               const wchar_t* model) override {
        return m_gImageProcess.CloudPTFindEightCornersDL(directory, cards, image, kind, width, height, mainType,
                                                         subType, gpu, model);
    }
    int IPPTFindFourPointCornersDL(const wchar_t* directory, std::vector<CRawImage>& cards, CRawImage* image,
                                   int kind, int width, int height, int mainType, int subType, int gpu,
                                   const wchar_t* model) override {
        // The names on the two sides do not line up: this four-point search goes to
        // CloudPTFindFourCornersDL, while IPPTFindFourCornersDL goes to CloudPTFindCornersDL.
        // Check the target when adding or renaming a search.
        return m_gImageProcess.CloudPTFindFourCornersDL(directory, cards, image, kind, width, height, mainType,
                                                        subType, gpu, model);
    }
};

}  // namespace

// The local static is built on the first call, and the language guarantees a single construction
// even if threads arrive together. That guarantee covers construction only, not the calls made on
// the object afterwards.
corners::OrientationPort& OrientationService() {
    static OrientationJudge judge;
    return judge;
}

// All callers get the same reader and thus the same CIPRecog, so one caller's RecogKernerInit also
// applies to what others read next.
corners::RecogPort& RecogService() {
    static CharacterReader reader;
    return reader;
}

border::BorderJudge& BorderJudgeService() {
    static BorderDirection direction;
    return direction;
}

cardkinds::TextLinePort& TextLineService() {
    static CardKindTextLines textLines;
    return textLines;
}

cardkinds::CardTurnPort& CardTurnService() {
    static CardTurns turns;
    return turns;
}

// The shared adapter has no fields; each search builds its own CImageProcess, so one search leaves
// no settings behind for the next.
cardkinds::VideoCornerPort& VideoCornerService() {
    static VideoFrameCorners videoCorners;
    return videoCorners;
}

libRURuzuKernal::IAutoCropService& AutoCropService() {
    static ObjectAutoCrop autoCrop;
    return autoCrop;
}

libRURuzuKernal::ICardLocatorService& CardLocatorService() {
    static ObjectCardLocators locators;
    return locators;
}

}  // namespace ipapi
