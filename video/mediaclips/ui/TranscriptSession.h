#pragma once
#include <string>

class CTXFile;
class CTXSessionMgr;

// A transcript opened through the program's session manager for the life of the object;
// null when the path is empty or the transcript cannot be opened.
class CMediaClipTranscript {
public:
    explicit CMediaClipTranscript(const std::string& path);
    ~CMediaClipTranscript();
    CMediaClipTranscript(const CMediaClipTranscript&) = delete;
    CMediaClipTranscript& operator=(const CMediaClipTranscript&) = delete;
    CTXFile* get() const { return m_file; }

private:
    CTXSessionMgr* m_sessions = nullptr;
    CTXFile* m_file = nullptr;
};
