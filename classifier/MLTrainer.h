// CMLTrainer: training and testing runs of the image classifier over a sample list.
//
// A run reads the sample list, writes the sample-count report into its folder, extracts one
// feature vector per sample (HOG or gradient extractor) and then trains a model into the folder
// or tests the folder's model.  One trainer serves one run: SetParams, then TrainImage or
// TestImage.
//
// Sample lists and labels: classifier/SampleList.h.
//
// Reports (UTF-8, "\n" line ends, each file inside the run's folder, an old one replaced, one
// that cannot be created skipped):
//   "TrainImageInfo.txt" / "TestImageInfo.txt"   the sample-count report (SampleList.h), one
//        row per label in order of first appearance;
//   "PredictResult.txt"   heading "证件类型", "测试样本个数", "测试准确个数", "测试准确率",
//        "分类平均时间" joined by single tabs; one row per label: label, samples j, correct w,
//        accuracy w x 100.0 / j (six significant digits, no trailing zeros) and the average
//        ticks T / j (T: the clock ticks of the label's feature extractions plus predictions),
//        joined by two tabs each;
//   "error.txt"   one line per wrongly classified sample: its path, a tab, the label it got.
// A sample the model gave no prediction counts as wrongly classified with label -1 and no ticks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum IMAGEFEATURETYPE : int32_t { IMAGEFEATURE_HOG = 1, IMAGEFEATURE_GRAD = 3 };
// Size type of the HOG extractor: 2 a 72 x 48 window, 4 a 48 x 64 window, any other 80 x 48.
enum IMAGESIZEYPE : int32_t {};

class CMLTrainer {
public:
    // HOG setup: 1 with nothing stored when the feature type, taken as unsigned, is above 2 or
    // the size type is negative; otherwise stores the feature type and the HOG size type; 0.
    int SetParams(IMAGEFEATURETYPE featureType, IMAGESIZEYPE sizeType);
    // Gradient setup: stores the feature type and the gradient size type; 0.
    int SetParams(IMAGEFEATURETYPE featureType, int sizeType);

    // Reads the list into the sample lists, keeps the folder and writes the sample-count report
    // (the test report name when test is not 0): 0; -1 when the list path has no separator (no
    // line read, no report).  A list that does not open gives no samples.
    int GetImageData(const wchar_t* listPath, const wchar_t* directory, int test);
    // 0 trained; 1 feature type neither 1 nor 3; -1 an image did not load, no samples, no
    // folder (null or empty), or the model was not saved.
    int TrainImage(const wchar_t* listPath, const wchar_t* outputDirectory);
    // 0 reports written; 1 feature type neither 1 nor 3; 2 the list path has no separator; -1 a
    // gradient extraction failed or no folder (null or empty).
    int TestImage(const wchar_t* listPath, const wchar_t* modelDirectory, bool pca, int sizeType);

    // The result report's text, from the run's lists (the prediction and ticks lists may be
    // shorter than the samples).
    static std::string PredictResultReport(const std::vector<int32_t>& sampleLabels,
                                           const std::vector<int32_t>& classLabels,
                                           const std::vector<int32_t>& predictLabels,
                                           const std::vector<int>& featureTicks,
                                           const std::vector<int32_t>& predictTicks);

    std::wstring m_szWorkDir;
    std::vector<std::wstring> m_vecSamplePath;
    std::vector<int32_t> m_vecSampleLabel;
    std::vector<int32_t> m_vecPredictLabel;
    std::vector<int32_t> m_vecClassLabel;
    int32_t m_nFeatureType = 0;
    int32_t m_nHOGSizeType = 0;
    int32_t m_nGradSizeType = 0;

private:
    // Features of every sample by the feature type: the extractor's result, or 1 for a feature
    // type neither 1 nor 3.  The HOG extractor writes its debug list when debugHog is set.
    int ExtractFeatures(bool debugHog, std::vector<std::vector<float>>& features, std::vector<int>& ticks);
    void WriteReport(const wchar_t* name, const std::string& text) const;
};
