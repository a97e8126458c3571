// Initialisation from a data directory: the initialisation-type table, the status codes of the
// classifier and template steps, the data directory, on-demand template loading and release.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ClassifierXml.h"
#include "FrontEndFixture.h"
#include "foundation/log/StaticTime.h"
#include "ipapi/IPRecog.h"
#include "kernel/flow/Recog.h"
#include "kernel/flow/RecogUnitProcess.h"
#include "kernel/preprocess/DLCornerSteps.h"

using fetest::FrontEnd;
using testsupport::DataDirectory;

namespace {

// Reads the first template of each group, so no group may be empty.
std::vector<int> LoadedMainIDs(const CProcess& p) {
    std::vector<int> ids;
    for (const auto& group : p.m_vecTemplate) ids.push_back(group.front().nMainDocumentID);
    return ids;
}

// What one initialisation type is expected to leave in the front-end object. The file names are
// relative to the data directory and must be keys of DescriptionModels, which is searched with
// at() and throws on an unknown name.
struct TypeRow {
    int type;
    int classifierMode;
    std::wstring cardFile;
    std::wstring mrzFile;
    std::vector<int> fixed;  // main identifiers of the fixed templates, in loading order
    // True where the card and region lists are read as well.
    bool infoFiles;
    int language;
};

// Types 1, 2, 7 and 8 expect the same results, and 3 to 6 read the _S descriptions. Within 3 and
// 4, and within 5 and 6, only the language differs; 3 and 4 add the templates 3033 and 3034 to
// those of 5 and 6. Type 9 has no row because it does not initialise.
const std::vector<TypeRow>& TypeTable() {
    static const std::vector<TypeRow> rows = {
        {1, 2, L"IDCDF/IDKClassifier.xml", L"IDCDF/IDKClassifierMRZ.xml", {1034, 1033, 18006, 30003}, true, 0},
        {2, 2, L"IDCDF/IDKClassifier.xml", L"IDCDF/IDKClassifierMRZ.xml", {1034, 1033, 18006, 30003}, true, 0},
        {3, 4, L"IDCDF/IDKClassifier_S.xml", L"IDCDF/IDKClassifierMRZ_S.xml",
         {2034, 2033, 18006, 30003, 3033, 3034}, false, 0},
        {4, 4, L"IDCDF/IDKClassifier_S.xml", L"IDCDF/IDKClassifierMRZ_S.xml",
         {2034, 2033, 18006, 30003, 3033, 3034}, false, 1},
        {5, 3, L"IDCDF/IDKClassifier_S.xml", L"IDCDF/IDKClassifierMRZ_S.xml", {2034, 2033, 18006, 30003}, false, 0},
        {6, 3, L"IDCDF/IDKClassifier_S.xml", L"IDCDF/IDKClassifierMRZ_S.xml", {2034, 2033, 18006, 30003}, false, 1},
        {7, 2, L"IDCDF/IDKClassifier.xml", L"IDCDF/IDKClassifierMRZ.xml", {1034, 1033, 18006, 30003}, true, 0},
        {8, 2, L"IDCDF/IDKClassifier.xml", L"IDCDF/IDKClassifierMRZ.xml", {1034, 1033, 18006, 30003}, true, 0},
    };
    return rows;
}

// Each classifier description names an SVM model of its own, so that a loaded classifier tells
// which file it read.
const std::map<std::wstring, int>& DescriptionModels() {
    static const std::map<std::wstring, int> models = {{L"IDCDF/IDKClassifier.xml", 11},
                                                       {L"IDCDF/IDKClassifier_S.xml", 12},
                                                       {L"IDCDF/IDKClassifierMRZ.xml", 21},
                                                       {L"IDCDF/IDKClassifierMRZ_S.xml", 22}};
    return models;
}

// Replaces the four generated classifier descriptions, so it has to run before the initialisation
// that reads them. They share one image classifier description file and differ in the model
// number: a classifier that reports model 12, for example, read IDKClassifier_S.xml.
void WriteMarkedDescriptions(const DataDirectory& data) {
    using namespace testsupport;
    for (const auto& [file, model] : DescriptionModels()) {
        const bool zone = file.find(L"MRZ") != std::wstring::npos;
        // Narrowing character by character is enough, as the names are plain ASCII.
        const std::string name(file.begin(), file.end());
        const std::vector<XmlNode> filters = {VarisortFilter(1, {{model, DataDirectory::kVarisortDescription}})};
        if (zone) {
            // This one class template is where the test's expected main identifier map {13: 1}
            // comes from; its feature refers to the model that the filter above declares.
            const std::vector<XmlNode> templates = {ClassTemplate(13, 1, {}, {SvmFeature(1, model)})};
            data.Write(name, ClassifierDoc(true, 0, filters, templates));
        } else {
            data.Write(name, ClassifierDoc(false, 0, filters));
        }
    }
}

// The image classifier's feature mode of an initialisation type, as the library is told it.
int FeatureMode(int type) { return type == 3 || type == 4 ? 2 : type == 5 || type == 6 ? 1 : 0; }

}  // namespace

