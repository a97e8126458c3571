// Reading classifier description files (see SVMClassfier.h).
#include "classifier/SVMClassfier.h"

#include "classifier/ClassifierPaths.h"
#include "foundation/text/CommanfuncRURuzu.h"

using libRURuzuKernal::CMarkup;

namespace {

std::wstring Text(const CMarkup& xml, const wchar_t* name) {
    const CStdStr<wchar_t> value = xml.GetAttrib(name);
    return std::wstring(value.c_str());
}

int Int(const CMarkup& xml, const wchar_t* name) { return CCommanfuncRURuzu::Wtoi(Text(xml, name).c_str()); }

}  // namespace

int CSVMClassfier::Read(CMarkup& xml) {
    // If the element cannot be entered there is no level to leave, so OutOfElem is skipped.
    if (!xml.IntoElem()) return 1;
    while (xml.FindElem(L"ID")) {
        CID id;
        id.nLabel = Int(xml, L"subClassFierID");
        id.nMainID = Int(xml, L"mainID");
        id.nSubID = Int(xml, L"subID");
        id.strName = Text(xml, L"name");
        vecID.push_back(std::move(id));
    }
    // Returns to the element the caller was on, so that its next FindElem goes on to the following
    // sibling.
    xml.OutOfElem();
    return 1;
}

int CSVMClassfierProcess::LoadFile(CMarkup& xml, const wchar_t* path) {
    const std::string narrow = varisort::Utf8Path(path);
    // An empty result stands for a path that is null or too long, and is refused before Load.
    if (narrow.empty()) return 0;
    return xml.Load(narrow.c_str()) ? 1 : 0;
}

int CSVMClassfierProcess::ReadAllSVMClassfier(CMarkup& xml, std::vector<CSVMClassfier>& list) {
    if (!xml.FindElem(L"vecSVMClassfier")) return 1;
    if (!xml.IntoElem()) return 1;
    while (xml.FindElem(L"SVMClassfier")) {
        // A new object for each element, so no class entries carry over from the one before.
        CSVMClassfier description;
        description.nSVMID = Int(xml, L"SVMID");
        description.nImageType = Int(xml, L"imageType");
        description.nSizeType = Int(xml, L"sizeType");
        description.strName = Text(xml, L"name");
        description.strDataPath = Text(xml, L"dataPath");
        // Comes after the attributes because it steps into the children, while the attributes are
        // read from the element itself.
        description.Read(xml);
        list.push_back(std::move(description));
    }
    xml.OutOfElem();
    return 1;
}
