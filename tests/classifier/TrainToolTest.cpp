// The training tool varisort_train: its sample folder checks, the sample list it hands the
// library, and its messages for bad input.
#ifdef VARISORT_TRAIN_TOOL
#include <gtest/gtest.h>

#include <filesystem>

#include "SampleTree.h"
#include "TestSupport.h"
#include "ToolRun.h"
#include "XmlSupport.h"
#include "classifier/MLTrainer.h"

using testsupport::ToolRun;
using testsupport::WideFromUtf8;
using testsupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders as needed and writes the single byte "x". That is enough where only the
// file's name or presence counts, and it also serves as a file whose content cannot be decoded.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteBytes(path, "x"));
}

// Runs the tool with the arguments (already quoted), standard error folded into the output.
ToolRun RunTool(const std::string& arguments) { return testsupport::RunTool(VARISORT_TRAIN_TOOL, arguments); }

}  // namespace

TEST(TrainTool, SampleListLinesEveryLabelUpWithTheByteTheLibraryReads) {
    // Sample folders shorter and longer than the model folder, and one of equal length.
    for (const std::string samples : {"s", "samples-of-a-long-name", "mmmmm"}) {
        const std::string dir = testsupport::TempDir();
        Touch(dir + "/" + samples + "/7/a.png");
        Touch(dir + "/" + samples + "/12/b.jpg");
        // The upper case extension must count as an image too; otherwise label 12 would appear
        // only once in the labels expected below.
        Touch(dir + "/" + samples + "/12/c.PNG");
        std::string error;
        std::vector<std::string> notes;
        const auto classes = varisorttool::ReadSampleTree(dir + "/" + samples, error, notes);
        ASSERT_EQ(classes.size(), 2u) << error;
        // The list file is written into this folder, so it has to exist before WriteBytes runs.
        fs::create_directories(dir + "/model");
        // SampleList only composes: it returns the path the list belongs at and puts the content
        // into text. Writing the file is left to the caller.
        std::string text;
        const std::string list = varisorttool::SampleList(dir + "/" + samples, dir + "/model", "TrainSamples.txt",
                                                          classes, text);
        ASSERT_TRUE(WriteBytes(list, text));
        CMLTrainer trainer;
        // The library's own reader parses the list, so the tool's layout is checked against what
        // training will see and not against a copy of the format kept in this test.
        ASSERT_EQ(trainer.GetImageData(WideFromUtf8(list).c_str(), WideFromUtf8(dir + "/model").c_str(), 0), 0);
        // The classes come in order of their number. Sorted as text, "12" would stand before "7"
        // and the labels would read 12, 12, 7.
        EXPECT_EQ(trainer.m_vecSampleLabel, (std::vector<int32_t>{7, 12, 12})) << samples << "\n" << text;
        // A label read from the right place is not enough: each path has to come back whole, which
        // a shift by even one character would break.
        for (const std::wstring& path : trainer.m_vecSamplePath) EXPECT_TRUE(fs::exists(path)) << samples;
        EXPECT_TRUE(fs::exists(dir + "/model/TrainSamples.txt"));
    }
}