TEST_F(FrontEnd, EachInitialisationTypeLoadsItsFiles) {
    WriteMarkedDescriptions(*data);
    for (const TypeRow& row : TypeTable()) {
        SCOPED_TRACE(row.type);
        // The previous row's object goes here, before Init replaces the stub, so its classifiers
        // let the library go while it is still in place.
        process = std::make_unique<CProcess>();
        Init(row.type);
        EXPECT_TRUE(process->m_bInit);
        EXPECT_EQ(process->m_nInitType, row.type);
        EXPECT_EQ(process->m_nClassifierMode, row.classifierMode);
        EXPECT_EQ(process->m_nLanguage, row.language);
        EXPECT_EQ(fetest::FirstModel(process->m_cardClassifier), DescriptionModels().at(row.cardFile));
        EXPECT_EQ(fetest::FirstModel(process->m_mrzClassifier), DescriptionModels().at(row.mrzFile));
        EXPECT_FALSE(process->m_cardClassifier.m_bMRZ);
        EXPECT_TRUE(process->m_mrzClassifier.m_bMRZ);
        EXPECT_EQ(process->m_mrzClassifier.m_mapMainID, (std::map<int, int>{{13, 1}}));
        // Both classifiers hand the library the type's feature mode.
        EXPECT_EQ(varisort->Count("InitVarisort " + data->Path() + " " + std::to_string(FeatureMode(row.type))), 2)
            << varisort->Calls();
        EXPECT_EQ(LoadedMainIDs(*process), row.fixed);
        ASSERT_EQ(process->m_vecTemplatePath.size(), 1u);
        // The card template is only listed by its path at this point; 1015 is not among the main
        // identifiers loaded above.
        EXPECT_EQ(process->m_vecTemplatePath[0], data->WidePath() + L"IDCDF/1015.xml");
        if (row.infoFiles) {
            // The size is asserted before the element is read; a wrong size ends the whole test,
            // not just this row.
            ASSERT_EQ(process->m_vecCardInfo.size(), 2u);
            EXPECT_EQ(process->m_vecCardInfo[1].engName, L"Passport");
            ASSERT_EQ(process->m_vecRegionInfo.size(), 1u);
            EXPECT_EQ(process->m_vecRegionInfo[0].code, 86);
        } else {
            EXPECT_TRUE(process->m_vecCardInfo.empty());
        }
    }
}

