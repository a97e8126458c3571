/*
 * Drives an outside image-classifier library to name the card shown in a work image. Init reads
 * the SVM entries from the XML, loads the library, initialises it and asks it about the entries,
 * so that Process can later pair an entry with an image of its light type. Process settles the SVM
 * identifier, ProcessOnce runs the prediction, and the answer is fetched by a separate call on the
 * library. Load state, entry points and the classifier hold change together: loading begins by
 * releasing, and releasing gives back the hold before the library closes.
 */
#include "kernel/engines/ClassifierVarisort.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "foundation/log/StaticTime.h"
#include "kernel/engines/ClassifierXml.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

using namespace classifierxml;

namespace {

// Feature mode of the library by initialisation type: 1, 2, 7, 8 give 0; 5, 6 give 1; 3, 4
// give 2; -1 for any other type.
int FeatureMode(int initType) {
    // The type is checked here before anything is loaded: Init turns -1 into its own answer -3.
    switch (initType) {
        case 1: case 2: case 7: case 8: return 0;
        case 5: case 6: return 1;
        case 3: case 4: return 2;
        default: return -1;
    }
}

// The zone classifier's SVM identifier: that of the first image-classifier feature of the
// first candidate; -1 when there is none.
int FeatureSVMID(const std::vector<CIDClassTemplate*>& candidates) {
    // Only the front candidate is looked at, so the order of the candidate list decides which SVM
    // is used.
    if (candidates.empty()) return -1;
    for (const auto& feature : candidates.front()->m_vecFeature) {
        const auto* ml = dynamic_cast<const CMLInfoFeature*>(feature.get());
        if (ml && ml->m_nType == 3) return ml->m_nClassfierID;
    }
    return -1;
}

// The slot is built on first use and handed out by reference, so SetLibraryPath writes straight
// into the string that LibraryPath returns.
std::string& LibraryPathSlot() {
    static std::string path = CVarisortLinux::kLibraryName;
    return path;
}

}  // namespace

// ---- CVarisort ---------------------------------------------------------------------------------

CVarisort::CVarisort() { m_nImageRoate = 0; }

// Bodies of pure virtual methods: a derived class must still override both, and these run only
// through a qualified call.
int CVarisort::ml_LoadLibrary(const std::wstring&) { return -2; }
int CVarisort::ml_FreeClassifier() { return -2; }

// Needed after every close, because the pointers lead into the unloaded library and the wrappers
// take a non-null pointer as callable.
void CVarisort::ForgetEntryPoints() {
    m_pfnGetVarsortInfo = nullptr;
    m_pfnInitVarisort = nullptr;
    m_pfnFreeVarisort = nullptr;
    m_pfnGetOutputID = nullptr;
    m_pfnPredictImageMemory = nullptr;
    m_pfnPredictImageFile = nullptr;
    m_pfnGetConf = nullptr;
}

// Fills in only what the XML holds; the image type, size type and cards stay at their defaults
// until AskLibrary succeeds for the entry.
int CVarisort::ReadXml(CMarkup& xml) {
    m_vecSVMClassfier.clear();
    if (!xmlread::Find(xml, mark_vecSVMClassfier)) return -1;
    xmlread::Inside(xml, [&] {
        while (xmlread::Find(xml, mark_SVMClassfier)) {
            SVMClassfier entry;
            entry.nSVMID = xmlread::Int(xml, attrN_SVMID);
            entry.strDataPath = xmlread::Text(xml, attrN_dataPath);
            entry.strConfigPath = xmlread::Text(xml, attrN_configPath);
            entry.strName = xmlread::Text(xml, attrN_name);
            m_vecSVMClassfier.push_back(std::move(entry));
        }
    });
    return 0;
}

