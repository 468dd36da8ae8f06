#pragma once
#include "foundation/files/StdFolderFileList.h"

namespace impora {

// The files of an extracted Tvx package that may become records: everything but the transcript
// forms the package's own reader takes (".xml", ".ptf"), its enciphered exhibit references
// (".eex") and archives (".zip", also the extractor's copy of the package archive), compared
// without regard to case. A name without extension stays. Empty files are left out by the base.
class CTvxFolderList : public CStdFolderFileList {
public:
    bool ExcludeFile(const char* extension) override;
};

}  // namespace impora
