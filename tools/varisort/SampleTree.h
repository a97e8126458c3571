// The sample folder of the classifier's training tool: one subfolder per class, named by its
// label (decimal digits), holding that class's images.  ReadSampleTree checks the folder and
// collects the images; SampleList writes them as the library's sample list.
#pragma once

#include <string>
#include <vector>

namespace varisorttool {

struct SampleClass {
    std::string folder;  // the subfolder's name, as found
    int label = 0;
    std::vector<std::string> images;  // absolute paths, sorted
};

// Reads the sample folder: classes sorted by label.  Empty with a message for a folder that
// does not exist or is no folder, a subfolder whose name is not a label (digits, at most nine),
// two subfolders of one label ("7" and "007"), a class without images, an image path holding a
// line break, or no class at all.  Files directly in the folder and files of other kinds in a
// class folder are skipped, each with a note.
std::vector<SampleClass> ReadSampleTree(const std::string& folder, std::string& error,
                                        std::vector<std::string>& notes);

// The library reads a sample's label at the byte after its sample list's own folder (the list
// lies in a root folder and each sample in a label folder of it).  The list goes into listFolder
// (named fileName); the shorter of the two folder texts is lengthened by repeating its last "/"
// (which paths ignore) so that every label starts at that byte.  Returns the list's path and
// fills text with its lines.
std::string SampleList(const std::string& sampleFolder, const std::string& listFolder, const std::string& fileName,
                       const std::vector<SampleClass>& classes, std::string& text);

}  // namespace varisorttool
