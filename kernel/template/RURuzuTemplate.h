// CRURuzuTemplate: one card template (one kind of identity document) as read from the template
// files of the data directory, and the readers of those files.
//
// A template list file ("RURUZU" root) names template files ("TemplatePath" elements, relative
// to the data directory); a template file ("RURUZU" root) holds one or more "CRURuzuTemplate"
// elements.  Each template element is read into one working template and expanded into a group:
// one template per sub-template ("CSubTemplate", replacing and adding regions, output fields,
// derive units, anchors and merge rules), or the template itself with nSubID 1.  Regions come
// out sorted by nProcessOrder.
//
// The readers answer the status codes of the template loading: 0 success, -1 (or 1 for a single
// template file) the file cannot be read, is not well-formed XML or expands beyond
// kMaxExpandedRecords, -2 no data directory set, -3 nothing listed.  A file that fails to load contributes nothing.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/Anchor.h"
#include "kernel/template/CardInfo.h"
#include "kernel/template/DeriveUnit.h"
#include "kernel/template/DetectTextLine.h"
#include "kernel/template/MergeUnit.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/RecogUnit.h"
#include "kernel/template/Region.h"
#include "kernel/template/SubTemplate.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

// A member that belongs to the object doing the reading rather than to the template it reads:
// copying or moving a template leaves the target's value as it was (empty in a new copy).
template <class T>
class ReaderState : public T {
public:
    using T::T;
    using T::operator=;
    ReaderState() = default;
    ReaderState(const ReaderState&) : T() {}
    ReaderState(ReaderState&&) noexcept : T() {}
    ReaderState& operator=(const ReaderState&) { return *this; }
    ReaderState& operator=(ReaderState&&) noexcept { return *this; }
};

// A regular-expression rule of an output field whose pattern did not compile (invalid, or over
// the engine's limits); the rule does nothing, and the template lists it for the front end.
struct CPatternProblem {
    int nIndex = -1;             // nIndex of the output field holding the rule
    CStdStr<wchar_t> cellName;   // that field's name
    CStdStr<wchar_t> pattern;    // the refused pattern as written
    CStdStr<wchar_t> message;    // why it was refused
};

class CRURuzuTemplate {
public:
    static inline const wchar_t* const mark_RURUZU = L"RURUZU";
    static inline const wchar_t* const mark_TemplatePath = L"TemplatePath";
    static inline const wchar_t* const mark_CRURuzuTemplate = L"CRURuzuTemplate";
    static inline const wchar_t* const attrN_nMainDocumentID = L"nMainDocumentID";
    static inline const wchar_t* const attrN_chDocumentName = L"chDocumentName";
    static inline const wchar_t* const attrN_engDocumentName = L"engDocumentName";
    static inline const wchar_t* const attrN_bVariableName = L"bVariableName";
    static inline const wchar_t* const attrN_imageSizeType = L"imageSizeType";

    typedef std::vector<CRURuzuTemplate> Group;

    int nMainDocumentID = 0;  // main identifier; -1 marks a working template without recognition
    int nSubID = 0;           // sub-template this template was expanded from (1: none)
    wchar_t chDocumentName[kDocumentNameSize] = {};   // document name in the local language
    wchar_t engDocumentName[kDocumentNameSize] = {};  // document name in English
    int imageSizeType = 0;                            // aspect-ratio class of the card
    bool m_bReconverted = false;  // run time: the image set was re-anchored on a reference line
    std::vector<CAutoProcess::AutoProcessMode> vecAutoProcess;  // automatic-processing groups
    std::vector<CProcessImage> vecProcessImage;                 // the template's own steps
    std::vector<CRegion> vecRegion;            // regions, in ascending nProcessOrder after reading
    std::vector<CSubTemplate> vecSubTemplate;  // variants; empty in every template handed out
    std::vector<CDeriveUnit> vecDeriveUnit;    // rules that cut output text out of another field
    std::vector<CAnchor> vecAnchor;            // anchors (named positions) of the card
    std::vector<COutPutResult> vecOutPutResult;  // output fields
    std::vector<CRecogUnit> m_vecAllRecogUnit;   // run time: all units collected by the field stage
    std::vector<CMergeUnit> vecMergeUnit;        // merge rules applied to the output fields
    std::vector<CDetectTextLine> vecDetectTextLine;  // whole-image text-line detectors
    ReaderState<CStdStr<wchar_t>> m_strCurrentPath;  // reader state: the data directory
    ReaderState<std::vector<CStdStr<wchar_t>>> m_vecTemplateFile;  // reader state: files to read
    bool bVariableName = false;  // the document name depends on the issuing country
    // Patterns of the template's output fields (its own and its sub-templates') that did not
    // compile, in file order; refilled by every ReadSingleTemplate.
    std::vector<CPatternProblem> m_vecPatternProblem;

