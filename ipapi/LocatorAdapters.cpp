// The outside locator adapters (see LocatorAdapters.h).
#include "ipapi/LocatorAdapters.h"

#include <algorithm>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/engines/DLRecogKernel.h"

// Binds locator functions out of shared libraries opened at run time and remembers, per adapter
// object, which kinds or model pairs were prepared. Preparation comes before locating: the init
// calls open the library, bind its entry points and load a template or model, and the locate calls
// refuse what was not recorded. Library paths and loaded flags are process-wide, while handles,
// function pointers and records belong to one object. Unloading drops these three together, so a
// later init starts from the beginning.
bool CObjectDetect::bIsInit = false;
bool CEightCornersCrop::bIsDllLoaded = false;
bool CFourCornersCrop::bIsDllLoaded = false;
bool CSIDDLCrop::bIsInit = false;

namespace {

// The longest path the libraries are given, in bytes without the terminator.
constexpr size_t kMaxPathBytes = 259;

// A function-local static is built on first use, so it is ready even when a path is set during
// static initialization. A new path matters only to later opens; a handle already open is kept.
std::string& CardLocatorPath() {
    static std::string path = CObjectDetect::kLibraryName;
    return path;
}

std::string& CornerModelPath() {
    static std::string path = CCornerModelAdapter::kLibraryName;
    return path;
}

// The data directory in UTF-8 followed by folder; false when the whole exceeds the limit.
bool FolderPath(const wchar_t* directory, const char* folder, std::string& path) {
    // Nothing is put between the two parts, so the directory must end with its own separator:
    // "/opt/e/" gives "/opt/e/ObjectDetect/model", but "/opt/e" gives "/opt/eObjectDetect/model".
    path = CCommanfuncRURuzu::ws2s(directory != nullptr ? directory : L"") + folder;
    return path.size() <= kMaxPathBytes;
}

}  // namespace

// ---- card locator ----

void CObjectDetect::SetLibraryPath(const std::string& path) { CardLocatorPath() = path.empty() ? kLibraryName : path; }

bool CObjectDetect::Prepared(int kind) const {
    return std::find(m_vecLoadedKind.begin(), m_vecLoadedKind.end(), kind) != m_vecLoadedKind.end();
}

// zeroPasses decides whether an answer of 0 counts as loaded; a positive answer counts either way.
// The Prepared test keeps a kind from being listed twice when its partner's request loads it
// again.
int CObjectDetect::LoadKind(const std::string& folder, int kind, bool zeroPasses) {
    const int answer = m_pfnLoadTemplate(folder.c_str(), kind);
    // A template that failed to load leaves the kind unprepared.
    if ((answer > 0 || (zeroPasses && answer == 0)) && !Prepared(kind)) m_vecLoadedKind.push_back(kind);
    return answer;
}

int CObjectDetect::InitObjectDetect(const wchar_t* directory, int kind) {
    if (Prepared(kind)) return 0;
    // The library stays open with the templates it holds; it is opened once.
    if (!m_hLibrary.IsOpen() && !m_hLibrary.Open(CardLocatorPath(), true)) return -1;
    if (!m_hLibrary.Bind("LoadTemplate", m_pfnLoadTemplate) || !m_hLibrary.Bind("LocateObject", m_pfnLocateObject)) {
        m_hLibrary.Close();
        m_pfnLoadTemplate = nullptr;
        m_pfnLocateObject = nullptr;
        return -2;
    }
    std::string folder;
    if (!FolderPath(directory, "ObjectDetect/model", folder)) return -3;
    int last = 0;
    // Asking for either kind of a pair loads both, and the result follows the second load alone.
    if (kind == 5 || kind == 28) {
        LoadKind(folder, 5, false);
        last = LoadKind(folder, 28, false);
    } else if (kind == 6 || kind == 30) {
        LoadKind(folder, 6, false);
        last = LoadKind(folder, 30, false);
    } else {
        last = LoadKind(folder, kind, true);
    }
    return last < 0 ? -3 : 0;
}

int CObjectDetect::LocateProcess(CRawImage& image, int kind, int* out) {
    if (!Prepared(kind) || m_pfnLocateObject == nullptr || out == nullptr || image.IsEmpty()) return -3;
    const int answer = m_pfnLocateObject(image.m_pBits, image.m_nWidth, image.m_nHeight, image.m_nBitCount,
                                         image.m_nRowBytes, kind, out);
    // The copy runs whatever the library answered, so out must have room for eight ints even for a
    // failed search.
    std::copy(out, out + 8, m_nLastCorners);
    return answer;
}