// Every initialisation type against a data directory missing one file: 0 initialised,
// 3 a classifier failed (type 9 always), 4 the templates failed.
TEST_F(FrontEnd, InitialisationCodesByMissingFile) {
    struct Row {
        // Relative to the data directory; null removes nothing and gives the row all others are
        // compared with.
        const char* removed;
        std::vector<int> codes;  // types 1 .. 9
    };
    // Each pair of types has a template list of its own: RURUZUS for 1 and 2, RURUZUMS for 3 and
    // 4, RURUZUMSVER for 5 and 6, RURUZUV for 7 and 8. The MRZ template files are shared more
    // widely, and Judge22_29.xml is needed by all eight. Type 9 answers 3 even where a template
    // file is missing, since the classifier step is decided first.
    const std::vector<Row> rows = {
        {nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 3}},
        {"IDCDF/IDKClassifier.xml", {3, 3, 0, 0, 0, 0, 3, 3, 3}},
        {"IDCDF/IDKClassifierMRZ_S.xml", {0, 0, 3, 3, 3, 3, 0, 0, 3}},
        {"IDCDF/RURUZUS.xml", {4, 4, 0, 0, 0, 0, 0, 0, 3}},
        {"IDCDF/RURUZUMS.xml", {0, 0, 4, 4, 0, 0, 0, 0, 3}},
        {"IDCDF/RURUZUMSVER.xml", {0, 0, 0, 0, 4, 4, 0, 0, 3}},
        {"IDCDF/RURUZUV.xml", {0, 0, 0, 0, 0, 0, 4, 4, 3}},
        {"IDCDF/CARDINFO.xml", {4, 4, 0, 0, 0, 0, 4, 4, 3}},
        {"IDCDF/COUNTRY_REGION_INFO.xml", {4, 4, 0, 0, 0, 0, 4, 4, 3}},
        {"IDCDF/IDCMRZ3.xml", {4, 4, 0, 0, 0, 0, 4, 4, 3}},
        {"IDCDF/IDCMRZ2_S.xml", {0, 0, 4, 4, 4, 4, 0, 0, 3}},
        {"IDCDF/IDCMRZ2_M.xml", {0, 0, 4, 4, 0, 0, 0, 0, 3}},
        {"IDCDF/Judge22_29.xml", {4, 4, 4, 4, 4, 4, 4, 4, 3}},
        {"IDCDF/1015.xml", {0, 0, 0, 0, 0, 0, 0, 0, 3}},  // card templates load on demand only
    };
    for (const Row& row : rows) {
        const std::string name = row.removed ? row.removed : "nothing";
        // Generates the directory again, so the file that the previous row removed is back.
        data = std::make_unique<DataDirectory>(dir + "/data");
        if (row.removed) data->Remove(row.removed);
        for (int type = 1; type <= 9; ++type) {
            SCOPED_TRACE(name + " type " + std::to_string(type));
            // A new object for each type, so that nothing loaded for one type can hide a failure
            // of the next. It also releases the old classifiers before their stub is replaced.
            process = std::make_unique<CProcess>();
            UseWorkingClassifiers();
            const int code = process->InitRURuzu(nullptr, type, data->WidePath().c_str());
            // Types count from 1 and the vector from 0: type 9 reads codes[8].
            EXPECT_EQ(code, row.codes[type - 1]);
            EXPECT_EQ(process->m_bInit, code == 0);
            if (type == 9) {
                EXPECT_TRUE(process->m_vecTemplate.empty());
            }
        }
    }
}

TEST_F(FrontEnd, ClassifierFailuresAnswerThree) {
    // Without the image classifier library nothing initialises.
    EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 3);
    EXPECT_EQ(process->m_nClassifierMode, 2);  // set also after a failure
    EXPECT_TRUE(process->m_vecTemplate.empty());

    // A failing card classifier (the library refuses its model) is freed and the zone
    // classifier is not tried.
    UseWorkingClassifiers();
    // The stub now refuses model 1, which the generated card description names; the zone
    // description names model 2, refused further down.
    varisort->Unknown(1);
    EXPECT_EQ(process->InitRURuzuEx(nullptr, 5, data->WidePath().c_str()), 3);
    EXPECT_TRUE(process->m_cardClassifier.m_vecFilter.empty());
    EXPECT_EQ(varisort->Count("InitVarisort"), 1) << "only the card classifier opened the library";
    EXPECT_TRUE(process->m_mrzClassifier.m_vecFilter.empty());
    EXPECT_EQ(process->m_nClassifierMode, 3);

    // A failing zone classifier is freed; the card classifier stays loaded.
    UseWorkingClassifiers();
    // The new stub knows model 1 again, so the card classifier gets through and the failure falls
    // on the zone classifier alone.
    varisort->Unknown(2);
    EXPECT_EQ(process->InitRURuzuEx(nullptr, 3, data->WidePath().c_str()), 3);
    EXPECT_FALSE(process->m_cardClassifier.m_vecFilter.empty());
    EXPECT_TRUE(process->m_mrzClassifier.m_vecFilter.empty());
    EXPECT_TRUE(process->m_mrzClassifier.m_vecTemplate.empty());
}

