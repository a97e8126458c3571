/* Varisort: the image classifier library (libVarisort.so).
 *
 * A classifier is named by an SVM id.  Its description (an XML file of "SVMClassfier" entries)
 * gives the folder of its model relative to the data directory, an image type, a size type and
 * the classes, each class mapping an SVM label to a card's (main id, sub id).  Prediction makes
 * the HOG features of a grey image, classifies them with the classifier's model and keeps the
 * label and a confidence of 0 to 100; the caller then asks for the ids and the confidence.
 *
 * Calling order:
 *   1. InitVarisort once with the data directory (its text is followed directly by each
 *      description's data path, so it normally ends with "/").
 *   2. GetVarsortInfo for every SVM id that will be used: this registers its description.  Ask
 *      with a null buffer and a capacity of 0 first (answer 2, the capacity needed written
 *      back), then with a buffer of that many ints (answer 0).  A model present in its folder
 *      is read then and kept; one that does not load fails the registration (answer 1).
 *   3. Per image: PredictImageMemory or PredictImageFile, then GetOutputID and GetConf.  A model
 *      not read yet is read from its folder at the first prediction of its SVM id and kept.
 *   4. FreeVarisort when done.
 * Each InitVarisort holds the one classifier until a FreeVarisort gives the hold back: several
 * users in one process (copies of a program's library, each initialising and freeing it) share
 * it, and it is released with the last of them.
 * TrainImage and TestImage need no initialisation: they train a model from a sample list into a
 * folder, and test the model of a folder on a sample list.  The library keeps one classifier for
 * the whole process, unlocked: call it from one thread at a time.  It never prints.
 *
 * Wide text is wchar_t (UTF-32 on Linux).  Pixel rows handed to PredictImageMemory are the
 * caller's and are copied: height rows, top row first, each (width * bitCount / 8) bytes padded
 * to a multiple of 4 (24-bit pixels in blue, green, red order).
 *
 * Sample lists (TrainImage, TestImage): a UTF-8 text file in a root folder, one image path a
 * line (nothing trimmed, "\r" included).  A sample's label is the run of digits that begins in
 * its path right after as many bytes as the list's own folder takes with its last separator
 * ("/" or "\"): for the list /data/train/list.txt the line /data/train/12/a.png has label 12.
 * Reports are tab-separated UTF-8 files written into the run's folder: "TrainImageInfo.txt" or
 * "TestImageInfo.txt" (samples per label), and for a test "PredictResult.txt" (samples, correct
 * samples, accuracy in percent and average clock ticks per label) and "error.txt" (each wrongly
 * classified sample's path, a tab and the label it got).
 */
#ifndef VARISORT_VARISORT_H
#define VARISORT_VARISORT_H

#include <wchar.h>

#ifdef __cplusplus
#define VARISORT_EXTERN_C extern "C"
#else
#include <stdbool.h>
#define VARISORT_EXTERN_C
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VARISORT_API VARISORT_EXTERN_C __attribute__((visibility("default")))
#else
#define VARISORT_API VARISORT_EXTERN_C
#endif

/* Results shared by the prediction functions. */
#define VARISORT_OK 0
#define VARISORT_FAILED (-1)        /* not initialised, a bad argument, or no prediction made */
#define VARISORT_UNREGISTERED (-2)  /* GetVarsortInfo never registered the SVM id */

/* Results of GetVarsortInfo besides VARISORT_OK and VARISORT_FAILED. */
#define VARISORT_INFO_XML_NOT_LOADED 1
#define VARISORT_INFO_BUFFER_TOO_SMALL 2
#define VARISORT_INFO_NO_BUFFER 3
#define VARISORT_INFO_NO_SVMID 4

/* Feature types of TrainImage and TestImage. */
#define VARISORT_FEATURE_HOG 1
#define VARISORT_FEATURE_GRADIENT 3

/* Results of TrainImage and TestImage besides VARISORT_OK and VARISORT_FAILED. */
#define VARISORT_RUN_BAD_FEATURE_TYPE 1
#define VARISORT_RUN_BAD_LIST_PATH 2

