#pragma once
#include "foundation/files/StdFolderCopy.h"

// A folder copy with the standard hooks.
class CBackupCopy : public CStdFolderCopy {
public:
    using CStdFolderCopy::CStdFolderCopy;
};