// The missing file belongs to the third fixed template of type 1. Loading follows the order 1034,
// 1033, 18006, 30003, so the first two groups are there when it fails. A filled template list is
// therefore no sign of a finished initialisation; m_bInit is.
TEST_F(FrontEnd, TemplateFailureKeepsWhatWasLoaded) {
    data->Remove("IDCDF/Judge2_31.xml");
    UseWorkingClassifiers();
    EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 4);
    EXPECT_FALSE(process->m_bInit);
    EXPECT_EQ(LoadedMainIDs(*process), (std::vector<int>{1034, 1033}));
    // The classifiers stay loaded: only the release before initialising freed them.
    EXPECT_FALSE(process->m_cardClassifier.m_vecFilter.empty());
    EXPECT_FALSE(process->m_mrzClassifier.m_vecTemplate.empty());
    EXPECT_EQ(varisort->Count("FreeVarisort"), 0);
}

TEST_F(FrontEnd, FixedTemplateWithoutTemplateFails) {
    // A well-formed file that holds no template is not a loaded template, even after others.
    data->Write("IDCDF/IDCMRZ3.xml", testsupport::Root({}));
    UseWorkingClassifiers();
    // IDCMRZ3.xml supplies the second fixed template, 1033, so only 1034 is left. The answer is
    // the same 4 as for a file that does not exist.
    EXPECT_EQ(process->InitRURuzu(nullptr, 1, data->WidePath().c_str()), 4);
    EXPECT_EQ(LoadedMainIDs(*process), std::vector<int>{1034});
}

// A slash is added only where the path ends in neither kind of separator: "d" becomes "d/", while
// a final backslash is kept as it is. A null or empty path stands for the current working
// directory.
TEST_F(FrontEnd, DataDirectoryGetsOneFinalSeparator) {
    CProcess::WideText out;
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"/data/x", L"/data/x/"}, {L"/data/x/", L"/data/x/"}, {L"C:\\data\\", L"C:\\data\\"}, {L"d", L"d/"}};
    for (const auto& [in, expected] : cases) {
        EXPECT_EQ(process->GetRealDirectory(in.c_str(), out), 0);
        EXPECT_EQ(out, expected);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::wstring here = testsupport::Wide(cwd) + L"/";
    // The cast gives both elements the type const wchar_t*; with a bare nullptr the list's element
    // type could not be deduced.
    for (const wchar_t* empty : {static_cast<const wchar_t*>(nullptr), L""}) {
        // Filled beforehand, so the check shows that old content is replaced and not added to.
        out = L"kept";
        EXPECT_EQ(process->GetRealDirectory(empty, out), 0);
        EXPECT_EQ(out, here);
    }
    // Initialisation with the directory's own name, without the separator.
    UseWorkingClassifiers();
    std::wstring bare = data->WidePath();
    // WidePath ends in the separator; without it, initialisation has to put it back for
    // m_strDataDir to match.
    bare.pop_back();
    EXPECT_EQ(process->InitRURuzu(nullptr, 7, bare.c_str()), 0);
    EXPECT_EQ(process->m_strDataDir, data->WidePath());
}

