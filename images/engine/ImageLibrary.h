#pragma once

// Start-up of the image engine: FreeImage's output messages become the last image error,
// the PDF display resolution is read, and the JBIG2, PDF and portable-exhibit plug-ins are
// registered with their format ids stored, and the exhibit-file service that saves pages as
// images is registered. Running it again keeps the registered plug-ins.
void StartImageLibrary();
// Exit: the callback removed, the package-only exhibit service back and FreeImage released;
// nothing without a start before it.
void ReleaseImageLibrary();
