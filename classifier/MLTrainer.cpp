// Training and testing runs over sample lists (see MLTrainer.h).
#include "classifier/MLTrainer.h"

#include <sstream>

#include "classifier/ClassifierPaths.h"
#include "classifier/MyGRADML.h"
#include "classifier/MyHOGML.h"
#include "classifier/MySVMML.h"
#include "classifier/SampleList.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace {

// Trains and tests a classifier model from a list of labelled sample images. Both runs first call
// GetImageData, which sets the work directory and the sample lists, then ExtractFeatures, and then
// hand the vectors to a CMySVMML on the same directory. A test run goes on to compare predictions
// with sample labels by position and writes two reports. SetParams has to choose the feature type
// and its size beforehand, since HOG and gradient sizes are kept in separate fields.
bool HasFolder(const wchar_t* directory) { return directory && *directory; }

}  // namespace

int CMLTrainer::SetParams(IMAGEFEATURETYPE featureType, IMAGESIZEYPE sizeType) {
    // The unsigned cast turns a negative type into a large number, so one comparison refuses both
    // ends of the range.
    if (static_cast<uint32_t>(featureType) > 2 || sizeType < 0) return 1;
    m_nFeatureType = featureType;
    m_nHOGSizeType = sizeType;
    return 0;
}

// The type of the second argument selects the overload: a plain int lands here and sets the
// gradient size, leaving the HOG size as it was.
int CMLTrainer::SetParams(IMAGEFEATURETYPE featureType, int sizeType) {
    m_nFeatureType = featureType;
    m_nGradSizeType = sizeType;
    return 0;
}

std::string CMLTrainer::PredictResultReport(const std::vector<int32_t>& sampleLabels,
                                            const std::vector<int32_t>& classLabels,
                                            const std::vector<int32_t>& predictLabels,
                                            const std::vector<int>& featureTicks,
                                            const std::vector<int32_t>& predictTicks) {
    std::ostringstream text;
    text << "证件类型\t测试样本个数\t测试准确个数\t测试准确率\t分类平均时间\n";
    for (int32_t label : classLabels) {
        int32_t samples = 0, correct = 0;
        int64_t ticks = 0;
        for (size_t k = 0; k < sampleLabels.size(); ++k) {
            if (sampleLabels[k] != label) continue;
            ++samples;
            // A sample beyond the end of the predictions still counts in samples, so it lowers the
            // accuracy.
            if (k < predictLabels.size() && predictLabels[k] == label) ++correct;
            if (k < featureTicks.size()) ticks += featureTicks[k];
            if (k < predictTicks.size()) ticks += predictTicks[k];
        }
        const double accuracy = correct * 100.0 / samples;
        // Feature and prediction ticks are added together and the average is a whole number: 10
        // ticks over 4 samples give 2.
        const int64_t average = samples < 1 ? ticks : ticks / samples;
        text << label << "\t\t" << samples << "\t\t" << correct << "\t\t" << accuracy << "\t\t"
             << static_cast<int32_t>(average) << "\n";
    }
    return text.str();
}

void CMLTrainer::WriteReport(const wchar_t* name, const std::string& text) const {
    varisort::FilePtr file = varisort::OpenFile(varisort::JoinPath(m_szWorkDir.c_str(), L"/", name), "wb");
    if (file) std::fwrite(text.data(), 1, text.size(), file.get());
}

int CMLTrainer::GetImageData(const wchar_t* listPath, const wchar_t* directory, int test) {
    m_szWorkDir = directory ? directory : L"";
    varisort::SampleList list;
    const int read = varisort::ReadSampleList(listPath, list);
    // The lists are replaced before the result is tested, so a failed read does not leave the
    // samples of an earlier run in place.
    m_vecSamplePath = std::move(list.paths);
    m_vecSampleLabel = std::move(list.labels);
    m_vecClassLabel = std::move(list.classes);
    if (read < 0) return -1;
    WriteReport(test ? L"TestImageInfo.txt" : L"TrainImageInfo.txt",
                varisort::SampleCountReport(m_vecSampleLabel, m_vecClassLabel));
    return 0;
}

