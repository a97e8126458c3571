// CMoirePredictor: was the document photographed from a screen?  The decision belongs to the
// outside screen-check library "libscreencheck.so" (opened by bare name on first use, every entry
// point bound at once) with its model "IDCDF/moire_model.bin" of the data directory; this adapter
// loads both once, hands the library the image as grey rows padded to a multiple of 4 pixels and
// passes its answer on unchanged.
//
// Entry points (C linkage): "IniSVMModel" (UTF-8 model path; the lowest bit of its int result
// tells that the model loaded), "MoireSVMPredict" (grey rows one after another, padded width,
// height; the answer), "free_model".
//
// Predict answers -2 when the library or one of its entry points is missing, -3 when the model
// does not load (both tried again by the next call), -1 for an image without pixels (the library
// is not called), else the library's answer.  Once loaded, library and model stay until the
// object is destroyed; the destructor frees the model and closes the library.
#pragma once

#include <string>

#include "foundation/image/RawImage.h"
#include "foundation/module/SharedLibrary.h"
#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

class CMoirePredictor {
public:
    static constexpr const char* kLibraryName = "libscreencheck.so";
    static constexpr const wchar_t* kModelFile = L"IDCDF/moire_model.bin";
    // The UTF-8 model path is cut to fit this many bytes with its terminator.
    static constexpr int kModelPathBytes = 1024;

    using IniSVMModelFn = int (*)(const char*);
    using MoireSVMPredictFn = int (*)(unsigned char*, int, int);
    using FreeModelFn = void (*)();

    // The library is looked up by libraryPath (by the loader's search for a bare name).
    explicit CMoirePredictor(std::string libraryPath = kLibraryName);
    ~CMoirePredictor();
    CMoirePredictor(const CMoirePredictor&) = delete;
    CMoirePredictor& operator=(const CMoirePredictor&) = delete;

    // 1 when the library is (now) open with its three entry points bound, else 0.
    int InitDLL(const CStdStr<wchar_t>& unused);
    // Whether IniSVMModel reported the model as loaded.
    bool LoadModel(const CStdStr<wchar_t>& path);
    int Predict(const CRawImage& image, const CStdStr<wchar_t>& dataDirectory);

    // Where the next load looks for the library (takes effect while it is not loaded).
    void SetLibraryPath(std::string libraryPath) { m_strLibrary = std::move(libraryPath); }

    bool m_bModelLoaded = false;
    bool m_bLibraryLoaded = false;
    CSharedLibrary m_hLibrary;
    IniSVMModelFn m_pfnIniSVMModel = nullptr;
    MoireSVMPredictFn m_pfnMoireSVMPredict = nullptr;
    FreeModelFn m_pfnFreeModel = nullptr;

private:
    std::string m_strLibrary;
};

}  // namespace libRURuzuKernal
