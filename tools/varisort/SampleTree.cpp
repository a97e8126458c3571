/*
 * Turns a folder of labelled image folders into sorted classes, then into the text of a list file
 * with one image path per line. ReadSampleTree scans a single level of label folders and gathers
 * the images in each; its result feeds SampleList, which builds the text and the list's path but
 * writes nothing to disk. Both take the same sample folder and normalise it with FolderText,
 * because SampleList swaps the root prefix of each image by length alone.
 */
#include "SampleTree.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace varisorttool {
namespace {

bool IsImage(const fs::path& path) {
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative char values. ".JPG"
    // is matched as ".jpg".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp" || ext == ".webp";
}

// The label a folder name gives: digits only, at most nine of them; -1 otherwise.
int LabelOf(const std::string& name) {
    // Nine digits always fit a 32-bit int, while a longer run could make stoi throw. Leading zeros
    // are accepted, so "007" gives 7.
    if (name.empty() || name.size() > 9) return -1;
    for (char c : name)
        if (c < '0' || c > '9') return -1;
    return std::stoi(name);
}

// An absolute folder text without a trailing separator ("" for the root).
std::string FolderText(const std::string& folder) {
    std::error_code ec;
    std::string text = fs::weakly_canonical(fs::absolute(folder), ec).string();
    // If the path cannot be resolved on disk, fall back to a purely textual cleanup that leaves
    // symbolic links as they are.
    if (ec) text = fs::absolute(folder).lexically_normal().string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

// On failure error is set and the result is empty. Notes are appended, never cleared, and may be
// filled even when the call fails.
std::vector<SampleClass> ReadSampleTree(const std::string& folder, std::string& error,
                                        std::vector<std::string>& notes) {
    error.clear();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "sample folder " + folder + (fs::exists(folder, ec) ? " is not a folder" : " does not exist");
        return {};
    }
    const std::string root = FolderText(folder);
    std::map<int, SampleClass> byLabel;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) {
        error = "sample folder " + folder + " cannot be read: " + ec.message();
        return {};
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory(ec)) {
            notes.push_back("skipped " + entry.path().string() + ": samples belong in label folders");
            continue;
        }
        const int label = LabelOf(name);
        if (label < 0) {
            error = "folder " + entry.path().string() + " is not a label: class folders are named by digits (at most 9)";
            return {};
        }
        // Distinct names can collide, such as "7" and "07". This must come before the operator[]
        // below, which would return the existing class and overwrite its folder.
        if (byLabel.count(label)) {
            error = "folders " + byLabel[label].folder + " and " + name + " name the same label " + std::to_string(label);
            return {};
        }
        SampleClass& sampleClass = byLabel[label];
        sampleClass.folder = name;
        sampleClass.label = label;
        for (fs::directory_iterator it(entry.path(), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            if (!it->is_regular_file(ec) || !IsImage(it->path())) {
                notes.push_back("skipped " + path + ": not a JPEG, PNG, BMP or WebP file");
                continue;
            }
            // The list has one path per line, so a line break would split an entry.
            if (path.find_first_of("\r\n") != std::string::npos) {
                error = "image path holds a line break: " + path;
                return {};
            }
            sampleClass.images.push_back(root + "/" + name + "/" + it->path().filename().string());
        }
        if (ec) {
            error = "folder " + entry.path().string() + " cannot be read: " + ec.message();
            return {};
        }
        if (sampleClass.images.empty()) {
            error = "class folder " + entry.path().string() + " holds no images";
            return {};
        }
        // Directory iteration order is unspecified; sorting makes the result repeatable.
        std::sort(sampleClass.images.begin(), sampleClass.images.end());
    }
    if (byLabel.empty()) {
        error = "sample folder " + folder + " has no class folders (one folder per label, named by its digits)";
        return {};
    }
    std::vector<SampleClass> classes;
    // The map yields numeric label order, so 9 precedes 10 although the folder names sort the
    // other way.
    for (auto& [label, sampleClass] : byLabel) classes.push_back(std::move(sampleClass));
    return classes;
}

// Pads the shorter folder with slashes so both prefixes have equal length. With samples in
// "/data/s" and the list in "/out", image "/data/s/3/a.png" is listed unchanged and the returned
// path starts with "/out///".
std::string SampleList(const std::string& sampleFolder, const std::string& listFolder, const std::string& fileName,
                       const std::vector<SampleClass>& classes, std::string& text) {
    std::string root = FolderText(sampleFolder);
    std::string list = FolderText(listFolder);
    if (root.size() < list.size())
        root.append(list.size() - root.size(), '/');
    else
        list.append(root.size() - list.size(), '/');
    text.clear();
    // The cut needs the unpadded length, since root may have grown above.
    const std::string original = FolderText(sampleFolder);
    for (const SampleClass& sampleClass : classes)
        for (const std::string& image : sampleClass.images) text += root + image.substr(original.size()) + "\n";
    return list + "/" + fileName;
}

}  // namespace varisorttool
