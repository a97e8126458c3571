// The vocabulary of the classifier description files ("IDCDF/IDKClassifier.xml",
// "IDCDF/IDKClassifierMRZ.xml" and their "_S" variants), in one place for every reader:
//
//   Classifier bMRZ nPlatform                       root; bMRZ a number (not 0: zone classifier),
//                                                   nPlatform 2 makes the card classifier read
//                                                   the templates
//     FilterList                                    required
//       Filter Index Type ValidThresh               repeated, run in document order; Type 1 size,
//                                                   2 text, 3 image classifier
//         SizeInfoList / SizeInfo Type Width Height        size filter (thousandths of an inch)
//         RecogInfo MainID SubID / ValidFieldIndex (text)  text filter: the reading template and
//                                                          the output fields that form the lines
//         ClassInfoList / ClassInfo Type / TextLine (text) text filter: the text classes
//         vecSVMClassfier / SVMClassfier SVMID dataPath configPath name   image-classifier filter
//     TemplateList                                  after FilterList; required when templates are
//                                                   read
//       Template MainID SubID Name IsBase Enable SizeType   repeated; IsBase and Enable are true
//                                                           only for exactly "1"
//         FilterInfoList / FilterInfo Index Type    optional; Type 2 text feature, 3 image-
//                                                   classifier feature
//           ClassInfo Type / TextInfo / TextLine    text feature: one pattern list per TextInfo
//           SVMFilter classfierID                   image-classifier feature
//
// Siblings are found forward only, so they must stand in the order listed.  Numbers are the
// leading decimal number of the text (a missing attribute reads 0).
#pragma once

namespace libRURuzuKernal {
namespace classifierxml {

inline constexpr const wchar_t* mark_Classifier = L"Classifier";
inline constexpr const wchar_t* attrN_bMRZ = L"bMRZ";
inline constexpr const wchar_t* attrN_nPlatform = L"nPlatform";

inline constexpr const wchar_t* mark_FilterList = L"FilterList";
inline constexpr const wchar_t* mark_Filter = L"Filter";
inline constexpr const wchar_t* attrN_Index = L"Index";
inline constexpr const wchar_t* attrN_Type = L"Type";
inline constexpr const wchar_t* attrN_ValidThresh = L"ValidThresh";

inline constexpr const wchar_t* mark_SizeInfoList = L"SizeInfoList";
inline constexpr const wchar_t* mark_SizeInfo = L"SizeInfo";
inline constexpr const wchar_t* attrN_Width = L"Width";
inline constexpr const wchar_t* attrN_Height = L"Height";

inline constexpr const wchar_t* mark_RecogInfo = L"RecogInfo";
inline constexpr const wchar_t* attrN_MainID = L"MainID";
inline constexpr const wchar_t* attrN_SubID = L"SubID";
inline constexpr const wchar_t* mark_ValidFieldIndex = L"ValidFieldIndex";
inline constexpr const wchar_t* mark_ClassInfoList = L"ClassInfoList";
inline constexpr const wchar_t* mark_ClassInfo = L"ClassInfo";
inline constexpr const wchar_t* mark_TextInfo = L"TextInfo";
inline constexpr const wchar_t* mark_TextLine = L"TextLine";

inline constexpr const wchar_t* mark_vecSVMClassfier = L"vecSVMClassfier";
inline constexpr const wchar_t* mark_SVMClassfier = L"SVMClassfier";
inline constexpr const wchar_t* attrN_SVMID = L"SVMID";
inline constexpr const wchar_t* attrN_dataPath = L"dataPath";
inline constexpr const wchar_t* attrN_configPath = L"configPath";
inline constexpr const wchar_t* attrN_name = L"name";

inline constexpr const wchar_t* mark_TemplateList = L"TemplateList";
inline constexpr const wchar_t* mark_Template = L"Template";
inline constexpr const wchar_t* attrN_Name = L"Name";
inline constexpr const wchar_t* attrN_IsBase = L"IsBase";
inline constexpr const wchar_t* attrN_Enable = L"Enable";
inline constexpr const wchar_t* attrN_SizeType = L"SizeType";
inline constexpr const wchar_t* mark_FilterInfoList = L"FilterInfoList";
inline constexpr const wchar_t* mark_FilterInfo = L"FilterInfo";
inline constexpr const wchar_t* mark_SVMFilter = L"SVMFilter";
inline constexpr const wchar_t* attrN_classfierID = L"classfierID";

}  // namespace classifierxml
}  // namespace libRURuzuKernal
