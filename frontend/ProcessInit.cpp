// Initialisation from the data directory and template loading.
//
// The initialisation type picks the classifier description files, the classifier mode, the
// template list file, whether the card and region information files are read, the fixed
// machine-readable-zone and judging templates and the field-name language (table below).  Card
// templates are read on demand: CheckTemplateExist finds the listed file that serves a main
// identifier, AddSingleTemplate reads it.
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "cardivex/image_process.h"
#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/Process.h"
#include "kernel/engines/GeneralRecog.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/flow/Recog.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"

using libRURuzuKernal::CStaticTime;
using libRURuzuKernal::CRURuzuTemplate;

namespace {

struct InitTypeFiles {
    const wchar_t* cardClassifier;
    const wchar_t* mrzClassifier;
    int classifierMode;
    const wchar_t* templateList;
    bool infoFiles;  // "IDCDF/CARDINFO.xml" and "IDCDF/COUNTRY_REGION_INFO.xml"
    std::vector<const wchar_t*> fixedTemplates;
    int language;
};

const std::vector<const wchar_t*> kFixedFull = {L"IDCDF/IDCMRZ2.xml", L"IDCDF/IDCMRZ3.xml",
                                                L"IDCDF/Judge2_31.xml", L"IDCDF/Judge22_29.xml"};
const std::vector<const wchar_t*> kFixedSmallM = {L"IDCDF/IDCMRZ2_S.xml",  L"IDCDF/IDCMRZ3_S.xml",
                                                  L"IDCDF/Judge2_31.xml",  L"IDCDF/Judge22_29.xml",
                                                  L"IDCDF/IDCMRZ3_M.xml", L"IDCDF/IDCMRZ2_M.xml"};
const std::vector<const wchar_t*> kFixedSmall = {L"IDCDF/IDCMRZ2_S.xml", L"IDCDF/IDCMRZ3_S.xml",
                                                 L"IDCDF/Judge2_31.xml", L"IDCDF/Judge22_29.xml"};

const wchar_t kCard[] = L"IDCDF/IDKClassifier.xml";
const wchar_t kMrz[] = L"IDCDF/IDKClassifierMRZ.xml";
const wchar_t kCardS[] = L"IDCDF/IDKClassifier_S.xml";
const wchar_t kMrzS[] = L"IDCDF/IDKClassifierMRZ_S.xml";

// The files of an initialisation type; null outside 1 to 8.
const InitTypeFiles* FilesOfType(int type) {
    static const InitTypeFiles table[] = {
        {kCard, kMrz, 2, L"IDCDF/RURUZUS.xml", true, kFixedFull, 0},          // 1
        {kCard, kMrz, 2, L"IDCDF/RURUZUS.xml", true, kFixedFull, 0},          // 2
        {kCardS, kMrzS, 4, L"IDCDF/RURUZUMS.xml", false, kFixedSmallM, 0},    // 3
        {kCardS, kMrzS, 4, L"IDCDF/RURUZUMS.xml", false, kFixedSmallM, 1},    // 4
        {kCardS, kMrzS, 3, L"IDCDF/RURUZUMSVER.xml", false, kFixedSmall, 0},  // 5
        {kCardS, kMrzS, 3, L"IDCDF/RURUZUMSVER.xml", false, kFixedSmall, 1},  // 6
        {kCard, kMrz, 2, L"IDCDF/RURUZUV.xml", true, kFixedFull, 0},          // 7
        {kCard, kMrz, 2, L"IDCDF/RURUZUV.xml", true, kFixedFull, 0},          // 8
    };
    if (type < 1 || type > 8) return nullptr;
    return &table[type - 1];
}

}  // namespace

int CProcess::InitRURuzu(const wchar_t* userText, int type, const wchar_t* dataDir) {
    FreeRURuzuEx();
    return InitRURuzuEx(userText, type, dataDir);
}

void CProcess::UseRequestedLog() {
    CStaticTime::m_strLogFile = L"0";
    const char* folder = std::getenv(kLogDirVariable);
    if (folder == nullptr || folder[0] == '\0') return;
    // A name that is not UTF-8 converts to nothing, and one too long is refused: no log then.
    std::wstring directory = CCommanfuncRURuzu::s2ws(folder);
    if (directory.empty()) return;
    if (directory.back() != L'/') directory += L'/';
    if (CStaticTime::SetLogAttribute(directory)) CStaticTime::m_strLogFile = L"1";
}

