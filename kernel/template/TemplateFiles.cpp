// The readers of template list files and template files.
#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

// Status shared by the list readers: -1 when the file does not load, which includes a null path,
// and -2 when it loads but m_strCurrentPath is empty. The load is tested first, so -1 wins when
// both apply.
int CRURuzuTemplate::OpenListFile(CMarkup& xml, const wchar_t* path) const {
    if (!xmlread::LoadFile(xml, path)) return -1;
    if (m_strCurrentPath.empty()) return -2;
    return 0;
}

void CRURuzuTemplate::AppendListedPaths(CMarkup& xml, std::vector<CStdStr<wchar_t>>& paths, bool prefix) const {
    while (xmlread::Find(xml, mark_TemplatePath)) {
        const CStdStr<wchar_t> listed = xmlread::DataText(xml);
        // The two strings are joined as they stand, so the current path must bring its own
        // separator: "forms/" and "a.xml" give "forms/a.xml", but "forms" gives "formsa.xml".
        paths.push_back(prefix ? m_strCurrentPath + listed : listed);
    }
}

// Reads the first template of the file into this object. A null path answers 0 just like success;
// a failed load, a missing root and a root without a template all answer 1.
int CRURuzuTemplate::LoadSingleTemplate(const wchar_t* path) {
    if (!path) return 0;
    CMarkup xml;
    if (!xmlread::LoadFile(xml, path)) return 1;
    if (!xmlread::FindRoot(xml, mark_RURUZU)) return 1;
    bool found = false;
    xmlread::Inside(xml, [&] { found = ReadSingleTemplate(xml); });
    return found ? 0 : 1;
}

int CRURuzuTemplate::ReadRURuzuTemplate(const wchar_t* path, std::vector<Group>& groups,
                                        std::vector<CProcessImage>& steps) {
    if (!path) return 0;
    CMarkup xml;
    if (!xmlread::LoadFile(xml, path)) return -1;
    if (!xmlread::FindRoot(xml, mark_RURUZU)) return 0;
    // Groups already in the caller's vector lie below this mark and survive the rollback.
    const size_t before = groups.size();
    bool expanded = true;
    xmlread::Inside(xml, [&] {
        CProcessImage::ReadAllProcessInfo(xml, steps);
        // One working template reads every element of the file, so a member that an element
        // sets only conditionally keeps the value of the template read before it.
        CRURuzuTemplate working;
        while (expanded && working.ReadSingleTemplate(xml)) expanded = ExpandTemplate(working, groups);
    });
    if (expanded) return 0;
    groups.resize(before);  // a refused file contributes nothing
    return -1;
}

// A nonzero flag takes path as one template file; zero takes it as a list file whose entries are
// queued in m_vecTemplateFile.
int CRURuzuTemplate::ReadRURuzuTemplates(const wchar_t* path, std::vector<Group>& groups,
                                         std::vector<CProcessImage>& steps, int flag) {
    if (!path) return 0;
    if (flag != 0) {
        m_vecTemplateFile.push_back(path);
    } else {
        CMarkup xml;
        if (const int status = OpenListFile(xml, path)) return status;
        if (xmlread::FindRoot(xml, mark_RURUZU)) {
            xmlread::Inside(xml, [&] {
                // Process steps come first because the search only moves forward; steps placed
                // after the first listed path would be missed if the order were swapped.
                CProcessImage::ReadAllProcessInfo(xml, steps);
                AppendListedPaths(xml, m_vecTemplateFile, true);
            });
        }
    }
    for (const CStdStr<wchar_t>& file : m_vecTemplateFile) {
        CRURuzuTemplate loaded;
        // Each file gets a new object, so no member carries over between files. The first failure
        // stops the run with 1, and groups is not cut back here.
        if (loaded.LoadSingleTemplate(file.c_str()) != 0 || !ExpandTemplate(loaded, groups)) return 1;
    }
    return 0;
}

// Paths are appended as written in the list, without the current path, yet OpenListFile still
// demands that one is set.
int CRURuzuTemplate::StoreMinorTemplatePath(const wchar_t* path, std::vector<CStdStr<wchar_t>>& paths) {
    CMarkup xml;
    if (const int status = OpenListFile(xml, path)) return status;
    if (xmlread::FindRoot(xml, mark_RURUZU)) {
        xmlread::Inside(xml, [&] { AppendListedPaths(xml, paths, false); });
    }
    return 0;
}

int CRURuzuTemplate::ReadTemplateList(const wchar_t* path, std::vector<CProcessImage>& steps,
                                      std::vector<CStdStr<wchar_t>>& paths) {
    CMarkup xml;
    if (const int status = OpenListFile(xml, path)) return status;
    if (xmlread::FindRoot(xml, mark_RURUZU)) {
        xmlread::Inside(xml, [&] {
            CProcessImage::ReadAllProcessInfo(xml, steps);
            AppendListedPaths(xml, paths, true);
        });
    }
    // The test covers the whole vector, so entries the caller passed in also prevent -3.
    return paths.empty() ? -3 : 0;
}

}  // namespace libRURuzuKernal
