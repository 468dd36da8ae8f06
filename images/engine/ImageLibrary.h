#pragma once

// Start-up of the image engine: FreeImage's output messages become the last image error,
// the PDF display resolution is read, and the JBIG2, PDF and portable-exhibit plug-ins are
// registered with their format ids stored. Running it again keeps the registered plug-ins.
void StartImageLibrary();
// Exit: the callback removed and FreeImage released; nothing without a start before it.
void ReleaseImageLibrary();