int CObjectDetect::UnloadObjDetect() {
    m_hLibrary.Close();
    m_pfnLoadTemplate = nullptr;
    m_pfnLocateObject = nullptr;
    // The templates went with the library.
    m_vecLoadedKind.clear();
    std::fill(std::begin(m_nLastCorners), std::end(m_nLastCorners), 0);
    bIsInit = false;
    return 0;
}

// ---- corner models ----

void CCornerModelAdapter::SetLibraryPath(const std::string& path) {
    CornerModelPath() = path.empty() ? kLibraryName : path;
}

CCornerModelAdapter::~CCornerModelAdapter() { Free(); }

int CCornerModelAdapter::CreatKey(int a, int b) { return libRURuzuKernal::CDLRecogKernel::CreatKey(a, b); }

bool CCornerModelAdapter::LoadDll(const char*) {
    // The class's flag says some adapter of the class is bound; this one also needs its own
    // entry points.  A handle still open (the flag cleared by another adapter) is bound again
    // as it is, so the models it holds stay loaded.
    if (m_loaded && m_hLibrary.IsOpen() && m_pfnInit != nullptr) return true;
    if (!m_hLibrary.IsOpen() && !m_hLibrary.Open(CornerModelPath(), true)) return false;
    // The suffix picks the model's functions, so "ep" binds "deep_init_ep", "deep_recognize_ep"
    // and "deep_uninit_ep". The chain stops at the first missing name, and Unbind then clears
    // those already bound.
    if (m_hLibrary.Bind(("deep_init_" + m_suffix).c_str(), m_pfnInit) &&
        m_hLibrary.Bind(("deep_recognize_" + m_suffix).c_str(), m_pfnRecognize) &&
        m_hLibrary.Bind(("deep_uninit_" + m_suffix).c_str(), m_pfnUninit)) {
        m_loaded = true;
        return true;
    }
    Unbind();
    return false;
}

// The flag cleared here is shared by the class, so other adapters of that class bind again on
// their next LoadDll.
void CCornerModelAdapter::Unbind() {
    m_hLibrary.Close();
    m_pfnInit = nullptr;
    m_pfnRecognize = nullptr;
    m_pfnUninit = nullptr;
    m_loaded = false;
}

bool CCornerModelAdapter::Recorded(int mainType, int subType) const {
    return std::find(m_vecModelKey.begin(), m_vecModelKey.end(), std::make_pair(mainType, subType)) !=
           m_vecModelKey.end();
}

// Only an init answer of exactly 0 records the pair; a failed pair is tried again on the next
// call.
int CCornerModelAdapter::InitLocate(int mainType, int subType, const wchar_t* directory) {
    if (!LoadDll()) return 1;
    if (Recorded(mainType, subType)) return 0;
    std::string folder;
    if (!FolderPath(directory, "DLKernel/", folder)) return 1;
    const int answer = m_pfnInit(mainType, subType, folder.c_str());
    if (answer != 0) return answer;
    m_vecModelKey.emplace_back(mainType, subType);
    return 0;
}

// The image is checked first, so an 8-bit image gives 1 even when the pair is not prepared.
int CCornerModelAdapter::ProcessLocate(const CRawImage& image, int mainType, int subType, int* out) {
    if (image.m_nBitCount != 24 || image.IsEmpty()) return 1;
    if (!Recorded(mainType, subType) || m_pfnRecognize == nullptr || out == nullptr) return 2;
    m_pfnRecognize(mainType, subType, image.m_pBits, image.m_nWidth, image.m_nHeight, image.m_nRowBytes, out);
    return 0;
}

// Models are released before Unbind because the release function lives in the library being
// closed. A second call, such as the destructor's after an explicit Free, finds no pointer and no
// pairs.
int CCornerModelAdapter::Free() {
    if (m_pfnUninit != nullptr) {
        for (const auto& key : m_vecModelKey) m_pfnUninit(key.first, key.second);
    }
    m_vecModelKey.clear();
    Unbind();
    return 0;
}

// ---- deep-learning cropper slot ----

int CSIDDLCrop::AutoCrop(unsigned char**, int, int, int, int*) { return -3; }

int CSIDDLCrop::UnloadDL() {
    bIsInit = false;
    m_pfnCrop = nullptr;
    m_pfnRelease = nullptr;
    std::fill(std::begin(m_nLastCorners), std::end(m_nLastCorners), 0);
    return 0;
}

// Live adapter objects keep their handles and records; only the process-wide state is reset.
void ResetLocatorAdapters() {
    CObjectDetect::SetLibraryPath("");
    CCornerModelAdapter::SetLibraryPath("");
    CObjectDetect::bIsInit = false;
    CEightCornersCrop::bIsDllLoaded = false;
    CFourCornersCrop::bIsDllLoaded = false;
    CSIDDLCrop::bIsInit = false;
}