TEST(TrainTool, SampleFolderChecks) {
    const std::string dir = testsupport::TempDir();
    Touch(dir + "/ok/1/a.png");
    Touch(dir + "/ok/2/b.bmp");
    Touch(dir + "/ok/readme.txt");
    Touch(dir + "/ok/2/notes.txt");
    Touch(dir + "/word/1/a.png");
    Touch(dir + "/word/front/a.png");
    Touch(dir + "/twice/7/a.png");
    // "007" and "7" are different folder names with the same number, so their samples would be
    // merged under one label without notice.
    Touch(dir + "/twice/007/a.png");
    Touch(dir + "/empty/3/notes.txt");
    Touch(dir + "/flat/a.png");
    Touch(dir + "/file");
    // 1234567890 would fit a 32-bit integer and is still refused as a label.
    Touch(dir + "/long/1234567890/a.png");
    struct Case {
        std::string folder;
        std::string error;  // a part of the message; empty when the folder is fine
    };
    const Case cases[] = {
        {"ok", ""},
        {"missing", "does not exist"},
        {"file", "is not a folder"},
        {"word", "front is not a label"},
        {"twice", "name the same label 7"},
        {"empty", "holds no images"},
        {"flat", "has no class folders"},
        {"long", "1234567890 is not a label"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::vector<std::string> notes;
        const auto classes = varisorttool::ReadSampleTree(dir + "/" + c.folder, error, notes);
        // An empty result is the sign of failure, so it has to agree with whether the case expects
        // a message.
        EXPECT_EQ(classes.empty(), !c.error.empty()) << c.folder;
        // Searching for an empty text succeeds at position 0, so this line cannot fail for "ok";
        // that case rests on the check above and on the notes.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.folder << ": " << error;
        if (c.folder == "ok") {
            // The folder holds two files that are no images, readme.txt beside the class folders
            // and notes.txt inside class 2. They give notes and do not make the folder fail.
            EXPECT_EQ(notes.size(), 2u);
        }
    }
}

TEST(TrainTool, CommandLineSaysWhatIsWrong) {
    const std::string dir = testsupport::TempDir();
    // A folder with a single class, for the message that at least two are needed.
    Touch(dir + "/one/4/a.png");
    // Two classes whose first image is no image at all.
    Touch(dir + "/bad/1/a.png");
    Touch(dir + "/bad/2/b.png");
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Status 2 goes with arguments or folders that are refused, status 1 with the image that could
    // not be read. "2x" must be refused whole and not taken as 2. The folder under a.png cannot be
    // made because a.png is a plain file.
    const Case cases[] = {
        {"", 2, "a sample folder and a model folder are needed"},
        {"--frobnicate " + dir + "/bad " + dir + "/m", 2, "unknown option --frobnicate"},
        {"--size-type", 2, "--size-type needs a number"},
        {"--size-type -1 " + dir + "/bad " + dir + "/m", 2, "number of 0 or more"},
        {"--size-type 2x " + dir + "/bad " + dir + "/m", 2, "not \"2x\""},
        {dir + "/nothing " + dir + "/m", 2, "does not exist"},
        {dir + "/one " + dir + "/m", 2, "at least two classes"},
        {"--test " + dir + "/bad " + dir + "/m", 2, "SVM_DATA.xml is missing"},
        {dir + "/bad " + dir + "/bad/1/a.png/m", 2, "cannot be made"},
        {dir + "/bad " + dir + "/m", 1, "image " + dir + "/bad/1/a.png could not be read: "},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }
    // A model whose features are those of size type 2 (72 x 48, 1440 values), tested with
    // another size type: refused, naming the size type it was trained with.
    auto modelOfLength = [&](const std::string& folder, int length) {
        // The smallest PCA file of a given feature length: a mean row of zeros, one eigenvector
        // column of ones, and two norm_param values, 0 and 1. The length appears as the columns of
        // the mean and as the rows of the eigenvectors, and the two must agree.
        std::string pca = "mean:\nrows: 1\ncols: " + std::to_string(length) + "\n";
        for (int i = 0; i < length; ++i) pca += i ? " 0" : "0";
        pca += "\neigen_vectors:\nrows: " + std::to_string(length) + "\ncols: 1\n";
        for (int i = 0; i < length; ++i) pca += "1\n";
        pca += "norm_param:\nrows: 2\ncols: 1\n0\n1\n";
        // One byte is enough here: the file only has to exist, so that the run gets past the
        // "SVM_DATA.xml is missing" message to the check of the feature length.
        Touch(folder + "/SVM_DATA.xml");
        ASSERT_TRUE(WriteBytes(folder + "/pcaconfig.yml", pca));
    };
    modelOfLength(dir + "/m72", 1440);
    // 99 is a length that belongs to no size type, so the message cannot name one to use instead.
    modelOfLength(dir + "/m99", 99);
    Touch(dir + "/m-broken/SVM_DATA.xml");
    Touch(dir + "/m-broken/pcaconfig.yml");
    // Without --size-type the tool works with size type 0, which is why the first case is refused
    // although no size was given.
    const Case refused[] = {
        {"--test " + dir + "/bad " + dir + "/m72", 2,
         "does not fit --size-type 0 (80 x 48, 1620 features): it was trained with --size-type 2 (72 x 48, 1440 features)"},
        {"--test --size-type 4 " + dir + "/bad " + dir + "/m72", 2, "it was trained with --size-type 2"},
        {"--test --size-type 2 " + dir + "/bad " + dir + "/m99", 2, "its features (99) fit no size type"},
        {"--test " + dir + "/bad " + dir + "/m-broken", 2, "pcaconfig.yml does not read as a PCA model"},
    };
    for (const Case& c : refused) {
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output.find("right"), std::string::npos) << run.output;
    }
    // The right size type passes the check and reaches the library.
    const ToolRun fits = RunTool("--test --size-type 2 " + dir + "/bad " + dir + "/m72");
    // Only the messages are checked and not the status, since SVM_DATA.xml and the images are
    // single bytes that the library cannot be expected to use.
    EXPECT_EQ(fits.output.find("does not fit"), std::string::npos) << fits.output;
    EXPECT_NE(fits.output.find("testing the model of"), std::string::npos) << fits.output;

    // The progress lines of the run that reached the library: one a class.
    const ToolRun run = RunTool(dir + "/bad " + dir + "/m");
    // The three lines are searched as one text, so they must follow each other directly and in
    // this order. A count of 1 takes the singular "image".
    EXPECT_NE(run.output.find("class 1: 1 image in 1\nclass 2: 1 image in 2\ntraining on 2 images of 2 classes\n"),
              std::string::npos)
        << run.output;
    // Asking for help counts as success, while an empty command line ends with status 2.
    EXPECT_EQ(RunTool("--help").status, 0);
}
#endif