// The description and the type are checked before loading, so a bad one leaves the load state as
// it was. The entry point is called without a null test because a load answer of 0 means that all
// of them are bound.
int CVarisort::Init(const std::wstring& dataDir, CMarkup& xml, int initType) {
    if (ReadXml(xml) != 0) return -1;
    const int mode = FeatureMode(initType);
    if (mode < 0) return -3;
    if (const int loaded = ml_LoadLibrary(dataDir)) return loaded;
    if (const int initialised = m_pfnInitVarisort(dataDir.c_str(), mode)) return initialised;
    // Set before the entries are asked about, so that a later answer of 1 still leaves a hold that
    // ml_FreeClassifier gives back.
    m_bHoldsClassifier = true;
    for (SVMClassfier& entry : m_vecSVMClassfier) {
        // A pair is recorded only after the library accepted it. A skipped repeat keeps image type
        // -1, so in ProcessOnce it does not match an image of light type 1 or 2, but does match
        // one of type 0.
        if (m_mapAsked[entry.strConfigPath].count(entry.nSVMID) != 0) continue;
        if (AskLibrary(dataDir, entry) != 0) return 1;
        m_mapAsked[entry.strConfigPath][entry.nSVMID] = true;
    }
    return 0;
}

// Asks twice: the first call passes no buffer and must answer 2 with the number of ints needed,
// the second fills a buffer of that size and must answer 0. The paths are joined without a
// separator, so one of them has to bring it.
int CVarisort::AskLibrary(const std::wstring& dataDir, SVMClassfier& entry) {
    const std::wstring path = dataDir + entry.strConfigPath;
    int count = 0;
    int imageType = -1;
    int sizeType = -1;
    if (m_pfnGetVarsortInfo(path.c_str(), entry.nSVMID, nullptr, &count, &imageType, &sizeType) != 2) return 1;
    if (count < 0) return 1;
    std::vector<int> pairs(static_cast<size_t>(count));
    int filled = count;
    if (m_pfnGetVarsortInfo(path.c_str(), entry.nSVMID, pairs.data(), &filled, &imageType, &sizeType) != 0) return 1;
    // Only what the buffer holds is read, whatever count the library wrote back.
    const int usable = std::min(filled, count);
    // Counts are in ints, two to a card: with 5 usable ints, j = 0 and 1 pass and j = 2 stops at 5
    // < 5, giving two cards. A negative count written back gives none.
    for (int j = 0; 2 * j + 1 < usable; ++j) entry.vecCardID.push_back(CardID{pairs[2 * j], pairs[2 * j + 1]});
    entry.nImageType = imageType;
    entry.nSizeType = sizeType;
    return 0;
}

int CVarisort::Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                       CClassifierHost* host, std::vector<CID>&, CardID& answer) {
    // Cleared before any return, so an upside-down mark from the previous image cannot carry over.
    m_nImageRoate = 0;
    const int svmID = m_bMRZ ? FeatureSVMID(candidates) : m_nSVMID;
    if (svmID == -1) return 0;
    // Reset only once an identifier is known: with -1 the caller's answer stays untouched, while a
    // failed prediction leaves a default CardID.
    answer = CardID{};
    return ProcessOnce(images, host, svmID, answer);
}

