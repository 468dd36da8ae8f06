#pragma once
#include <string>

// Path helpers of the bundle folder. Paths may use '/' or '\'.

// Whether `path` names something strictly below `folder` (compared with case, as the folder's
// own text was made here) and no part of it climbs back out with "..".
bool IsPathBelowFolder(const std::string& path, const std::string& folder);

// For a transcript file in a bundle's Transcripts folder named by its GUID, the file of the
// same GUID in the sibling folder `folderName`, the name lower-cased and ".ptx" made ".xml".
// False when the path holds no "Transcripts" part followed by the GUID (letter case ignored).
bool ReplaceTranscriptSegment(const std::string& path, const std::string& guid, const std::string& folderName,
                              std::string& out);
