// The prediction object of the classifier library (see MLProcess.h).
#include "classifier/MLProcess.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "classifier/ClassifierPaths.h"
#include "imagelib/ColorConvert.h"

CMLProcess::~CMLProcess() { FreeVarisort(); }

int CMLProcess::InitVarisort(const wchar_t* dataDir, int featureMode) {
    m_strDataDir = dataDir ? dataDir : L"";
    m_nFeatureMode = featureMode;
    m_pFeatureExtract = std::make_shared<CMyHOGML>();
    return 0;
}

int CMLProcess::FreeVarisort() {
    m_mapSVMModel.clear();
    m_mapModelDir.clear();
    m_mapClassfier.clear();
    m_nCurSVMID = 0;
    return 0;
}

int CMLProcess::GetVarsortInfo(const wchar_t* xmlPath, int svmId, int* buffer, int& capacity, int& imageType,
                               int& sizeType) {
    libRURuzuKernal::CMarkup xml;
    if (!CSVMClassfierProcess::LoadFile(xml, xmlPath)) return 1;
    std::vector<CSVMClassfier> all;
    CSVMClassfierProcess::ReadAllSVMClassfier(xml, all);
    const auto last = std::find_if(all.rbegin(), all.rend(),
                                   [svmId](const CSVMClassfier& one) { return one.nSVMID == svmId; });
    if (last == all.rend()) return 4;
    const CSVMClassfier& description = m_mapClassfier[svmId] = *last;
    // A model that is present but does not load is found when its classifier is registered, not
    // as a failure of every prediction after: the registration fails as a description would.
    const std::wstring modelDir = m_strDataDir + description.strDataPath;
    if (varisort::FileExists(varisort::JoinPath(modelDir.c_str(), L"/", L"SVM_DATA.xml")) &&
        AddMainTemplate(modelDir.c_str(), description.nSizeType, svmId) != 0) {
        m_mapClassfier.erase(svmId);
        return 1;
    }

    const int64_t needed = 2 * static_cast<int64_t>(description.vecID.size());
    if (capacity < needed) {
        capacity = static_cast<int>(std::min<int64_t>(needed, INT32_MAX));
        return 2;
    }
    if (!buffer) return 3;
    std::fill_n(buffer, capacity, 0);
    for (size_t i = 0; i < description.vecID.size(); ++i) {
        buffer[2 * i] = description.vecID[i].nMainID;
        buffer[2 * i + 1] = description.vecID[i].nSubID;
    }
    imageType = description.nImageType;
    sizeType = description.nSizeType;
    return 0;
}

int CMLProcess::NoLabel(int answer) {
    m_nLabel = -1;
    m_nConf = 0;
    return answer;
}

namespace {

// The caller's rows seen as an image, without copying them: the prediction only reads them (the
// grey conversion of colour rows, the resampling of grey ones).  The row table lives here; the
// image, or the one its pixels are handed to, never frees the rows.
class BorrowedRows {
public:
    BorrowedRows(const unsigned char* rows, int width, int height, int bitCount) : m_rows(static_cast<size_t>(height)) {
        const int rowBytes = CRawImage::RowBytesFor(width, bitCount);
        for (int y = 0; y < height; ++y)
            m_rows[y] = const_cast<unsigned char*>(rows) + static_cast<size_t>(y) * rowBytes;
        m_image.m_nWidth = width;
        m_image.m_nHeight = height;
        m_image.m_nBitCount = bitCount;
        m_image.m_nRowBytes = rowBytes;
        m_image.m_pBits = m_rows[0];
        m_image.m_ppRows = m_rows.data();
    }
    ~BorrowedRows() {
        m_image.m_ppRows = nullptr;
        m_image.m_pBits = nullptr;
    }
    BorrowedRows(const BorrowedRows&) = delete;
    BorrowedRows& operator=(const BorrowedRows&) = delete;
    CRawImage& Image() { return m_image; }

private:
    std::vector<unsigned char*> m_rows;
    CRawImage m_image;
};

}  // namespace

