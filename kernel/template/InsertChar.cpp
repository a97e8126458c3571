#include "kernel/template/InsertChar.h"

namespace libRURuzuKernal {

bool CInsertChar::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CInsertChar)) return false;
    nInsertType = xmlread::Int(xml, attrN_nInsertType);
    nMinSpace = xmlread::Int(xml, attrN_nMinSpace);
    nMaxSpce = xmlread::Int(xml, attrN_nMaxSpce);
    nCharPos = xmlread::Int(xml, attrN_nCharPos);
    strInsert = xmlread::Text(xml, attrN_strInsert);
    return true;
}

bool CInsertChar::ReadAllInfo(CMarkup& xml, std::vector<CInsertChar>& list) {
    CInsertChar working;
    xmlread::List(xml, mark_vecCInsertChar, list, working);
    return true;
}

}  // namespace libRURuzuKernal
