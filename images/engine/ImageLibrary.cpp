#include "images/engine/ImageLibrary.h"

#include <FreeImage.h>

#include "images/engine/ImageManager.h"
#include "images/engine/Plugins.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/engine/convert/ImageExhibitFiles.h"
#include "images/engine/jbig2/Jbig2Codec.h"

namespace {

void DLL_CALLCONV outputMessage(FREE_IMAGE_FORMAT format, const char* message) {
    CTzImageFIImpl::OutputMessage(format, message);
}

// FreeImage keeps a plug-in once registered, so a second start finds it by its format name
// and only reads its limits again.
int registerPlugin(FI_InitProc init, void (*readLimits)(), const char* format) {
    const FREE_IMAGE_FORMAT known = FreeImage_GetFIFFromFormat(format);
    if (known != FIF_UNKNOWN) {
        readLimits();
        return known;
    }
    FreeImage_RegisterLocalPlugin(init);
    return FreeImage_GetFIFFromFormat(format);
}

// Starts not yet matched by a release: FreeImage counts its own initialisations, and a
// release without a start would take away one it did not give.
int s_starts = 0;

}  // namespace

void StartImageLibrary() {
    FreeImage_Initialise(FALSE);
    ++s_starts;
    FreeImage_SetOutputMessage(outputMessage);
    g_fPDFDisplayScale = TzImage::CImageManager::ReadPdfDisplayResScale();
    g_fifJBIG2 = registerPlugin(JBig2Init, JBIG2::ReadCodecLimits, "JBIG2");
    g_fifPDF = registerPlugin(PDFInit, ReadPdfLimits, "PDF");
    g_fifPEX = registerPlugin(PEXInit, ReadPexLimits, "PEX");
    // The exhibit services gain the operations that need the plug-ins.
    RegisterExhibitFiles(std::make_shared<CImageExhibitFiles>());
}

void ReleaseImageLibrary() {
    if (s_starts == 0) return;
    --s_starts;
    if (s_starts == 0) RegisterPexExhibitFiles();
    FreeImage_SetOutputMessage(nullptr);
    FreeImage_DeInitialise();
}
