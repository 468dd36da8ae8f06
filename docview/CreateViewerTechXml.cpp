/*
 * Validates four arguments, starts the document-viewing layer, makes one side file and stops the
 * layer again. Both creators get false, so they export in this process instead of starting the
 * outside program, which would be this one again.
 */
#include "docview/CreateViewerTechXml.h"

#include <filesystem>

#include "devkit/VXException.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "platform/text/Cp1252.h"

int RunCreateViewerTechXml(const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.size() != 4 || arguments[2] != "-t" ||
        (arguments[3] != "PageInfo" && arguments[3] != "WordInfo")) {
        error = "usage: CreateViewerTechXml INPUT OUTPUT -t PageInfo|WordInfo";
        return 1;
    }
    // A folder is no document to read, nor a file to write.
    for (std::size_t at : {std::size_t(0), std::size_t(1)}) {
        std::error_code ignored;
        if (std::filesystem::is_directory(arguments[at], ignored)) {
            error = "CreateViewerTechXml: " + arguments[at] + " is a folder, not " +
                    (at == 0 ? "a document" : "an XML file to write");
            return 1;
        }
    }
    // A failed start has already given its reference back, so this return must not call
    // ViewerTechDeInit.
    if (!ViewerTechInit()) {
        error = "the document-viewing layer cannot start (no private temporary folder)";
        return 2;
    }
    const std::string input = plat::text::utf8ToCp1252(arguments[0]);
    const std::string output = plat::text::utf8ToCp1252(arguments[1]);
    int code = 0;
    try {
        if (arguments[3] == "PageInfo")
            CViewerTechPageInfoCreator(false).CreatePageInfo(input, output);
        else
            CViewerTechWordInfoCreator(false).CreateWordOffsetXml(input, output);
    } catch (CVXException* e) {
        error = plat::text::cp1252ToUtf8(e->GetError());
        // The exception arrives as a pointer and is freed here, after its text is copied; falling
        // through lets ViewerTechDeInit run.
        e->Delete();
        code = 2;
    }
    ViewerTechDeInit();
    return code;
}