int CProcess::InitRURuzuEx(const wchar_t* /*userText*/, int type, const wchar_t* dataDir) {
    GetRealDirectory(dataDir, m_strDataDir);
    // Every holder of an engine directory, in this order.
    libRURuzuKernal::CRecog::SetEngineDirectory(m_strDataDir.c_str());
    libRURuzuKernal::CRecogUnitProcess::SetEngineDirectory(m_strDataDir);
    libRURuzuKernal::CPerspectiveDLModel::SetEngineDirectory(m_strDataDir);
    libRURuzuKernal::CPerspectiveEightCornersDL::SetEngineDirectory(m_strDataDir);
    libRURuzuKernal::CPerspectiveEightCornersDLEx::SetEngineDirectory(m_strDataDir);
    std::wstring ipDirectory(m_strDataDir.begin(), m_strDataDir.end());
    IPSetKernalDirectory(ipDirectory.data());
    SetDLKernalInfoType(m_strDataDir);
    UseRequestedLog();
    CStaticTime::SetSplitLine();

    CStaticTime timer(std::string("CProcess::InitRURuzuEx"));
    if (dataDir) {
        CStaticTime line{std::wstring(dataDir)};
    } else {
        CStaticTime line(std::string("lpDirectory is null"));
    }
    if (const int status = LoadClassifierTemplateEx(type)) return status;
    if (const int status = LoadRecogTemplate(type)) return status;
    m_nInitType = type;
    m_bInit = true;
    return 0;
}

int CProcess::GetRealDirectory(const wchar_t* dir, WideText& out) {
    if (dir && dir[0] != L'\0') {
        out = dir;
        const wchar_t last = out.back();
        if (last != L'/' && last != L'\\') out += L'/';
        return 0;
    }
    char cwd[260] = {};
    if (!getcwd(cwd, sizeof cwd)) return 1;
    std::vector<wchar_t> wide(261, L'\0');
    CCommanfuncRURuzu::UTF8CharToWChar(wide.data(), cwd, 260);
    out = wide.data();
    out += L'/';
    return 0;
}

int CProcess::SetDLKernalInfoType(const WideText& dir) {
    if (dir.empty()) return -1;
    libRURuzuKernal::CMarkup xml;
    const WideText path = dir + L"IDCDF/RURuzuKernelConf.dat";
    if (!libRURuzuKernal::xmlread::LoadFile(xml, path.c_str())) return -2;
    // The configured kind of deep-learning kernel is read but nothing depends on it.
    if (xml.FindElem(L"Config") && xml.IntoElem() && xml.FindElem(L"DLKernalInfoType")) {
        (void)libRURuzuKernal::xmlread::Int(xml, L"value");
    }
    return 0;
}

int CProcess::LoadClassifierTemplateEx(int type) {
    const InitTypeFiles* files = FilesOfType(type);
    if (!files) return 3;
    bool failed = false;
    if (m_cardClassifier.Init(m_strDataDir, files->cardClassifier, type, false) != 0) {
        m_cardClassifier.Free();
        failed = true;
    } else if (m_mrzClassifier.Init(m_strDataDir, files->mrzClassifier, type, true) != 0) {
        m_mrzClassifier.Free();
        failed = true;
    }
    m_nClassifierMode = files->classifierMode;
    return failed ? 3 : 0;
}

int CProcess::LoadRecogTemplate(int type) {
    CStaticTime timer(std::string("CProcess::LoadRecogTemplate"));
    m_nLanguage = 0;
    const InitTypeFiles* files = FilesOfType(type);
    if (!files) return 4;
    m_nLanguage = files->language;

    m_vecTemplatePath.clear();
    CRURuzuTemplate reader;
    reader.SetCurrentPath(m_strDataDir);
    const WideText listPath = m_strDataDir + files->templateList;
    if (reader.ReadTemplateList(listPath.c_str(), m_vecGlobalProcess, m_vecTemplatePath) != 0) return 4;

    if (files->infoFiles) {
        m_vecCardInfo.clear();
        const WideText cardInfo = m_strDataDir + L"IDCDF/CARDINFO.xml";
        if (reader.ReadCardInfo(cardInfo.c_str(), m_vecCardInfo) != 0) return 4;
        m_vecRegionInfo.clear();
        const WideText regionInfo = m_strDataDir + L"IDCDF/COUNTRY_REGION_INFO.xml";
        if (reader.ReadRegionInfo(regionInfo.c_str(), m_vecRegionInfo) != 0) return 4;
    }
    for (const wchar_t* file : files->fixedTemplates) {
        if (AddSingleTemplate(m_strDataDir + file) != 0) return 4;
    }
    return 0;
}

