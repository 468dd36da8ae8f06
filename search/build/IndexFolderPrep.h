#pragma once
#include <string>

// An item's index folder lies directly inside the index base, named after the item id. Nothing
// here deletes anything outside the base: every folder is checked, canonically, to lie strictly
// inside the canonical, non-empty base first, and a folder that an open search client (of any
// process) holds through its "login.mtx" is left alone.

// Whether the id may name a folder as it is: 1 to 100 characters of [A-Za-z0-9 _.{}-], not "."
// or "..".
bool IsSafeItemFolderName(const std::string& itemId);
// The folder name of an item: the id itself when it is safe, else "#" followed by the 40
// hexadecimal digits of the id's SHA-1 (a name no safe id can take).
std::string ItemFolderName(const std::string& itemId);
// The item's index folder: the base, the item's folder name and a separator. False (and the
// folder empty) when the base is empty.
bool MakeItemIndexFolder(const std::string& indexBase, const std::string& itemId, std::string& folder);
// Whether the folder, canonically, lies strictly inside the base (which must exist).
bool IsInsideIndexBase(const std::string& indexBase, const std::string& folder);

class CCreateSearchFiles {
public:
    // Creates the build folder (ending with its separator; an existing one is kept) and its
    // thirteen empty files, in order. The first file that cannot be created is logged and
    // stops it: false.
    static bool CreateIndexFiles(const std::string& folder);
};

// Makes the item's index folder fresh: removes it with everything in it, creates it with its
// wheel folder "wheel.0" and build folder 0 and the build folder's files. False, deleting
// nothing, when the folder is not inside the base or a search client holds it open; false when
// "wheel.0" or a file cannot be made.
bool PrepareIndexFolder(const std::string& indexBase, const std::string& root);
// Removes the item's index folder with its contents (symbolic links inside it as links), under
// the same checks as PrepareIndexFolder. True when the folder is gone (or was never there).
bool RemoveIndexFolder(const std::string& indexBase, const std::string& root);
