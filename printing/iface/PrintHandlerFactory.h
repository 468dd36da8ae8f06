#pragma once
#include <functional>
#include <memory>

class CPreviewHandler;
class CTXAuxData;
class CTXFile;
class CTxPS;

// Where the windows that show transcripts get their print handlers without depending on
// printing: start-up registers the factory of the transcript print handler, and the display
// asks for one over its document. Window-free.
using TranscriptPrintHandlerFactory =
    std::function<std::shared_ptr<CPreviewHandler>(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup)>;

// Replaces the factory; an empty one removes it.
void RegisterTranscriptPrintHandlerFactory(TranscriptPrintHandlerFactory factory);
// A handler over the transcript (null setup: the current full-size setup); null when no factory
// is registered. The factory's exceptions reach the caller.
std::shared_ptr<CPreviewHandler> MakeTranscriptPrintHandler(CTXFile* file, CTXAuxData* aux, int kind,
                                                            CTxPS* setup);
