// The readers of the card and region information files.  Their element and attribute names are
// fixed texts; every record is read into a fresh object, so nothing carries over.
#include "kernel/template/CardInfo.h"

#include "kernel/template/RURuzuTemplate.h"

namespace libRURuzuKernal {

namespace {

// After the file was opened with openStatus: appends one record per element of the root "RURUZU",
// read fills a record from the current element.  0, the open status, or -3 when the list is empty.
template <class Record, class ReadRecord>
int ReadInfoRecords(CMarkup& xml, int openStatus, const wchar_t* element, std::vector<Record>& list,
                    ReadRecord&& read) {
    if (openStatus != 0) return openStatus;
    if (xmlread::FindRoot(xml, CRURuzuTemplate::mark_RURUZU)) {
        xmlread::Inside(xml, [&] {
            while (xmlread::Find(xml, element)) {
                Record record;
                read(record);
                list.push_back(std::move(record));
            }
        });
    }
    return list.empty() ? -3 : 0;
}

}  // namespace

int CRURuzuTemplate::ReadCardInfo(const wchar_t* path, std::vector<CCardDescripInfo>& list) {
    CMarkup xml;
    return ReadInfoRecords(xml, OpenListFile(xml, path), L"CardInfo", list, [&xml](CCardDescripInfo& info) {
        info.chnName = xmlread::Text(xml, L"chnName");
        info.engName = xmlread::Text(xml, L"engName");
        info.mainId = xmlread::Int(xml, L"mainId");
        info.autoClass = xmlread::TextOne(xml, L"autoClass");
        info.regionCode = xmlread::Int(xml, L"regionCode");
        info.sizeType = xmlread::Int(xml, L"sizeType");
    });
}

int CRURuzuTemplate::ReadRegionInfo(const wchar_t* path, std::vector<CCountryRegionInfo>& list) {
    CMarkup xml;
    return ReadInfoRecords(xml, OpenListFile(xml, path), L"RegionInfo", list, [&xml](CCountryRegionInfo& info) {
        info.chnName = xmlread::Text(xml, L"chnName");
        info.engName = xmlread::Text(xml, L"engName");
        info.code = xmlread::Int(xml, L"code");
    });
}

}  // namespace libRURuzuKernal
