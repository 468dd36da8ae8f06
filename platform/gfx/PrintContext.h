#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DC.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"

namespace plat::gfx {

enum class Duplex { None = 0, LongEdge = 1, ShortEdge = 2 };

// What a job asks of the printer: copies and collation (only when the printer makes them; else
// the program sends its own copies with copies 1), duplex and the first page's orientation.
struct JobSettings {
    int copies = 1;
    bool collate = false;
    Duplex duplex = Duplex::None;
    Orientation orientation = Orientation::Portrait;
};

// A print job's document: its title and, when printing to a file, the output path.
struct DocInfo {
    std::string title;
    std::string output;
};

// What an image printer received: each job with its pages, one image a page at the device's
// resolution covering the printable area.
struct ImageJob {
    std::string title;
    std::string output;
    JobSettings settings;
    std::vector<Image> pages;
    bool ended = false;
    bool aborted = false;
};
struct ImageJobLog {
    std::vector<ImageJob> jobs;
};

class PageBackend;

// A device context on a printer, a PDF file or an image printer, with its print jobs: start a
// document, start and end each page, end or abort; then another document may follow on the same
// context. Between pages it measures in the device's units like an information context. Fonts,
// colours, pen, mapping and clip carry over from page to page.
class PrintContext : public DC {
public:
    // Takes over an information context on the device (DC::information) and prints through the
    // layer's backend.
    PrintContext(DC&& information, DeviceSpec device, JobSettings settings,
                 std::unique_ptr<PageBackend> backend);
    PrintContext(PrintContext&&) noexcept;
    ~PrintContext();

    // Pages drawn as images; each job is added to the log, which tests and the preview read.
    static std::unique_ptr<PrintContext> forImages(const DeviceSpec& device, const JobSettings& settings,
                                                   std::shared_ptr<ImageJobLog> log);
    // Pages written to the PDF file that each document's output names. The sheet is printable to
    // its edges: the device's offsets and unprintable margins are ignored.
    static std::unique_ptr<PrintContext> forPdf(const DeviceSpec& device, const JobSettings& settings);

    const DeviceSpec& device() const { return m_device; }
    const JobSettings& settings() const { return m_settings; }
    bool startDoc(const DocInfo& doc);  // false when the output cannot be opened or a job runs
    bool startPage();                   // false outside a document or on a device failure
    bool endPage();
    bool endDoc();  // false when no document runs or the output failed
    void abortDoc();
    // The orientation of the pages started from now on.
    void setNextOrientation(Orientation orientation);
    Orientation nextOrientation() const { return m_nextOrientation; }
    bool inDocument() const { return m_inDoc; }
    bool inPage() const { return m_inPage; }
    // The file the last ended document wrote (a PDF or a print-to-file output); empty for none.
    const std::string& writtenFile() const { return m_written; }
    // What the device did otherwise than asked with the last ended document while still printing
    // it (the queue got the PDF because its PostScript could not be made); empty when nothing.
    const std::string& jobNote() const { return m_note; }

private:
    void measureBetweenPages();
    DeviceSpec m_device;
    JobSettings m_settings;
    std::unique_ptr<PageBackend> m_backend;
    Orientation m_nextOrientation;
    bool m_inDoc = false;
    bool m_inPage = false;
    std::string m_written;
    std::string m_note;
};

}  // namespace plat::gfx
