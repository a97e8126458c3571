// The image-classifier filter (type 3 of the card classifier) and the loader of the image
// classifier library "libVarisort.so".
//
// CVarisort hands the work image to the library, which answers a card main and sub identifier;
// it does not narrow the candidates.  A sub identifier whose bits 16 and 17 read 01 (for a main
// identifier other than 13) marks the card as upside down: those bits are dropped and
// CIDClassifierBase::m_nImageRoate becomes 2.  CVarisortLinux opens the library while the
// classifier initialises (dlopen by file name, seven entry points bound by name) and closes it
// in Free.  The library keeps one classifier for the whole process, shared by both card
// classifiers and by the front ends of every copy of this library in the process: the first
// initialisation wins, each filter's InitVarisort holds the classifier, and a filter gives its
// hold back (FreeVarisort) only when it took one, so the models go with the last filter that
// uses them.
//
// Load state (m_nLoadState): -1 not loaded, 0 loaded and bound, -2 the library did not open,
// -3 an entry point was missing (the library is closed again).
//
// Init answers 0; -1 without "vecSVMClassfier"; -3 for an initialisation type outside 1 to 8
// (nothing is loaded); -2 or -3 from loading; InitVarisort's non-zero answer; 1 when the library
// rejects an SVM classifier of the description.  Each (configPath, SVMID) pair is asked about
// once per filter; a repeated entry keeps types -1 and no cards.
//
// Per image the pixel rows go to the library with the width rounded up to a multiple of 4 and
// each row packed to (that width x bit count / 8) bytes, zero-padded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/module/SharedLibrary.h"
#include "kernel/engines/ClassifierBase.h"

namespace libRURuzuKernal {

// The entry points of the image classifier library, as this filter calls them.
namespace varisort {
using GetVarsortInfoFn = int (*)(const wchar_t* descriptionPath, int svmID, int* pairs, int* capacity,
                                 int* imageType, int* sizeType);
using InitVarisortFn = int (*)(const wchar_t* dataDir, int featureMode);
using FreeVarisortFn = int (*)();
using PredictImageMemoryFn = int (*)(unsigned char* rows, int width, int height, int bitCount, int svmID);
using GetOutputIDFn = int (*)(int* mainID, int* subID);
using PredictImageFileFn = int (*)(const wchar_t* path, int svmID);
using GetConfFn = int (*)();
}  // namespace varisort

// One "SVMClassfier" entry of the description, with what the library said about it.
struct SVMClassfier {
    int nSVMID = 0;
    int nImageType = -1;  // light type of the image it wants; -1 until asked
    int nSizeType = -1;   // kept, not used; -1 until asked
    std::wstring strDataPath;
    std::wstring strConfigPath;
    std::wstring strName;
    std::vector<CardID> vecCardID;  // the cards it can answer
};

class CVarisort : public CIDClassifierBase {
public:
    CVarisort();
    CVarisort(const CVarisort&) = delete;
    CVarisort& operator=(const CVarisort&) = delete;

    int Init(const std::wstring& dataDir, CMarkup& xml, int initType) override;
    // Empties the list; reads the "SVMClassfier" entries of "vecSVMClassfier" (-1 without it); 0.
    int ReadXml(CMarkup& xml);
    // 0 or 1.  In a zone classifier the SVM identifier is that of the first candidate's first
    // image-classifier feature, otherwise m_nSVMID; without one the filter passes with no answer.
    int Process(std::vector<CIDClassTemplate*>& candidates, const ClassifierImageSet& images,
                CClassifierHost* host, std::vector<CID>& cids, CardID& answer) override;
    // One prediction with that SVM identifier: 0 (answer set), or 1 when no prediction succeeded
    // (answer unchanged).  Identifier -1 answers 0 without predicting.
    int ProcessOnce(const ClassifierImageSet& images, CClassifierHost* host, int svmID, CardID& answer);
    void Free() override;

    virtual int ml_LoadLibrary(const std::wstring& dataDir) = 0;
    virtual int ml_FreeClassifier() = 0;

    // Thin wrappers: m_nLoadState when it is not 0, else the entry point's answer (0 when it is
    // not bound).  ml_InitClassifier loads the library first.
    int ml_InitClassifier(const std::wstring& dataDir, int featureMode);
    int ml_PredictImageMemory(unsigned char* rows, int width, int height, int bitCount, int svmID);
    int ml_GetOutputID(int& mainID, int& subID);
    int ml_GetConf();
    int ml_PredictImageFile(const std::wstring& path, int svmID);

    varisort::GetVarsortInfoFn m_pfnGetVarsortInfo = nullptr;
    varisort::InitVarisortFn m_pfnInitVarisort = nullptr;
    varisort::FreeVarisortFn m_pfnFreeVarisort = nullptr;
    varisort::GetOutputIDFn m_pfnGetOutputID = nullptr;
    varisort::PredictImageMemoryFn m_pfnPredictImageMemory = nullptr;
    varisort::PredictImageFileFn m_pfnPredictImageFile = nullptr;
    varisort::GetConfFn m_pfnGetConf = nullptr;
    CSharedLibrary m_hLibrary;
    int m_nLoadState = -1;
    // Whether InitVarisort answered 0 for this load: the filter holds the library's classifier
    // and gives the hold back when it releases the library.
    bool m_bHoldsClassifier = false;
    bool m_bMRZ = false;
    int m_nSVMID = -1;  // set by the front end before recognising; -1 none
    std::vector<SVMClassfier> m_vecSVMClassfier;
    std::map<std::wstring, std::map<int, bool>> m_mapAsked;  // configPath -> SVM identifiers asked

protected:
    // Clears the seven entry points.
    void ForgetEntryPoints();

private:
    // Asks the library about one SVM classifier and stores its cards and types: 0, or 1.
    int AskLibrary(const std::wstring& dataDir, SVMClassfier& entry);
    // One prediction of the work image: the library's answer, or m_nLoadState when not loaded.
    int PredictImage(const CRawImage& work, int svmID);
};

class CVarisortLinux : public CVarisort {
public:
    explicit CVarisortLinux(bool mrz);
    ~CVarisortLinux() override;

    // Releases an earlier load, opens the library and binds the seven entry points: 0, -2 (the
    // loader's message and "dlopen failed" go to the timing log, one line each) or -3.  The
    // directory is not used: a bare file name is opened from this library's own folder when it is
    // there, else found by the dynamic loader's search.
    int ml_LoadLibrary(const std::wstring& dataDir) override;
    // Gives back the hold on the library's classifier when this load took one (the library frees
    // it with the last hold), closes the library and forgets the entry points: dlclose's answer,
    // 0 without a handle.
    int ml_FreeClassifier() override;

    // The file the loader opens: "libVarisort.so" unless a path was set (an empty path puts the
    // file name back).  Process-wide; tests and installs that keep the library elsewhere set it.
    static void SetLibraryPath(const std::string& path);
    static const std::string& LibraryPath();
    static constexpr const char* kLibraryName = "libVarisort.so";
};

}  // namespace libRURuzuKernal
