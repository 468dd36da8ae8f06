#pragma once
// For the window layer's own .cpp files only: where a print context's pages go. The layer's
// printers (CUPS queues through lp, the PDF writer, image pages) implement it.
#include <memory>
#include <string>

#include "platform/gfx/PrintContext.h"

class QPainter;

namespace plat::gfx {

class PageBackend {
public:
    virtual ~PageBackend() = default;
    virtual bool startDoc(const DocInfo& doc, const JobSettings& settings) = 0;
    // The painter of a new page of the device turned to the orientation; null on failure.
    virtual QPainter* startPage(const DeviceSpec& turned, Orientation orientation) = 0;
    virtual bool endPage() = 0;
    // Ends the document; the file written, when the device writes one, goes to written.
    virtual bool endDoc(std::string& written) = 0;
    virtual void abortDoc() = 0;
    // What the last ended document's device did otherwise than asked while still printing it
    // (a conversion that fell back), for the caller to log; empty when nothing.
    virtual std::string jobNote() const { return {}; }
};

namespace qt {
// The PDF writer's and the image printer's backends, for printers of the layer to wrap.
std::unique_ptr<PageBackend> makePdfBackend();
std::unique_ptr<PageBackend> makeImageBackend(std::shared_ptr<ImageJobLog> log);
// A print context over the layer's own backend.
std::unique_ptr<PrintContext> makePrintContext(const DeviceSpec& device, const JobSettings& settings,
                                               std::unique_ptr<PageBackend> backend);
}  // namespace qt

}  // namespace plat::gfx
