// Damaged and forged model files: every truncation and a table of forgeries of the SVM model,
// the PCA model and the scaling-range file fail with their codes, and nothing is read outside
// what the file holds.
#include <filesystem>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ClassifierFixtures.h"
#include "HostileCost.h"
#include "TestSupport.h"
#include "TrainedModel.h"
#include "XmlSupport.h"
#include "classifier/MySVMML.h"

using classifiertest::TrainedModelDir;
using classifiertest::Wide;

namespace {

// Changes the first occurrence of from and leaves later ones alone. If from is absent, the
// expectation fails and the text comes back unchanged, so a forgery that no longer matches the
// trained file shows up as a test failure.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The line of text that begins with key (without its line end).
std::string LineOf(const std::string& text, const std::string& key) {
    // The key is matched anywhere in the text, not just at a line start. An absent key is returned
    // as it is, so that a following Replace reports it. On a last line without a line end, find
    // gives npos and substr runs to the end of the text.
    const size_t at = text.find(key);
    if (at == std::string::npos) return key;
    return text.substr(at, text.find('\n', at) - at);
}

// Loads a model directory whose SVM model or PCA model file holds bytes; the load's code.
struct ModelDir {
    ModelDir() : dir(testsupport::TempDir()), wide(Wide(dir)) {}
    // Both files are rewritten and a new model is built on each call, so no case inherits anything
    // from the one before. With one file intact, the code tells which file was refused: -1 for the
    // SVM model, -2 for the PCA model.
    int Load(const std::string& svm, const std::string& pca, bool* hasModel = nullptr) {
        testsupport::WriteBytes(dir + "/SVM_DATA.xml", svm);
        testsupport::WriteBytes(dir + "/pcaconfig.yml", pca);
        CMySVMML model(wide.c_str(), true, 7, 0, false);
        const int code = model.LoadSVMAndPCAMLData();
        if (hasModel) *hasModel = model.HasModel();
        return code;
    }
    // Must stay declared before wide: members are initialised in declaration order, and wide is
    // converted from dir.
    std::string dir;
    std::wstring wide;
};

}  // namespace