int CMLTrainer::ExtractFeatures(bool debugHog, std::vector<std::vector<float>>& features, std::vector<int>& ticks) {
    if (m_nFeatureType == IMAGEFEATURE_HOG) {
        CMyHOGML hog;
        hog.SetParas(m_nHOGSizeType, debugHog);
        return hog.GetFeatureData(m_vecSamplePath, m_szWorkDir.c_str(), features, ticks);
    }
    if (m_nFeatureType == IMAGEFEATURE_GRAD) {
        CMyGRADML gradient;
        // debugHog does not apply here: the gradient extractor runs with its debug flag set in
        // training and testing alike.
        gradient.SetParas(m_nGradSizeType, true);
        return gradient.GetFeatureData(m_vecSamplePath, m_szWorkDir.c_str(), features, ticks);
    }
    // Neither extractor handles this type; both runs pass the 1 on, apart from the -1 of a failed
    // extraction.
    return 1;
}

int CMLTrainer::TrainImage(const wchar_t* listPath, const wchar_t* outputDirectory) {
    if (!HasFolder(outputDirectory)) return -1;
    GetImageData(listPath, outputDirectory, 0);
    const std::vector<int> labels(m_vecSampleLabel.begin(), m_vecSampleLabel.end());
    std::vector<std::vector<float>> features;
    std::vector<int> ticks;
    const int extracted = ExtractFeatures(true, features, ticks);
    if (extracted == 1) return 1;
    if (extracted != 0) return -1;
    const bool hog = m_nFeatureType == IMAGEFEATURE_HOG;
    // The model borrows the directory text, so m_szWorkDir must not change while the model lives.
    CMySVMML model(m_szWorkDir.c_str(), true, hog ? m_nHOGSizeType : m_nGradSizeType, hog ? 0 : 1, true);
    return model.Train(features, labels) == 0 ? 0 : -1;
}

int CMLTrainer::TestImage(const wchar_t* listPath, const wchar_t* modelDirectory, bool pca, int sizeType) {
    if (!HasFolder(modelDirectory)) return -1;
    if (GetImageData(listPath, modelDirectory, 1) < 0) return 2;
    std::vector<std::vector<float>> features;
    std::vector<int> featureTicks;
    const int extracted = ExtractFeatures(false, features, featureTicks);
    if (extracted == 1) return 1;
    // A HOG extraction that stops early leaves the later samples without a prediction.
    if (extracted != 0 && m_nFeatureType == IMAGEFEATURE_GRAD) return -1;
    const bool hog = m_nFeatureType == IMAGEFEATURE_HOG;
    // Index 0 sized the list for all files, but ticks grow only with finished ones. If index 6 of
    // 10 files does not load, 10 entries are cut to 6 and no empty vector reaches the model.
    features.resize(featureTicks.size());

    CMySVMML model(m_szWorkDir.c_str(), pca, sizeType, hog ? 0 : 1, true);
    std::vector<double> probabilities;
    std::vector<int32_t> predictTicks;
    model.Test(features, m_vecPredictLabel, probabilities, predictTicks, true);

    WriteReport(L"PredictResult.txt", PredictResultReport(m_vecSampleLabel, m_vecClassLabel, m_vecPredictLabel,
                                                          featureTicks, predictTicks));
    std::string errors;
    for (size_t k = 0; k < m_vecSamplePath.size(); ++k) {
        // A sample without a prediction is compared and listed as -1.
        const int32_t predicted = k < m_vecPredictLabel.size() ? m_vecPredictLabel[k] : -1;
        if (predicted != m_vecSampleLabel[k])
            errors += CCommanfuncRURuzu::ws2s(m_vecSamplePath[k]) + "\t" + std::to_string(predicted) + "\n";
    }
    // Written even when there are no errors, so the list of an earlier run is replaced by an empty
    // file.
    WriteReport(L"error.txt", errors);
    return 0;
}