TEST_F(FrontEnd, InitialisationHandsOnTheDirectoryAndOpensTheLog) {
    const std::shared_ptr<int> engineFrees = CountEngineFrees();
    // Both values are the opposite of what is checked below, so the checks cannot pass on state
    // that initialisation left untouched.
    CIPRecog::SetPlatform(PLATFORM_BUSINESSCARD);
    CIPRecog::m_bInit = true;
    Init(2);
    EXPECT_EQ(*engineFrees, 1);  // everything is released before initialising
    // Every holder of an engine directory has the data directory.
    EXPECT_EQ(std::string(libRURuzuKernal::CRecog::lpInstallDir), data->Path());
    EXPECT_EQ(libRURuzuKernal::CRecogUnitProcess::lpDir, data->Path());
    EXPECT_EQ(libRURuzuKernal::CPerspectiveDLModel::m_DLDirectory, data->WidePath());
    EXPECT_EQ(libRURuzuKernal::CPerspectiveEightCornersDL::m_DLDirectory, data->WidePath());
    EXPECT_EQ(libRURuzuKernal::CPerspectiveEightCornersDLEx::m_DLDirectory, data->WidePath());
    // The image-processing side's reader is re-initialised and reads cards from the directory.
    EXPECT_FALSE(CIPRecog::m_bInit);
    EXPECT_EQ(std::string(CIPRecog::lpInstallDir), data->Path());
    EXPECT_EQ(CIPRecog::m_currPlatform, unsigned(PLATFORM_CARD));
    const std::string text = testsupport::ReadFileText(data->File("RURuzu.log"));
    EXPECT_NE(text.find("CProcess::InitRURuzuEx"), std::string::npos);
    EXPECT_NE(text.find("CProcess::LoadRecogTemplate"), std::string::npos);
    EXPECT_NE(text.find(data->Path()), std::string::npos);
}

// Calls InitRURuzu directly, because the fixture's Init would set the variable that asks for a
// log.
TEST_F(FrontEnd, TimingLogIsKeptOnlyWhereTheCallerAsks) {
    UseWorkingClassifiers();
    const std::string before = log->Content();
    ASSERT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    { libRURuzuKernal::CStaticTime after(std::string("after initialisation")); }
    EXPECT_FALSE(std::filesystem::exists(data->File("RURuzu.log")));
    // The fixture's own log must not grow either: initialising without the variable ends logging
    // to the path that was set before.
    EXPECT_EQ(log->Content(), before);  // nothing written anywhere

    const std::string elsewhere = dir + "/logs";  // asked for without a final separator
    std::filesystem::create_directories(elsewhere);
    setenv(CProcess::kLogDirVariable, elsewhere.c_str(), 1);
    // The same object is initialised a second time, which shows that the variable is read at each
    // initialisation.
    ASSERT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(data->File("RURuzu.log")));
    EXPECT_NE(testsupport::ReadFileText(elsewhere + "/RURuzu.log").find("CProcess::InitRURuzuEx"), std::string::npos);
}

TEST_F(FrontEnd, TimingLogIsOnlyARegularFileInTheNamedFolder) {
    UseWorkingClassifiers();
    const std::string logs = dir + "/logs";
    std::filesystem::create_directories(logs);
    const std::string name = logs + "/RURuzu.log";
    setenv(CProcess::kLogDirVariable, logs.c_str(), 1);

    // A link planted under the log's name: the file it points to keeps its content.
    const std::string victim = dir + "/victim.txt";
    { std::ofstream(victim) << "keep"; }
    ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
    // Still 0: a log that cannot be opened does not make initialisation fail.
    EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    { libRURuzuKernal::CStaticTime step(std::string("step")); }
    EXPECT_EQ(testsupport::ReadFileText(victim), "keep");
    ASSERT_EQ(unlink(name.c_str()), 0);

    // A FIFO (here with a reader, so that an open would not even block): nothing is written to
    // it; without a reader the open does not wait either.
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    // Without O_NONBLOCK, opening a FIFO for reading would wait here for a writer.
    const int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    { libRURuzuKernal::CStaticTime step(std::string("step")); }
    char byte = 0;
    // With nothing written, read gives 0 when no writer has the FIFO open and -1 when one has;
    // only a written byte gives 1.
    ASSERT_LE(read(reader, &byte, 1), 0) << "the FIFO was written";
    close(reader);
    // The reader is closed now, so an open for writing that waits for one would hang the test at
    // this call.
    EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    ASSERT_EQ(unlink(name.c_str()), 0);

    // The log works again once a regular file can take it.
    EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    EXPECT_NE(testsupport::ReadFileText(name).find("CProcess::InitRURuzuEx"), std::string::npos);
}

