#pragma once
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/ContentId.h"

class CViewerMainFrame;
class CViewerTranscriptPageWnd;

// What the viewer's end-to-end video tests set up on the sample bundle: the real player in the
// transcripts panel, the sample's video found beside the package as scripts/run lets the player
// find it, the video deposition's page opened through the navigation pane's open event.
namespace videotest {

// Makes the transcripts panel's video area with the real player, without a sound device (the
// test machine may have none), and with the player's start watch and the video file's drive
// probes out of the way of a loaded machine.
void RegisterSilentVideoArea();

// The current bundle's transcripts as (title, id), in title order.
std::vector<std::pair<std::string, std::string>> SortedTranscripts();

// The current bundle's transcript that has a synchronised video (title, id), or empty texts.
std::pair<std::string, std::string> VideoDeposition();

// Runs the program that scripts/run runs before the viewer (`tool`) on the sample package: the
// folder beside the package, which holds the sample's video, is remembered for the video player.
// True when it succeeded.
bool RememberSampleVideo(const std::string& tool, const std::string& package);

// Opens the transcript's page as the navigation pane does; the frame's page of that title, or null.
CViewerTranscriptPageWnd* OpenTranscriptPage(CViewerMainFrame& frame, const CContentId& id,
                                             const std::string& title);

}  // namespace videotest