TEST(HostileFiles, SvmModelTruncationsAndForgeriesDoNotLoad) {
    const std::string svm = testsupport::ReadBytes(TrainedModelDir() + "/SVM_DATA.xml");
    const std::string pca = testsupport::ReadBytes(TrainedModelDir() + "/pcaconfig.yml");
    ASSERT_FALSE(svm.empty());
    ModelDir dir;
    // The intact pair has to load first; otherwise the -1 expected below would prove nothing about
    // the damage.
    ASSERT_EQ(dir.Load(svm, pca), 0);

    // Every cut before the start of the last support vector leaves the file short of vectors.
    const size_t lastLine = svm.rfind('\n', svm.size() - 2) + 1;
    // The cuts stop at the start of the last line because a vector cut inside its own line may
    // still parse as a shorter one. For "SV\na\nb\n" lastLine is 5, the position of b, and the
    // lengths tried are 0 to 4.
    for (size_t length = 0; length < lastLine; ++length) {
        // Starts as the opposite of the expected value, so the check below fails unless Load
        // really writes it.
        bool hasModel = true;
        ASSERT_EQ(dir.Load(testsupport::Prefix(svm, length), pca, &hasModel), -1) << "cut at " << length;
        EXPECT_FALSE(hasModel);
    }

    const std::string classes = LineOf(svm, "nr_class");
    const std::string total = LineOf(svm, "total_sv");
    // Skips the nine characters of "total_sv " to reach the number.
    const int totalCount = std::stoi(total.substr(9));
    // The search is case-sensitive, so the lower-case total_sv and nr_sv lines do not match; the
    // result is the first character after the SV header line.
    const size_t vectors = svm.find("SV\n") + 3;
    const std::string firstVector = svm.substr(vectors, svm.find('\n', vectors) - vectors);
    struct Case {
        const char* what;
        std::string text;
    };
    // Most entries change one spot of the valid model. Four classes would need 4 * 3 / 2 = 6 rho
    // values, while one class needs none, which is why that case empties the rho line too. The
    // binary case passes its length, 15 characters of text plus 3 bytes, because a plain C string
    // would end at the zero byte.
    const Case cases[] = {
        {"more classes than the pairwise values", Replace(svm, classes, "nr_class 4")},
        {"negative class count", Replace(svm, classes, "nr_class -1")},
        {"huge class count", Replace(svm, classes, "nr_class 2147483647")},
        {"more vectors announced than present", Replace(svm, total, "total_sv " + std::to_string(totalCount + 1))},
        {"huge vector count", Replace(svm, total, "total_sv 99999999")},
        {"precomputed kernel", Replace(svm, "kernel_type rbf", "kernel_type precomputed")},
        {"regression model", Replace(svm, "svm_type c_svc", "svm_type epsilon_svr")},
        {"no labels", Replace(svm, LineOf(svm, "label") + "\n", "")},
        {"no rho", Replace(svm, LineOf(svm, "rho") + "\n", "")},
        {"probA without probB", Replace(svm, LineOf(svm, "probB") + "\n", "")},
        {"per-class counts that do not add up", Replace(svm, LineOf(svm, "nr_sv"), "nr_sv 1 1 1")},
        {"key given twice", Replace(svm, "SV\n", LineOf(svm, "gamma") + "\nSV\n")},
        {"unknown key", Replace(svm, "SV\n", "weights 1 2\nSV\n")},
        {"gamma not a number", Replace(svm, LineOf(svm, "gamma"), "gamma nan")},
        {"index 0", Replace(svm, firstVector, firstVector + " 0:1")},
        {"value that is not a number", Replace(svm, firstVector, firstVector + " 11:x")},
        {"a coefficient missing", Replace(svm, firstVector, firstVector.substr(firstVector.find(' ') + 1))},
        {"empty line among the vectors", Replace(svm, "SV\n", "SV\n\n")},
        {"one class with vectors", Replace(Replace(svm, classes, "nr_class 1"), LineOf(svm, "rho"), "rho")},
        {"binary bytes", std::string("svm_type c_svc\n\0\xff\xfe", 18)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        bool hasModel = true;
        EXPECT_EQ(dir.Load(c.text, pca, &hasModel), -1) << c.what;
        EXPECT_FALSE(hasModel) << c.what;
    }
    // Carriage returns and trailing empty lines are harmless.
    std::string crlf;
    for (char ch : svm) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(dir.Load(crlf + "\n\n", pca), 0);
}

TEST(HostileFiles, PcaModelTruncationsAndForgeriesDoNotLoad) {
    const std::string svm = testsupport::ReadBytes(TrainedModelDir() + "/SVM_DATA.xml");
    const std::string pca = testsupport::ReadBytes(TrainedModelDir() + "/pcaconfig.yml");
    ModelDir dir;
    // Every cut before the start of the last value leaves at least one value missing.
    const size_t lastToken = pca.find_last_of(" \n", pca.find_last_not_of(" \n")) + 1;
    // The last value itself is not cut, since a number that loses its final digits is still a
    // number. For "1 2 3\n" lastToken is 4, so the longest prefix tried is "1 2 ".
    for (size_t length = 0; length < lastToken; ++length) {
        bool hasModel = false;
        ASSERT_EQ(dir.Load(svm, testsupport::Prefix(pca, length), &hasModel), -2) << "cut at " << length;
        EXPECT_TRUE(hasModel) << "the SVM model stays loaded";
    }
    // Searching from the block's own heading skips the cols: lines of earlier blocks. Replace
    // later looks for this text from the start of the file, so the case relies on no earlier block
    // containing it.
    const std::string eigenCols = LineOf(pca.substr(pca.find("eigen_vectors:")), "cols:");
    const std::string normRows = LineOf(pca.substr(pca.find("norm_param:")), "rows:");
    // Despite its name this holds the first cols: line. The cases below drop that line or use it
    // as an anchor to put a bad token directly under it.
    const std::string firstValue = LineOf(pca.substr(pca.find("cols:")), "cols:");
    struct Case {
        const char* what;
        std::string text;
    };
    // The row counts fail in different ways: 1000000000 fits a 32-bit int but asks for far more
    // values than the file has, while 99999999999999999999 does not even fit 64 bits. 1e999 lies
    // above the largest double, about 1.8e308.
    const Case cases[] = {
        {"negative rows", Replace(pca, "mean:\nrows: 1", "mean:\nrows: -1")},
        {"counts beyond the file", Replace(pca, "mean:\nrows: 1", "mean:\nrows: 1000000000")},
        {"counts overflowing", Replace(pca, "mean:\nrows: 1", "mean:\nrows: 99999999999999999999")},
        {"one direction fewer than stored", Replace(pca, eigenCols, "cols: 1")},
        {"three norm rows", Replace(pca, normRows, "rows: 3")},
        {"blocks out of order", Replace(pca, "mean:", "eigen_vectors:")},
        {"no cols line", Replace(pca, firstValue + "\n", "")},
        {"a value that is not a number", Replace(pca, firstValue + "\n", firstValue + "\nnan ")},
        {"a value beyond double", Replace(pca, firstValue + "\n", firstValue + "\n1e999 ")},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        // Each text is tried twice: directly on a fresh PCAML, where m_mean can be inspected, and
        // then through the whole model directory.
        PCAML<float> model;
        const std::string path = dir.dir + "/forged.yml";
        testsupport::WriteBytes(path, c.text);
        EXPECT_EQ(model.load_modelEx(path.c_str()), -2) << c.what;
        EXPECT_EQ(model.m_mean.size(), 0) << "a refused file changes nothing: " << c.what;
        EXPECT_EQ(dir.Load(svm, c.text), -2) << c.what;
    }
}

// A model file that is a link to an endless stream or a FIFO without a writer is refused at once
// with the code of a damaged file, within a small bound of time and memory.
TEST(HostileFiles, ModelFilesThatAreNoRegularFilesAreRefused) {
    const std::string svm = testsupport::ReadBytes(TrainedModelDir() + "/SVM_DATA.xml");
    const std::string pca = testsupport::ReadBytes(TrainedModelDir() + "/pcaconfig.yml");
    struct Case {
        const char* file;
        bool fifo;
        int code;
    };
    const Case cases[] = {{"SVM_DATA.xml", false, -1}, {"SVM_DATA.xml", true, -1},
                          {"pcaconfig.yml", false, -2}, {"pcaconfig.yml", true, -2}};
    for (const Case& c : cases) {
        const std::string name = std::string(c.file) + (c.fifo ? " as a FIFO" : " linked to /dev/zero");
        ModelDir dir;
        // Clears the names first, so that an earlier link or FIFO is not written through should
        // the directory be a reused one; remove deletes a link, not its target.
        for (const char* file : {"/SVM_DATA.xml", "/pcaconfig.yml"}) std::remove((dir.dir + file).c_str());
        testsupport::WriteBytes(dir.dir + "/SVM_DATA.xml", svm);
        testsupport::WriteBytes(dir.dir + "/pcaconfig.yml", pca);
        const std::string path = dir.dir + "/" + c.file;
        // mkfifo and symlink both fail if the name already exists. The other file stays intact, so
        // the expected code can be traced to this one.
        std::remove(path.c_str());
        ASSERT_EQ(c.fifo ? mkfifo(path.c_str(), 0600) : symlink("/dev/zero", path.c_str()), 0) << name;
        testsupport::RunBounded(name, testsupport::CostBound{}, [&] {
            // ModelDir::Load cannot be used here, because it would write to both paths before
            // loading.
            CMySVMML model(dir.wide.c_str(), true, 7, 0, false);
            EXPECT_EQ(model.LoadSVMAndPCAMLData(), c.code) << name;
        });
    }
}

TEST(HostileFiles, ScalingRangeFiles) {
    const std::string dir = testsupport::TempDir();
    const std::string path = dir + "/normal.txt";
    // One model serves all the cases, so the checks also show that a load drops the extremes read
    // by the previous one.
    CMySVMML model(nullptr, true, 7, 1, false);
    struct Case {
        const char* what;
        std::string text;
        int result;
    };
    // An unread feature has the largest double as its minimum and the lowest as its maximum.
    // numeric_limits::min() would be wrong here, being the smallest positive normal value.
    const double lowest = std::numeric_limits<double>::lowest();
    const Case cases[] = {
        {"whole file", "x\n0 1\n1 -3 5\n288 0 9\n", 1},
        {"first character not x", "y\n0 1\n1 -3 5\n", 1},
        {"empty file", "", 1},
        {"range line missing", "x\n", 0},
        {"range line not numbers", "x\nlow high\n1 -3 5\n", 0},
        {"range not finite", "x\nnan 1\n", 0},
        {"feature number 0", "x\n0 1\n0 -3 5\n", 0},
        {"feature number 289", "x\n0 1\n289 -3 5\n", 0},
        {"negative feature number", "x\n0 1\n-4 -3 5\n", 0},
        {"extreme not finite", "x\n0 1\n1 -inf 5\n", 0},
        {"feature lines stop at the first that does not convert", "x\n0 1\n1 -3 5\nz\n2 1 1\n", 1},
    };
    for (const Case& c : cases) {
        testsupport::WriteBytes(path, c.text);
        EXPECT_EQ(model.svm_load_normpara(path.c_str()), c.result) << c.what;
        // Result 1 does not imply that extremes were read: an empty file and one starting with y
        // also give 1. Indexing the empty string at 0 is defined and yields a zero character.
        const bool read = c.result == 1 && c.text[0] == 'x';
        EXPECT_EQ(model.FeatureMin(1), read ? -3.0 : std::numeric_limits<double>::max()) << c.what;
        EXPECT_EQ(model.FeatureMax(1), read ? 5.0 : lowest) << c.what;
        // In the last case this shows that the line for feature 2, which follows the z, was not
        // read.
        EXPECT_EQ(model.FeatureMax(2), lowest) << c.what;
    }
    // The first case had set this to 9; the later files have no valid line for feature 288, so the
    // value must have been reset.
    EXPECT_EQ(model.FeatureMax(288), lowest);
    testsupport::WriteBytes(path, cases[0].text);
    ASSERT_EQ(model.svm_load_normpara(path.c_str()), 1);
    EXPECT_EQ(model.FeatureMax(288), 9.0);
    EXPECT_EQ(model.Upper(), 1.0);
    // A missing file gives 0, unlike an empty one, which gives 1.
    EXPECT_EQ(model.svm_load_normpara((dir + "/missing.txt").c_str()), 0);

    // Truncations: without a whole range line the file fails; after it, the lines that are
    // whole are read.
    const std::string whole = cases[0].text;
    for (size_t length = 0; length <= whole.size(); ++length) {
        testsupport::WriteBytes(path, testsupport::Prefix(whole, length));
        // Length 0 is the empty file and gives 1. Lengths 1 to 4 end before the range's second
        // number and give 0. Length 5, "x\n0 1", is enough even without the line end, and a
        // feature line cut short later on does not fail the load.
        EXPECT_EQ(model.svm_load_normpara(path.c_str()), length >= 1 && length < 5 ? 0 : 1) << "cut at " << length;
    }
}