TEST_F(FrontEnd, TimingLogFolderTooLongToNameIsNoLog) {
    UseWorkingClassifiers();
    // A valid folder whose name takes over 1,023 bytes: cut to fit, it would name a file in a
    // folder above it.
    const std::string top = dir + "/long";
    // Each pass adds 151 characters, a slash and a 150-letter name, until the path has at least
    // 1,202. Starting from 40 characters, eight passes give 1,248. The single names stay short
    // enough for the file system, so only the whole path is too long.
    std::string folder = top;
    while (folder.size() < 1202) folder += "/" + std::string(150, 'a');
    std::filesystem::create_directories(folder);
    setenv(CProcess::kLogDirVariable, folder.c_str(), 1);
    EXPECT_EQ(process->InitRURuzu(nullptr, 2, data->WidePath().c_str()), 0);
    { libRURuzuKernal::CStaticTime step(std::string("step")); }
    // A shortened path would leave a regular file somewhere in this tree, so every entry has to be
    // a directory.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
    }
    EXPECT_FALSE(std::filesystem::exists(data->File("RURuzu.log")));
}

TEST_F(FrontEnd, NothingIsLoggedBeforeAFolderIsNamed) {
    // As at load: the timed steps that run before initialisation write nowhere, also where the
    // default path's folder exists.
    frontend::ResetMainProcess();
    // The folder exists and could take the file, so its absence at the end can only mean that
    // logging is off.
    libRURuzuKernal::CStaticTime::m_strLogPath = dir + "/RURuzu.log";
    EXPECT_EQ(MainProcess.LoadImageToMemory(L"none.jpg", 0), 1);
    { libRURuzuKernal::CStaticTime step(std::string("step")); }
    EXPECT_FALSE(std::filesystem::exists(dir + "/RURuzu.log"));
}

TEST_F(FrontEnd, KernelConfigurationFileIsOptional) {
    // An empty directory gives -1 and a missing file -2. Any file that parses gives 0, even one
    // without the Config element, so 0 does not tell that a value was found.
    EXPECT_EQ(process->SetDLKernalInfoType(L""), -1);
    EXPECT_EQ(process->SetDLKernalInfoType(data->WidePath()), -2);
    data->Write("IDCDF/RURuzuKernelConf.dat",
                testsupport::XmlNode("Config", {}, {testsupport::XmlNode("DLKernalInfoType", {{"value", "2"}})}));
    EXPECT_EQ(process->SetDLKernalInfoType(data->WidePath()), 0);
    data->WriteRaw("IDCDF/RURuzuKernelConf.dat", "<Other/>");
    EXPECT_EQ(process->SetDLKernalInfoType(data->WidePath()), 0);
}