int CVarisort::PredictImage(const CRawImage& work, int svmID) {
    if (m_nLoadState != 0) return m_nLoadState;
    // A 1-bit image goes to the library as 8-bit grey.
    CRawImage grey;
    // The converted copy lives outside the branch because this pointer is used until the end of
    // the method; the caller's image stays as it is.
    const CRawImage* image = &work;
    if (work.m_nBitCount == 1) {
        grey = work;
        grey.BinToGray(nullptr);
        image = &grey;
    }
    // For a 24-bit image 30 pixels wide, the width becomes 32 and a row 32 x 24 / 8 = 96 bytes. If
    // the stored row has 92 bytes, 92 are copied and 4 zeroed; the library is told the width is
    // 32.
    const int width = (image->m_nWidth + 3) / 4 * 4;
    const int height = image->m_nHeight;
    const size_t rowLength = static_cast<size_t>(width) * image->m_nBitCount / 8;
    const size_t copied = std::min(rowLength, static_cast<size_t>(image->m_nRowBytes));
    if (!m_pfnPredictImageMemory) return 0;
    // Rows whose stored length is already the library's are handed over as they lie (the block
    // holds them one after another); others are copied, zeroed past the image's own bytes.
    bool asTheyLie = rowLength == static_cast<size_t>(image->m_nRowBytes) && image->m_pBits;
    for (int y = 0; asTheyLie && y < height; ++y) asTheyLie = image->m_ppRows[y] == image->m_pBits + y * rowLength;
    if (asTheyLie) return m_pfnPredictImageMemory(image->m_pBits, width, height, image->m_nBitCount, svmID);
    std::unique_ptr<unsigned char[]> rows(new unsigned char[rowLength * static_cast<size_t>(height)]);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rows.get() + static_cast<size_t>(y) * rowLength;
        std::copy(image->m_ppRows[y], image->m_ppRows[y] + copied, row);
        std::fill(row + copied, row + rowLength, 0);
    }
    return m_pfnPredictImageMemory(rows.get(), width, height, image->m_nBitCount, svmID);
}

// Entries with the wanted identifier are predicted in turn and each prediction overwrites the
// result, so the last one made decides. Only a positive result counts as success; a load state
// below 0 or an unbound entry point (0) ends in 1.
int CVarisort::ProcessOnce(const ClassifierImageSet& images, CClassifierHost*, int svmID, CardID& answer) {
    CStaticTime timer(std::string("CVarisort::Process"));
    if (svmID == -1) return 0;
    if (m_vecSVMClassfier.empty()) return 1;

    int result = -1;
    for (const SVMClassfier& entry : m_vecSVMClassfier) {
        if (entry.nSVMID != svmID) continue;
        // The first image that fits wins, and light type 0 fits any entry. For an entry of type 2,
        // images of types 1, 2, 0 give the second, while types 0, 2 give the first.
        const auto image = std::find_if(images.begin(), images.end(), [&](const ClassifierImage& i) {
            return i.m_nLightType == 0 || i.m_nLightType == entry.nImageType;
        });
        // An entry without a work image holding pixels has nothing to predict from.
        if (image == images.end() || !image->m_pWorkImage || image->m_pWorkImage->IsEmpty()) continue;
        result = PredictImage(*image->m_pWorkImage, svmID);
    }
    if (result <= 0) return 1;

    int mainID = -1;
    int subID = -1;
    // The output call takes no identifier, so it has to come after the prediction it belongs to.
    // Both identifiers stay -1 if it is not bound.
    if (m_nLoadState == 0 && m_pfnGetOutputID) {
        m_pfnGetOutputID(&mainID, &subID);
        if (m_nLoadState == 0 && m_pfnGetConf) m_pfnGetConf();
    }
    { CStaticTime received(subID); }
    // With main identifier 2, sub identifier 0x10005 masks to 0x10000, so it becomes 5 and the
    // rotation 2. 0x30005 masks to 0x30000 and is left whole.
    if (mainID != 13 && subID >= 0 && (subID & 0x30000) == 0x10000) {
        subID &= 0xFFFF;
        m_nImageRoate = 2;
    }
    answer = CardID{mainID, subID};
    return 0;
}

void CVarisort::Free() { ml_FreeClassifier(); }

// The loader's return value can be dropped because m_nLoadState carries the verdict. The hold is
// recorded only for an answer of 0, so a failed initialisation is never paired with a
// FreeVarisort.
int CVarisort::ml_InitClassifier(const std::wstring& dataDir, int featureMode) {
    ml_LoadLibrary(dataDir);
    if (m_nLoadState != 0) return m_nLoadState;
    if (!m_pfnInitVarisort) return 0;
    const int initialised = m_pfnInitVarisort(dataDir.c_str(), featureMode);
    m_bHoldsClassifier = initialised == 0;
    return initialised;
}

int CVarisort::ml_PredictImageMemory(unsigned char* rows, int width, int height, int bitCount, int svmID) {
    if (m_nLoadState != 0) return m_nLoadState;
    return m_pfnPredictImageMemory ? m_pfnPredictImageMemory(rows, width, height, bitCount, svmID) : 0;
}

