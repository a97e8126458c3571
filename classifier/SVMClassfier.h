// Classifier descriptions: the XML file that lists the SVM classifiers of the library.
//
//   <vecSVMClassfier>                                    the first one at the top level
//     <SVMClassfier SVMID="" imageType="" sizeType="" name="" dataPath="">
//       <ID subClassFierID="" mainID="" subID="" name=""/>   one per class, in file order
//     </SVMClassfier>
//   </vecSVMClassfier>
//
// No attribute is required: a missing integer reads 0 and a missing text reads empty.  Integers
// are the leading number of the text (white space and a sign allowed, "12abc" reads 12, "abc"
// reads 0).  Elements of other names are skipped.  The readers always answer 1; an empty list is
// how a caller learns that nothing was found.
#pragma once

#include <string>
#include <vector>

#include "foundation/xml/Markup.h"

// One class: the SVM label and the card identifiers it stands for.
class CID {
public:
    CID() = default;
    ~CID() = default;

    int nLabel = 0;
    int nMainID = 0;
    int nSubID = 0;
    std::wstring strName;
};

// One classifier description.  dataPath is the model folder relative to the data directory;
// sizeType chooses the HOG window and is handed to the model.
class CSVMClassfier {
public:
    CSVMClassfier() = default;
    CSVMClassfier(const CSVMClassfier&) = default;
    CSVMClassfier& operator=(const CSVMClassfier&) = default;
    ~CSVMClassfier() = default;

    // Positioned on an "SVMClassfier" element: appends its "ID" children to vecID.  Always 1.
    int Read(libRURuzuKernal::CMarkup& xml);

    int nSVMID = -1;
    int nImageType = 0;
    int nSizeType = 0;
    std::wstring strName;
    std::wstring strDataPath;
    std::vector<CID> vecID;
};

class CSVMClassfierProcess {
public:
    CSVMClassfierProcess() = default;
    ~CSVMClassfierProcess() = default;

    // Loads a description file by wide path: 1 loaded, 0 when the path is null or too long, the
    // file cannot be read, or it is not well-formed XML (a damaged file is refused before any of
    // it is read).
    static int LoadFile(libRURuzuKernal::CMarkup& xml, const wchar_t* path);

    // From the top of a loaded document: appends every description of the first
    // "vecSVMClassfier" element in file order.  Always 1.
    static int ReadAllSVMClassfier(libRURuzuKernal::CMarkup& xml, std::vector<CSVMClassfier>& list);
};
