#pragma once
#include <string>

class CBundleManager;

// The video side of a bundle package: giving a packed transcript its video synchronisation, and
// checking the synchronisation of the transcripts of a package.
namespace bundlepack {

// When "<base>.video" lies beside the transcript "<base>.ptx" (make-sample writes it for the
// deposition recorded on video), writes the transcript's synchronisation document into the
// bundle's Video folder with the transcript summary writer, as an import of a synchronised
// deposition does, and sets the media flag of its record. True, changing nothing, without such
// a file; false with the reason in `error` when the list cannot be read or the document written.
bool AddTranscriptVideo(CBundleManager& manager, const std::string& ptx, const std::string& guid,
                        std::string& error);

// Checks every transcript of the open bundle that has a synchronisation document or the media
// flag: both go together, the document opens as the video player reads it, each synchronised
// line is a line of the transcript, the positions do not go back within a video file, and a
// video file that lies beside the package (where the sample keeps it) opens with a picture and
// sound and lasts past its last synchronised line. With `sample`, the bundle must have the
// sample's one video deposition with every line synchronised and its video beside the package.
// Prints what it found; false after a message on stderr.
bool CheckTranscriptVideos(CBundleManager& manager, const std::string& package, bool sample);

}  // namespace bundlepack
