#pragma once
#include <memory>
#include <string>
#include <vector>

#include "video/mediaclips/PptSlides.h"

// Open XML presentations are written by our own writer: always available.
bool IsPowerPointInstalled();

// A presentation of clip slides: each slide added is copied from the clip template slide and
// filled by its object when the presentation is saved.
class CPptVideoClipFile {
public:
    explicit CPptVideoClipFile(std::string author = {}) : m_author(std::move(author)) {}
    virtual ~CPptVideoClipFile() = default;

    virtual bool AddSlide(std::shared_ptr<CTzPPTSlide> slide);

    // Writes the slides into a new presentation at `path` (overwrite, or no file there yet)
    // or after the slides of the existing one. While the file is locked the user is asked to
    // close it and retry; Cancel, or a presentation that cannot be read or written, gives false.
    // A name ending in ".ppt" is written in the Open XML format too.
    bool SaveAs(const std::string& path, bool overwrite);

    // The file exists and cannot be opened exclusively, or an office suite's lock file
    // ".~lock.<name>#" lies beside it.
    static bool IsFileLocked(const std::string& path);

private:
    std::string m_author;
    std::vector<std::shared_ptr<CTzPPTSlide>> m_slides;
};

// SaveAs with the user's messages: "Error creating Power Point slide for video clip" on
// failure, else the offer to open the new presentation when the desktop has a program for it.
bool SaveClipPresentation(CPptVideoClipFile& file, const std::string& path, bool overwrite);