int CVarisort::ml_GetOutputID(int& mainID, int& subID) {
    if (m_nLoadState != 0) return m_nLoadState;
    return m_pfnGetOutputID ? m_pfnGetOutputID(&mainID, &subID) : 0;
}

int CVarisort::ml_GetConf() {
    if (m_nLoadState != 0) return m_nLoadState;
    return m_pfnGetConf ? m_pfnGetConf() : 0;
}

int CVarisort::ml_PredictImageFile(const std::wstring& path, int svmID) {
    if (m_nLoadState != 0) return m_nLoadState;
    return m_pfnPredictImageFile ? m_pfnPredictImageFile(path.c_str(), svmID) : 0;
}

// ---- CVarisortLinux ----------------------------------------------------------------------------

CVarisortLinux::CVarisortLinux(bool mrz) { m_bMRZ = mrz; }

// The qualified call fixes the override to this class, and it runs while the base members holding
// the library handle and pointers still exist.
CVarisortLinux::~CVarisortLinux() { CVarisortLinux::ml_FreeClassifier(); }

// Starting with a release lets a filter be loaded again without losing an earlier hold or handle.
int CVarisortLinux::ml_LoadLibrary(const std::wstring&) {
    ml_FreeClassifier();
    // A bare file name is looked for first beside this library, wherever it is installed, and
    // only then through the loader's search by name.
    const std::string& name = LibraryPath();
    // Stays empty for a name with a slash, which is then opened exactly as given.
    const std::string beside = name.find('/') == std::string::npos ? CSharedLibrary::OwnDirectory() : std::string();
    const bool opened = (!beside.empty() && access((beside + name).c_str(), F_OK) == 0 &&
                         m_hLibrary.Open(beside + name, true)) ||
                        m_hLibrary.Open(name, true);
    if (!opened) {
        m_nLoadState = -2;
        { CStaticTime reason(m_hLibrary.Error()); }  // the loader's message, then the verdict
        { CStaticTime failed(std::string("dlopen failed")); }
        return -2;
    }
    const bool bound = m_hLibrary.Bind("GetVarsortInfo", m_pfnGetVarsortInfo) &&
                       m_hLibrary.Bind("InitVarisort", m_pfnInitVarisort) &&
                       m_hLibrary.Bind("FreeVarisort", m_pfnFreeVarisort) &&
                       m_hLibrary.Bind("PredictImageMemory", m_pfnPredictImageMemory) &&
                       m_hLibrary.Bind("GetOutputID", m_pfnGetOutputID) &&
                       m_hLibrary.Bind("PredictImageFile", m_pfnPredictImageFile) &&
                       m_hLibrary.Bind("GetConf", m_pfnGetConf);
    // Binding stops at the first missing name, which leaves the earlier pointers set; they are
    // cleared together with the close.
    if (!bound) {
        m_nLoadState = -3;
        m_hLibrary.Close();
        ForgetEntryPoints();
        return -3;
    }
    m_nLoadState = 0;
    return 0;
}

// Can be called repeatedly: the state and the hold are reset, so a second call does not release
// the classifier again.
int CVarisortLinux::ml_FreeClassifier() {
    // Only a hold this filter took is given back: the classifier is shared by every user in the
    // process, and the library releases it with the last hold.
    if (m_nLoadState == 0 && m_bHoldsClassifier && m_pfnFreeVarisort) m_pfnFreeVarisort();
    m_bHoldsClassifier = false;
    const int closed = m_hLibrary.Close();
    m_nLoadState = -1;
    ForgetEntryPoints();
    return closed;
}

void CVarisortLinux::SetLibraryPath(const std::string& path) { LibraryPathSlot() = path.empty() ? kLibraryName : path; }

const std::string& CVarisortLinux::LibraryPath() { return LibraryPathSlot(); }

}  // namespace libRURuzuKernal
