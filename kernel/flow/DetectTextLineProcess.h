// Whole-image text-line detection through the outside detector library "libtextdetect.so".
//
//   CLocateLineByDBnet       the adapter: opens the library from a directory on first use, binds
//                            its three entry points, initialises each model (nID, nIndex) once
//                            and turns the detector's quadrilaterals into points or rectangles.
//   CDetectTextLineProcess   runs the template's first usable detector entry over the document
//                            image; the front end hands the quadrilaterals to the flow, where
//                            line-locating method 5 picks those lying in each region.
//
// Library entry points (C linkage):
//   InitDBnet (nID, nIndex, model directory in UTF-8) -> byte, lowest bit set on failure
//   DBDetect  (nID, nIndex, pixels, width, height, bits per pixel, result&) -> int, 0 success;
//             the result holds one entry per text line, four points (top-left, top-right,
//             bottom-right, bottom-left), each point two floats (x, y)
//   FreeDBnet (nID, nIndex)
//
// Answers: InitOneModel 0 ready, 1 not (library, entry point or model missing); GetTextLine 0
// detected, 1 model not initialised, 2 the detector failed.  A missing library only means no
// quadrilaterals: the other locating methods run as usual.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "foundation/module/SharedLibrary.h"
#include "foundation/text/StdStr.h"
#include "kernel/flow/Base.h"
#include "kernel/preprocess/RawImagePlus.h"
#include "kernel/template/DetectTextLine.h"

// The detector's result: text lines of four points of two floats.
using DBnetResult = std::vector<std::vector<std::vector<float>>>;

class CLocateLineByDBnet {
public:
    static constexpr const char* kLibraryName = "libtextdetect.so";

    CLocateLineByDBnet() = default;
    ~CLocateLineByDBnet();
    CLocateLineByDBnet(const CLocateLineByDBnet&) = delete;
    CLocateLineByDBnet& operator=(const CLocateLineByDBnet&) = delete;

    // Opens "<directory>/libtextdetect.so" and binds its entry points; true when bound (now or
    // before: a bound adapter does not look at the directory again).
    bool LoadDll(const CStdStr<wchar_t>& directory);
    int InitOneModel(int nID, int nIndex, const CStdStr<wchar_t>& directory);
    // Appends one list of four points per detected text line (coordinates truncated).
    int GetTextLine(const CRawImage& image, int nID, int nIndex, std::vector<std::vector<tagPOINT>>& out);
    // The same detection, each text line as its bounding rectangle inside the image.
    int GetTextLine(const CRawImage& image, int nID, int nIndex, std::vector<tagRECT>& out);
    bool CheckModelState(int nID, int nIndex) const;
    // 0 after releasing a loaded model (which is then forgotten), 1 when it is not loaded.
    int FreeOneModel(int nID, int nIndex);
    // Releases every model and closes the library; 0.
    int FreeAllModel();

    static bool bIsDllLoaded;  // some adapter has the library bound

private:
    struct ModelRecord {
        int nID;
        int nIndex;
        bool loaded;
    };
    using InitModel = unsigned char (*)(int, int, const char*);
    using DetectEntry = int (*)(int, int, unsigned char*, int, int, int, DBnetResult&);
    using FreeModel = void (*)(int, int);

    bool Bound() const { return InitDBnet && DBDetect && FreeDBnet && m_hLib.IsOpen(); }
    // Packs the image and runs the detector: 0, 1 or 2 as GetTextLine; pw is the passed width.
    int RunDetector(const CRawImage& image, int nID, int nIndex, DBnetResult& result, int& pw);

    CStdStr<wchar_t> m_strDir;
    std::vector<ModelRecord> m_vecModel;
    InitModel InitDBnet = nullptr;
    DetectEntry DBDetect = nullptr;
    FreeModel FreeDBnet = nullptr;
    CSharedLibrary m_hLib;
};

namespace libRURuzuKernal {

class CDetectTextLineProcess : public CBase {
public:
    // The quadrilaterals of the first detector entry (nDetectType 1, with a model) that could
    // run: -1 no entries, -2 no images, else 0 detected (or nothing could run), 1 model or
    // library not available, 2 detection failed.  out stays empty unless a detection succeeded.
    // The image is the work image of the first set entry lit by neither infrared (2) nor
    // ultraviolet (4).
    int Process(const std::vector<CDetectTextLine>& entries, const std::vector<CRawImagePlus>& images,
                const CStdStr<wchar_t>& directory, std::vector<std::vector<tagPOINT>>& out);
    // The same, each text line as its bounding rectangle.
    int Process(const std::vector<CDetectTextLine>& entries, const std::vector<CRawImagePlus>& images,
                const CStdStr<wchar_t>& directory, std::vector<tagRECT>& out);

    CLocateLineByDBnet m_locateLineByDBnet;

private:
    template <class Out>
    int Run(const std::vector<CDetectTextLine>& entries, const std::vector<CRawImagePlus>& images,
            const CStdStr<wchar_t>& directory, Out& out);
};

}  // namespace libRURuzuKernal
