// The photograph zone search's working records, and the stages of the search that its files share
// (PhotoZone.h tells the search): ZoneMarks.cpp finds the marks of a grey working copy and the
// text's direction among them, ZoneLines.cpp joins the marks into lines, ZoneCandidates.cpp groups
// the lines into zones (FindPhotoZones).  Each function is told beside its definition.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "foundation/image/RawImage.h"

namespace frontend {
namespace photozone {

constexpr double kPi = 3.14159265358979323846;

// A grey working copy of a photograph or of a part of it (Reduced, Enlarged).
struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Sums of a w x h grid's values over boxes (an integral image, in T's arithmetic).
template <typename T>
class BoxSums {
public:
    template <typename At>
    BoxSums(int w, int h, At at) : w_(w), h_(h), integral_(static_cast<size_t>(w + 1) * (h + 1), 0) {
        for (int y = 0; y < h; ++y) {
            T row = 0;
            for (int x = 0; x < w; ++x) {
                row += at(x, y);
                integral_[static_cast<size_t>(y + 1) * (w + 1) + x + 1] = integral_[static_cast<size_t>(y) * (w + 1) + x + 1] + row;
            }
        }
    }
    // The sum within radius of (x, y), the box cut short at the grid's edges; area its pixels.
    T Around(int x, int y, int radius, int& area) const {
        const int y0 = std::max(0, y - radius), y1 = std::min(h_, y + radius + 1);
        const int x0 = std::max(0, x - radius), x1 = std::min(w_, x + radius + 1);
        area = (x1 - x0) * (y1 - y0);
        return integral_[static_cast<size_t>(y1) * (w_ + 1) + x1] - integral_[static_cast<size_t>(y0) * (w_ + 1) + x1] -
               integral_[static_cast<size_t>(y1) * (w_ + 1) + x0] + integral_[static_cast<size_t>(y0) * (w_ + 1) + x0];
    }

private:
    int w_, h_;
    std::vector<T> integral_;
};

// Storage whose elements are zero when allocated and left as they are when the storage grows:
// memory fresh from the system comes zeroed (calloc hands it over without clearing it again), so
// a label image of a photograph's size costs no pass of clearing before it is written.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    // Value-initialisation of an element is left to the zeroed memory.
    template <typename U>
    void construct(U*) {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const { return false; }
};

// The marks' labels, a working copy's pixel each (the mark's index + 1, 0 paper).
using Labels = std::vector<int32_t, ZeroedAllocator<int32_t>>;

// A dark mark of the working copy (Components): its box, pixels and centre, and once projected
// (ProjectMarks) its extents along the text direction and across it.
struct Mark {
    int left, top, right, bottom;  // box, inclusive
    int count;
    double cx, cy;                 // centre of the box
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;  // extents along and across the text direction
    int Size() const { return std::max(right - left, bottom - top) + 1; }
    double Along() const { return (u0 + u1) / 2; }
    double Across() const { return (v0 + v1) / 2; }
    double Height() const { return v1 - v0 + 1; }
};

// A chain of marks along the text direction.
struct Line {
    std::vector<size_t> members;
    double height = 0;     // the height of its tall marks
    double slope = 0, intercept = 0;  // v = intercept + slope * u through the centres
    double pitch = 0;      // the median spacing of its marks' centres
    double u0 = 0, u1 = 0; // extent along
    int characters = 0;
    std::vector<size_t> joins;  // where pieces joined over a gap begin (indices into members)
    double AcrossAt(double u) const { return intercept + slope * u; }
};

// ---- Finding the marks (ZoneMarks.cpp) ----

Grey Reduced(const CRawImage& image, int factor, int left = 0, int top = 0, int width = -1, int height = -1);
Grey ReducedBy(const CRawImage& image, double factor);
Grey Enlarged(const Grey& grey, int factor);
// Which of a dark copy's brightest greys Brightened takes for its paper: the brightest hundredth
// (a page filling a good part of the frame) or the brightest thousandth (a document small in the
// frame, whose paper covers less than a hundredth of it).
enum class DarkPaper { kBrightHundredth, kBrightThousandth };
bool Brightened(const Grey& grey, Grey& out, DarkPaper paper = DarkPaper::kBrightHundredth);
// A copy's greys: its darkest thousandth, its brightest hundredth and its brightest thousandth.
struct GreySpan {
    int black = 0, bright = 255, brightest = 255;
};
GreySpan SpanOf(const Grey& grey);
bool LitFlat(const GreySpan& span);
bool Stretched(const Grey& grey, Grey& out);
bool WithoutRules(const Grey& grey, Grey& out);
std::vector<uint8_t> DarkMarks(const Grey& grey, int radius);
std::vector<Mark> Components(const std::vector<uint8_t>& marks, int w, int h, Labels& labels);
double TextDirection(const std::vector<Mark>& marks, const std::vector<size_t>& kept, int w, int h, double& second,
                     std::vector<double>* others = nullptr);
void ProjectMarks(std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w,
                  double c, double s);

// ---- Joining them into lines (ZoneLines.cpp) ----

double FittedPitch(const std::vector<Mark>& marks, const Line& line);
std::vector<double> CharacterCentres(const std::vector<Mark>& marks, const std::vector<size_t>& members, double height);
std::vector<Line> Chain(const std::vector<Mark>& marks, std::vector<size_t> kept);
void TrimToNeighbours(const std::vector<Mark>& marks, std::vector<Line>& lines);
void CarryOnLines(const std::vector<Mark>& marks, const std::vector<size_t>& kept, const Labels& labels, int w,
                  double c, double s, std::vector<Line>& lines);

}  // namespace photozone
}  // namespace frontend
