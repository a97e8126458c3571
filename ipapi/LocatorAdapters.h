// Adapters of the outside card locators, each library opened at run time by name:
//   CObjectDetect      the card locator "libcardlocator.so": a template per card kind under
//                      "<data directory>ObjectDetect/model", corners of the card found
//   CEightCornersCrop  the eight-corner model of "libdeepkernel.so" (entry points "..._ep")
//   CFourCornersCrop   the four-corner model of the same library (entry points "..._fu")
//   CSIDDLCrop         the slot of a deep-learning cropper that has no loading step: never ready
// Each implements the locator interface the card-kind roads call (cardkinds/LocatorPorts.h).
//
// A library is opened on first use (every symbol bound at once), all its entry points are bound
// or it is closed again, and the handle is kept; what was prepared (template kinds, model pairs)
// is remembered so that later calls reuse it.  The libraries are looked up by their bare file
// names unless a path was set (process-wide, for installs and tests that keep them elsewhere).
//
// Paths handed to the libraries are the data directory in UTF-8 followed by the folder name; a
// path longer than 259 bytes is refused rather than shortened.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cardkinds/LocatorPorts.h"
#include "foundation/image/RawImage.h"
#include "foundation/module/SharedLibrary.h"

class CObjectDetect : public cardkinds::ObjectLocator {
public:
    static constexpr const char* kLibraryName = "libcardlocator.so";

    CObjectDetect() = default;
    ~CObjectDetect() override = default;
    CObjectDetect(const CObjectDetect&) = delete;
    CObjectDetect& operator=(const CObjectDetect&) = delete;

    // 0 prepared (now or before); -1 library not opened; -2 an entry point missing (the library
    // is closed again); -3 the last template load failed (negative answer) or the template path
    // is too long.  Kinds 5 and 28 are prepared together, as are 6 and 30.
    int InitObjectDetect(const wchar_t* directory, int kind);
    // The library's answer with the card's corners in out (eight ints, also kept in
    // m_nLastCorners); -3 when the kind is not prepared or there is nothing to locate.
    int LocateProcess(CRawImage& image, int kind, int* out) override;
    // Closes the library and forgets its entry points, the prepared kinds and the corners; 0.
    int UnloadObjDetect();

    // The file the loader opens (empty: the bare name).  Process-wide.
    static void SetLibraryPath(const std::string& path);

    static bool bIsInit;  // only UnloadObjDetect writes it

    std::vector<int> m_vecLoadedKind;
    int m_nLastCorners[8] = {};
    CSharedLibrary m_hLibrary;

private:
    using LoadTemplateFn = int (*)(const char* folder, int kind);
    using LocateObjectFn = int (*)(unsigned char* pixels, int width, int height, int bitCount, int rowBytes,
                                   int kind, int* corners);
    bool Prepared(int kind) const;
    // Loads the kind's template and records the kind when the answer passes; the answer.
    int LoadKind(const std::string& folder, int kind, bool zeroPasses);

    LoadTemplateFn m_pfnLoadTemplate = nullptr;
    LocateObjectFn m_pfnLocateObject = nullptr;
};

// What the two corner-model adapters share: the library, its three entry points (named by the
// adapter's suffix) and the model pairs (main type, sub type) prepared in it.
class CCornerModelAdapter {
public:
    static constexpr const char* kLibraryName = "libdeepkernel.so";

    CCornerModelAdapter(const CCornerModelAdapter&) = delete;
    CCornerModelAdapter& operator=(const CCornerModelAdapter&) = delete;

    // True when this adapter's entry points are bound (now or before); the text is not used.
    bool LoadDll(const char* = nullptr);
    // Releases every prepared model, closes the library and clears the class's loaded flag; 0.
    int Free();
    // a x f + b truncated (f by the size of a), as the recognition kernel's model keys.
    static int CreatKey(int a, int b);

    // The file the loader opens for both adapters (empty: the bare name).  Process-wide.
    static void SetLibraryPath(const std::string& path);

    std::vector<std::pair<int, int>> m_vecModelKey;
    CSharedLibrary m_hLibrary;

protected:
    // suffix: "ep" or "fu"; loaded: the adapter class's flag.
    CCornerModelAdapter(const char* suffix, bool& loaded) : m_suffix(suffix), m_loaded(loaded) {}
    ~CCornerModelAdapter();

    // 0 prepared (now or before); 1 library or entry points missing, or the model path too long;
    // otherwise the library's non-zero init answer.
    int InitLocate(int mainType, int subType, const wchar_t* directory);
    // 0 after running the model (out filled by the library); 1 image not 24-bit or without
    // pixels; 2 model pair not prepared.
    int ProcessLocate(const CRawImage& image, int mainType, int subType, int* out);

private:
    using InitFn = int (*)(int mainType, int subType, const char* folder);
    using RecognizeFn = int (*)(int mainType, int subType, unsigned char* pixels, int width, int height,
                                int rowBytes, int* out);
    using UninitFn = void (*)(int mainType, int subType);
    bool Recorded(int mainType, int subType) const;
    void Unbind();

    std::string m_suffix;
    bool& m_loaded;
    InitFn m_pfnInit = nullptr;
    RecognizeFn m_pfnRecognize = nullptr;
    UninitFn m_pfnUninit = nullptr;
};

class CEightCornersCrop : public cardkinds::EightCornerLocator, public CCornerModelAdapter {
public:
    CEightCornersCrop() : CCornerModelAdapter("ep", bIsDllLoaded) {}
    ~CEightCornersCrop() override = default;

    // The text, bool and trailing int are not used.
    int InitEightCornersLocate(int mainType, int subType, const wchar_t* directory, const wchar_t*, bool, int) {
        return InitLocate(mainType, subType, directory);
    }
    int ProcessEightCornersLocate(CRawImage& image, int mainType, int subType, int* out) override {
        return ProcessLocate(image, mainType, subType, out);
    }

    static bool bIsDllLoaded;
};

class CFourCornersCrop : public cardkinds::FourCornerLocator, public CCornerModelAdapter {
public:
    CFourCornersCrop() : CCornerModelAdapter("fu", bIsDllLoaded) {}
    ~CFourCornersCrop() override = default;

    int InitFourCornersLocate(int mainType, int subType, const wchar_t* directory, const wchar_t*, bool, int) {
        return InitLocate(mainType, subType, directory);
    }
    int ProcessFourCornersLocate(CRawImage& image, int mainType, int subType, int* out) override {
        return ProcessLocate(image, mainType, subType, out);
    }

    static bool bIsDllLoaded;
};

// A deep-learning cropper without a loading step: it never becomes ready.
class CSIDDLCrop : public cardkinds::DLCropLocator {
public:
    CSIDDLCrop() = default;
    ~CSIDDLCrop() override { UnloadDL(); }

    // The ready flag (always 0).
    int InitDL(const wchar_t*) { return bIsInit ? 1 : 0; }
    // -3 while not ready.
    int AutoCrop(unsigned char** rows, int width, int height, int bitCount, int* out) override;
    // Clears the flag, the slots and the corners; 0.
    int UnloadDL();

    static bool bIsInit;

    int m_nLastCorners[8] = {};
    void* m_pfnCrop = nullptr;
    void* m_pfnRelease = nullptr;
};

// For tests: the library paths back to the bare names and the class-wide flags as at load.
void ResetLocatorAdapters();