int CMLProcess::PredictImageMemory(const unsigned char* rows, int width, int height, int bitCount, int svmId) {
    if (m_mapClassfier.find(svmId) == m_mapClassfier.end()) return NoLabel(kUnregistered);
    // The geometry and depth are checked as an image of them would be laid out (none is made: a
    // colour frame is tens of megabytes); the prediction then reads the caller's rows where they
    // are, as it would read a copy of them: colour rows through their grey conversion, grey rows
    // directly.
    if (!rows || !CRawImage::Fits(width, height, bitCount)) return NoLabel(-1);
    BorrowedRows borrowed(rows, width, height, bitCount);
    if (bitCount != 24) return PredictOwnImage(std::move(borrowed.Image()), svmId);
    CRawImage image;
    CTrueColorToGray grey(&borrowed.Image());
    grey.SetFilter(16);
    if (grey.ProcessTo(&image) != 1) return NoLabel(-1);
    return PredictOwnImage(std::move(image), svmId);
}

int CMLProcess::PredictImageFile(const wchar_t* path, int svmId) {
    CRawImage image;
    if (path) image.Load(path);
    if (image.IsEmpty()) return NoLabel(-1);
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 16);
    return PredictOwnImage(std::move(image), svmId);
}

int CMLProcess::PredictImageData(CRawImage& image, int svmId) { return PredictOwnImage(CRawImage(image), svmId); }

int CMLProcess::PredictOwnImage(CRawImage&& image, int svmId) {
    const auto description = m_mapClassfier.find(svmId);
    if (description == m_mapClassfier.end()) return NoLabel(kUnregistered);
    m_nCurSVMID = svmId;
    m_nConf = 0;
    const int sizeType = description->second.nSizeType;
    CMySVMML* model = nullptr;
    if (InitSVM(model, sizeType, svmId) != 0 || !m_pFeatureExtract) return NoLabel(-1);

    m_pFeatureExtract->SetInitPath(m_strDataDir.c_str());
    m_pFeatureExtract->SetParas(sizeType, false);
    std::vector<std::vector<float>> features;
    m_pFeatureExtract->GetFeatureData(std::move(image), 1, features, 0);
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    model->Test(features, labels, probabilities, ticks, false);
    if (labels.size() != 1 || labels[0] < 0) return NoLabel(-1);
    m_nConf = static_cast<int32_t>(probabilities[0] * 100.0);
    m_nLabel = labels[0];
    return m_nLabel;
}

int CMLProcess::InitSVM(CMySVMML*& model, int sizeType, int svmId) {
    const auto description = m_mapClassfier.find(svmId);
    const std::wstring directory =
        m_strDataDir + (description != m_mapClassfier.end() ? description->second.strDataPath : std::wstring());
    AddMainTemplate(directory.c_str(), sizeType, svmId);
    const auto held = m_mapSVMModel.find(svmId);
    model = held != m_mapSVMModel.end() ? held->second.get() : nullptr;
    return model ? 0 : 1;
}

int CMLProcess::AddMainTemplate(const wchar_t* modelDir, int sizeType, int svmId) {
    if (m_mapSVMModel.count(svmId)) return 0;
    auto directory = std::make_unique<std::wstring>(modelDir ? modelDir : L"");
    auto model = std::make_unique<CMySVMML>(directory->c_str(), true, sizeType, svmId, m_nFeatureMode, false);
    const int loaded = model->LoadSVMAndPCAMLData();
    if (loaded != 0) return loaded;
    m_mapModelDir[svmId] = std::move(directory);
    m_mapSVMModel[svmId] = std::move(model);
    return 0;
}

int CMLProcess::GetOutputID(CRURuzuType& out) const {
    if (m_nLabel < 0 || m_nConf < 1) return 1;
    const auto description = m_mapClassfier.find(m_nCurSVMID);
    if (description == m_mapClassfier.end()) return 1;
    for (const CID& id : description->second.vecID) {
        if (id.nLabel == m_nLabel) {
            out.nMainID = id.nMainID;
            out.nSubID = id.nSubID;
            return 0;
        }
    }
    return 1;
}

int CMLProcess::GetConf() const { return m_nLabel >= 0 ? m_nConf : -1; }

int CMLProcess::AddSVMTemplate(const wchar_t*, int) { return 0; }

int CMLProcess::SetSampleType() { return 0; }