int CProcess::AddSingleTemplate(WideText path) { return ReadTemplate(path.c_str()) != 0 ? 4 : 0; }

namespace {

// True when every grey recogniser's dictionary that the templates read their lines with loads
// from the engine directory (the data directory): a template whose dictionary is missing or
// damaged would read nothing and still answer as if it had read its card.
bool DictionariesLoad(const CProcess::TemplateGroup& group) {
    using libRURuzuKernal::CGeneralRecog;
    for (const CRURuzuTemplate& tpl : group)
        for (const libRURuzuKernal::CRegion& region : tpl.vecRegion)
            for (const libRURuzuKernal::CLine& line : region.vecLine)
                for (const libRURuzuKernal::CKernalInfo& kernel : line.recogInfo.vecKernal) {
                    if (kernel.kernalMainType != KERNAL_GRAY ||
                        !CGeneralRecog::ReadsDictionary(kernel.nKernalSubType))
                        continue;
                    if (libRURuzuKernal::COcrEngine::LoadOneKenal(kernel.kernalMainType, kernel.nKernalSubType,
                                                                  libRURuzuKernal::CRecog::lpInstallDir) != 0)
                        return false;
                }
    return true;
}

}  // namespace

int CProcess::ReadTemplate(const wchar_t* path) {
    CRURuzuTemplate reader;
    reader.SetCurrentPath(m_strDataDir);
    std::vector<libRURuzuKernal::CProcessImage> ownSteps;  // a template file's own steps are not used
    const size_t before = m_vecTemplate.size();
    if (reader.ReadRURuzuTemplate(path, m_vecTemplate, ownSteps) != 0) return 1;
    // A file that added no template failed, whatever was loaded before it.
    if (m_vecTemplate.size() <= before) return 1;
    // So did one whose recognisers' dictionaries do not load: its group is dropped again.
    if (!DictionariesLoad(m_vecTemplate.back())) {
        m_vecTemplate.resize(before);
        return 1;
    }
    return 0;
}

CProcess::TemplateGroup* CProcess::FindTemplateGroup(int mainID) {
    for (TemplateGroup& group : m_vecTemplate) {
        if (!group.empty() && group.front().nMainDocumentID == mainID) return &group;
    }
    return nullptr;
}

int CProcess::TemplateFileMainID(const WideText& path) {
    const size_t slash = path.rfind(L'/');
    const size_t dot = path.rfind(L'.');
    const int first = slash == WideText::npos ? 0 : static_cast<int>(slash) + 1;
    const int end = dot == WideText::npos ? -1 : static_cast<int>(dot);
    return CCommanfuncRURuzu::Wtoi(path.Mid(first, end - first).c_str());
}

int CProcess::CheckTemplateExist(int mainID) {
    if (FindTemplateGroup(mainID)) return 0;
    for (const WideText& path : m_vecTemplatePath) {
        m_strTemplatePath = path;
        if (TemplateFileMainID(path) == mainID) return 1;
    }
    return -1;
}

int CProcess::ReLoadTemplate(const wchar_t* path) {
    m_vecTemplate.clear();
    return ReadTemplate(path);
}

int CProcess::GetMinorPath(const wchar_t* path) {
    m_vecMinorPath.clear();
    CRURuzuTemplate reader;
    reader.SetCurrentPath(m_strDataDir);
    reader.StoreMinorTemplatePath(path, m_vecMinorPath);
    return m_vecMinorPath.empty() ? 1 : 0;
}

void CProcess::FreeClassifier(int /*unused*/) {
    m_cardClassifier.Free();
    m_mrzClassifier.Free();
}

void CProcess::ResetLogFile() { CStaticTime::SetSplitLine(); }
