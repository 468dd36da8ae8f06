#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Makes a side file of a document (page information or word offsets) by the document-viewing
// layer's export, in this process or through the outside program "CreateViewerTechXml" in the
// "BaseVT" folder beside the running program. Every failure throws the kit's exception
// (CVXException*, type 1). The in-process export needs the layer started (ViewerTechInit).
class CViewerTechInfoCreator {
public:
    explicit CViewerTechInfoCreator(bool useOutsideProgram);
    // Closes the open document.
    virtual ~CViewerTechInfoCreator();
    CViewerTechInfoCreator(const CViewerTechInfoCreator&) = delete;
    CViewerTechInfoCreator& operator=(const CViewerTechInfoCreator&) = delete;

    // Export options for the document opened for an export; none here.
    virtual void SetOptions();
    virtual void _OpenDocument(const std::string& path);
    virtual void SetOption(std::uint32_t id, std::uint32_t value);
    virtual void SetOption(std::uint32_t id, const std::uint32_t* value);
    virtual void SetOption(std::uint32_t id, bool value);
    virtual void _Export(std::uint32_t format, const std::string& output);
    virtual void CloseDocument();
    // Writes the side file of `format` (1183 page information, 1305 word offsets) for `input`.
    virtual void DoExport(std::uint32_t format, const std::string& input, const std::string& output);

    // Runs the outside program on the argument vector (program, input, output, "-t", type word)
    // and waits for it, at most the conversion limit and 30 seconds more.
    void DoBaseLineExport(std::uint32_t format, const std::string& input, const std::string& output);
    static bool BaseLineAppExists();
    static std::string GetDAErrorString(std::uint32_t code);

protected:
    // The outside program's path (a host path).
    virtual std::string BaseLineAppPath() const;
    // Starts the outside program (host path and UTF-8 arguments) and waits for it; its exit code, or -1 when
    // it could not start and -2 when it ran past `seconds` (it is then stopped with its process group).
    virtual long RunBaseLineApp(const std::string& program, const std::vector<std::string>& arguments,
                                int seconds);

    std::uint32_t m_hDocument = 0;
    bool m_bUseOutsideProgram = false;
};