/* Starts the library with the data directory and a feature mode (kept; prediction does not
 * depend on it), and takes one hold on it.  Always 0; while started, a further call only takes
 * one more hold: the first directory and mode stay. */
VARISORT_API int InitVarisort(const wchar_t* dataDir, int featureMode);

/* Gives back one hold.  The last hold (or a call while none is held) releases every
 * description and model; the last prediction's confidence stays readable.  Always 0. */
VARISORT_API int FreeVarisort(void);

/* Registers the description of svmID from the XML file (the last one of that id in the file)
 * and hands out its classes: pairs[2i] = main id and pairs[2i + 1] = sub id of class i, the
 * rest of the capacity set to 0, and its image type and size type.  *capacity is the size of
 * pairs in ints.  Returns 0; 1 the XML did not load; 2 *capacity is below 2 x classes (the
 * capacity needed is written to *capacity); 3 pairs is null; 4 no description with that id;
 * -1 not started or capacity null.  The description is registered with 2 and 3 as well.  The
 * type outputs may be null.  When the description's model folder holds a model, the model is
 * read now (and kept): one that does not load answers 1 and registers nothing. */
VARISORT_API int GetVarsortInfo(const wchar_t* xmlPath, int svmID, int* pairs, int* capacity, int* imageType,
                                int* sizeType);

/* Classifies an image file (JPEG, PNG, BMP or WebP; colour is made grey) with the classifier of
 * svmID.  Returns the label (0 or more); -2 svmID was never registered; -1 not started, the
 * image did not load, the model did not load, or no label was found.  Any answer but a label
 * clears the last prediction. */
VARISORT_API int PredictImageFile(const wchar_t* path, int svmID);

/* As PredictImageFile on pixel rows of the given width, height and bit count (8 or 24; 1 is
 * accepted).  -1 also for null rows, a width or height below 1, or another bit count. */
VARISORT_API int PredictImageMemory(unsigned char* rows, int width, int height, int bitCount, int svmID);

/* The (main id, sub id) of the last prediction's label: 0 with both written; -1 when not
 * started, an output is null, or the last prediction has no class of its description with a
 * confidence of at least 1 (the outputs are then untouched). */
VARISORT_API int GetOutputID(int* mainID, int* subID);

/* Confidence 0 to 100 of the last prediction; -1 when it gave no label. */
VARISORT_API int GetConf(void);

/* Trains a model from a sample list into outputDir (which must exist): HOG features
 * (featureType 1, sizeType choosing the window: 2 gives 72 x 48, 4 gives 48 x 64, others 80 x 48)
 * with a PCA transform into "SVM_DATA.xml" and "pcaconfig.yml", or gradient features
 * (featureType 3) into "svm.model" and "normal.txt".  Returns 0 trained; 1 featureType is
 * neither 1 nor 3, or sizeType is negative with 1; -1 an image did not load (the extractor's
 * list "HOGMLProcess.txt" or "GradProcess.txt" ends with it), there were no samples, the folder
 * is empty or null, or the model was not written. */
VARISORT_API int TrainImage(const wchar_t* listPath, const wchar_t* outputDir, int sizeType, int featureType);

/* Tests the model of modelDir ("SVM_DATA.xml", and "pcaconfig.yml" when pca is set) on a sample
 * list and writes the reports into modelDir.  Returns 0 reports written; 1 as for TrainImage;
 * 2 the list path has no folder separator; -1 an image did not load with gradient features, or
 * the folder is empty or null.  Samples without a prediction count as wrongly classified. */
VARISORT_API int TestImage(const wchar_t* listPath, const wchar_t* modelDir, bool pca, int sizeType,
                           int featureType);

/* The image-format converters, as in libCardivex (see cardivex/image_format.h for formats and
 * result codes). */
VARISORT_API int ConvertImageFormat(const char* srcPath, const char* dstPath);
VARISORT_API int ConverImageBuffer(const char* input, int inputLength, char* output, long long* outputLength,
                                   int mode);

#endif /* VARISORT_VARISORT_H */