    // ---- One template element ----

    // Reads the next "CRURuzuTemplate" sibling into this object; nSubID is not touched.
    bool ReadSingleTemplate(CMarkup& xml);
    // Empties vecSubTemplate and reads the "CSubTemplate" children of the next "vecSubTemplate",
    // each into a fresh sub-template.  Always true.
    bool ReadAllSubTemplate(CMarkup& xml);
    bool SaveSingleTemplate(CMarkup&) { return true; }

    // ---- Template files ----

    // Reads the first "CRURuzuTemplate" of the file's root "RURUZU" into this object: 0, or 1
    // when the file cannot be loaded or holds no such element (this object is then unchanged).
    // A null path reads nothing and answers 0.
    int LoadSingleTemplate(const wchar_t* path);
    // Reads every template of one template file, expands each into a group and appends the groups;
    // the file's own "vecProcessImage" replaces steps.  0 (also for a null path or a file without
    // root "RURUZU"), -1 the file cannot be loaded or a template of it expands beyond
    // kMaxExpandedRecords (the file then appends no group).
    int ReadRURuzuTemplate(const wchar_t* path, std::vector<Group>& groups, std::vector<CProcessImage>& steps);
    // flag 0: path is a template list file whose listed files (prefixed with the data directory)
    // are added to m_vecTemplateFile; otherwise path itself is added.  Then every file of
    // m_vecTemplateFile is loaded, expanded and appended.  0 (also for a null path), -1 the list
    // file cannot be loaded, -2 no data directory (list mode), 1 a template file cannot be loaded or
    // expands beyond kMaxExpandedRecords (the groups of the files before it stay appended).
    int ReadRURuzuTemplates(const wchar_t* path, std::vector<Group>& groups, std::vector<CProcessImage>& steps,
                            int flag);
    // Appends the text of every "TemplatePath" of the list file, as written.  0, -1, -2.
    int StoreMinorTemplatePath(const wchar_t* path, std::vector<CStdStr<wchar_t>>& paths);
    // Reads a template list file: its "vecProcessImage" replaces steps and the data directory +
    // every "TemplatePath" is appended to paths.  0, -1, -2, or -3 when paths is empty afterwards.
    int ReadTemplateList(const wchar_t* path, std::vector<CProcessImage>& steps, std::vector<CStdStr<wchar_t>>& paths);

    // ---- Card and region information files (appended to list; 0, -1, -2, -3 list empty) ----

    int ReadCardInfo(const wchar_t* path, std::vector<CCardDescripInfo>& list);
    int ReadRegionInfo(const wchar_t* path, std::vector<CCountryRegionInfo>& list);

    // ---- Look-ups ----

    int SetCurrentPath(const CStdStr<wchar_t>& path);
    static bool CompareRegionOrder(const CRegion& a, const CRegion& b) { return a.nProcessOrder < b.nProcessOrder; }
    // Index of the first output field whose cellName equals name exactly; -1 when there is none.
    int GetOutputResultIndex(const CStdStr<wchar_t>& name) const;
    // Positions (region, line, unit) of the first recognition unit whose nIndex is unitIndex, in
    // region, line and unit order; false (outputs untouched) when there is none.
    bool GetLayerIndex(int unitIndex, int& region, int& line, int& unit) const;

private:
    // Refills m_vecPatternProblem from the rules of the output fields just read.
    void CollectPatternProblems();
    // Loads a list or information file and checks the data directory: 0, -1, -2.
    int OpenListFile(CMarkup& xml, const wchar_t* path) const;
    // Appends the data directory + every "TemplatePath" of the current level to paths.
    void AppendListedPaths(CMarkup& xml, std::vector<CStdStr<wchar_t>>& paths, bool prefix) const;
};

// Largest expansion of one template element: the records (regions, lines, recognition units,
// output fields, derive units, anchors and merge rules) of all its variants together.  Each
// variant is a full template, so a file of n sub-templates over m records costs n x m; beyond
// this limit the element is refused and its file fails to load (-1, or 1 for a listed file)
// instead of costing minutes and gigabytes.
constexpr size_t kMaxExpandedRecords = 50000;

// Expands the working template just read into its group (one template per sub-template, or the
// template itself with nSubID 1) and appends the group to groups.  The working template is left
// as the last variant, as the next template element of the same file is read over it.  False,
// with groups and working unchanged, when the expansion would exceed kMaxExpandedRecords.
bool ExpandTemplate(CRURuzuTemplate& working, std::vector<CRURuzuTemplate::Group>& groups);

// Templates are never written back: writes nothing and answers 1.
inline int SaveRURuzuTemplate(wchar_t*, const std::vector<CRURuzuTemplate>&) { return 1; }

}  // namespace libRURuzuKernal
