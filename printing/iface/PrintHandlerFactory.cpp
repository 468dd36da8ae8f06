/*
 * Keeps the registered factory in a function-local static built on first use, so registration
 * works whatever order static objects are initialised in.
 */
#include "printing/iface/PrintHandlerFactory.h"

namespace {

TranscriptPrintHandlerFactory& factory() {
    static TranscriptPrintHandlerFactory registered;
    return registered;
}

}  // namespace

void RegisterTranscriptPrintHandlerFactory(TranscriptPrintHandlerFactory f) {
    factory() = std::move(f);
}

std::shared_ptr<CPreviewHandler> MakeTranscriptPrintHandler(CTXFile* file, CTXAuxData* aux, int kind,
                                                            CTxPS* setup) {
    return factory() ? factory()(file, aux, kind, setup) : nullptr;
}