TEST_F(FrontEnd, TemplatesLoadOnDemandByMainIdentifier) {
    // The first entry is a decoy: X1015.xml does hold template 1015, but its name does not start
    // with the number, so the search must pass it over and reach the third entry.
    data->Write("IDCDF/RURUZUS.xml", DataDirectory::TemplateList({"IDCDF/X1015.xml", "IDCDF/cards.v2/7.xml",
                                                                   "IDCDF/1015.xml"}));
    data->Write("IDCDF/X1015.xml", DataDirectory::CardTemplate(1015));
    Init(1);
    const std::wstring path = data->WidePath() + L"IDCDF/1015.xml";
    // The answers are 0 for a template already loaded, 1 for one that is listed but not loaded,
    // with its path left in m_strTemplatePath, and -1 for neither. The check itself loads nothing;
    // AddSingleTemplate does.
    EXPECT_EQ(process->CheckTemplateExist(1015), 1);
    EXPECT_EQ(process->m_strTemplatePath, path);
    EXPECT_EQ(process->CheckTemplateExist(7), 1);
    // No entry matches, yet m_strTemplatePath has changed to the last one of the list, so the path
    // means something only after a 1.
    EXPECT_EQ(process->CheckTemplateExist(99), -1);
    EXPECT_EQ(process->m_strTemplatePath, path);  // the last path looked at
    EXPECT_EQ(process->AddSingleTemplate(path), 0);
    EXPECT_EQ(process->CheckTemplateExist(1015), 0);
    EXPECT_EQ(process->CheckTemplateExist(18006), 0);  // fixed templates are loaded
    ASSERT_NE(process->FindTemplateGroup(1015), nullptr);
    EXPECT_EQ(process->FindTemplateGroup(1015)->front().nSubID, 1);
    EXPECT_EQ(process->AddSingleTemplate(data->WidePath() + L"IDCDF/none.xml"), 4);

    process->m_vecTemplatePath.clear();
    // 7 was listed but never loaded, so without the list it is unknown.
    EXPECT_EQ(process->CheckTemplateExist(7), -1);
}

// Only the file name counts, not its folders: in /d/v1.2/13 the dot belongs to a folder, and a
// name without an extension gives 0. A name that does not begin with a number gives 0 too, while a
// minus sign is read as part of the number.
TEST_F(FrontEnd, TemplateFileNameGivesItsMainIdentifier) {
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"/d/IDCDF/1015.xml", 1015}, {L"/d/IDCDF/X1015.xml", 0}, {L"1015.xml", 1015},
        {L"/d/v1.2/13", 0},           {L"/d/IDCDF/13.tar.xml", 13}, {L"/d/IDCDF/-4.xml", -4}};
    // A failure message shows the path's length, which differs in all six cases: 17 for the first,
    // 18 for the second.
    for (const auto& [path, id] : cases) EXPECT_EQ(CProcess::TemplateFileMainID(path), id) << path.size();
}

TEST_F(FrontEnd, ReloadReplacesEveryTemplate) {
    Init(1);
    const std::wstring path = data->WidePath() + L"IDCDF/1015.xml";
    EXPECT_EQ(process->ReLoadTemplate(path.c_str()), 0);
    // The fixed templates are gone as well, not only an older 1015.
    EXPECT_EQ(LoadedMainIDs(*process), std::vector<int>{1015});
    // The old templates are dropped even when the new file cannot be loaded, so a failed reload
    // leaves none.
    EXPECT_EQ(process->ReLoadTemplate((data->WidePath() + L"IDCDF/missing.xml").c_str()), 1);
    EXPECT_TRUE(process->m_vecTemplate.empty());
    EXPECT_EQ(process->CheckTemplateExist(1015), 1);  // the list still serves it
    data->WriteRaw("IDCDF/broken.xml", "<RURUZU><CRURuzuTemplate");
    EXPECT_EQ(process->ReLoadTemplate((data->WidePath() + L"IDCDF/broken.xml").c_str()), 1);
}

TEST_F(FrontEnd, MinorPathsAreListedAsWritten) {
    Init(1);
    const std::wstring list = data->Write("IDCDF/minor.xml", DataDirectory::TemplateList({"IDCDF/a.xml", "b.xml"}));
    EXPECT_EQ(process->GetMinorPath(list.c_str()), 0);
    // The entries stay relative, unlike those of m_vecTemplatePath, which carry the data directory
    // in front.
    EXPECT_EQ(process->m_vecMinorPath, (std::vector<CStdStr<wchar_t>>{L"IDCDF/a.xml", L"b.xml"}));
    const std::wstring empty = data->Write("IDCDF/empty.xml", testsupport::Root({}));
    // A list without entries answers 1 and also clears the paths of the earlier call.
    EXPECT_EQ(process->GetMinorPath(empty.c_str()), 1);
    EXPECT_TRUE(process->m_vecMinorPath.empty());
}
