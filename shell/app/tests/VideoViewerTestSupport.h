#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/ContentId.h"
#include "tools/testsupport/VideoSyncFile.h"

class CViewerMainFrame;
class CViewerTranscriptPageWnd;

// What the viewer's end-to-end video tests set up on the sample bundle: the real player in the
// transcripts panel, a transcript synchronised with a clip in the home folder, its page opened
// through the navigation pane's open event.
namespace videotest {

// Makes the transcripts panel's video area with the real player, without a sound device (the
// test machine may have none).
void RegisterSilentVideoArea();

// The current bundle's transcripts as (title, id), in title order.
std::vector<std::pair<std::string, std::string>> SortedTranscripts();

// Writes transcript `id`'s synchronisation file: one source, "E:\Depositions\depo.mpg" (drive E
// maps to the home folder's drive C), with the given lines. False when the bundle gives no file.
bool WriteSync(const CContentId& id, const std::vector<testsupport::SyncLine>& lines);

// Opens the transcript's page as the navigation pane does; the frame's page of that title, or null.
CViewerTranscriptPageWnd* OpenTranscriptPage(CViewerMainFrame& frame, const CContentId& id,
                                             const std::string& title);

}  // namespace videotest
