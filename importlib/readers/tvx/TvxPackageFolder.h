#pragma once
#include <functional>
#include <string>
#include <vector>

#include "importlib/api/TxImportData.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"

// An extracted Tvx package as the import takes it: the transcript form it reads (an annotated
// text alone; otherwise XML over PTF over text) and a record for every other file of the package.
// Reads only the folder and the first lines of its texts, no windows.

// Whether a text is in portable transcript format: first line "begin=Head", second "type=ptf".
bool IsPtfText(const char* path);

enum class ETvxFolderResult {
    Transcript,    // the transcript's record and the other files' records follow the package's
    Annotated,     // the records are the annotated text's one record
    NoTranscript,  // the folder holds no transcript form
    NoSaveFile     // the saved transcript's temporary name could not be made
};

struct STvxPackageFolder {
    // The transcript is a text copy of a PTF or XML form (the text is kept beside it).
    bool textCopy = false;
    // The temporary name the transcript is saved under.
    std::string saveFile;
    // Every file that is neither video list, exhibit list nor transcript container, keyed by
    // its name's stem in lower case.
    TvxExhibitMap exhibits;
};

// Reads the extracted package in `folder` (ending in a separator) into `records`, whose first
// record is the package's own: it gets the name of the package's text and, when the package
// carries a transcript container, m_bFlag1. `makeSaveFile` makes the temporary name of the
// saved transcript once a transcript form is found. A text whose first or second line starts
// with "<TRN>" is an annotated text, moved to "transcript.trn"; a PTF text is moved to
// "transcript.ptf".
ETvxFolderResult ReadTvxPackageFolder(const std::string& folder, std::vector<CTxImportData>& records,
                                      STvxPackageFolder& result,
                                      const std::function<bool(std::string&)>& makeSaveFile);
