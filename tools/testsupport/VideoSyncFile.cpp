/*
 * Turns a SyncDocument into the XML text of a video synchronisation file, built up in one string
 * in memory. The document is walked from the root down to the single offsets, and the chosen
 * omission either drops a whole container or one piece of the first source. Identifiers of start,
 * end and offsets come from the same function, so they match each other unless a source replaces
 * its start or end.
 */
#include "tools/testsupport/VideoSyncFile.h"

#include <cstdio>

namespace testsupport {

std::string videoOffsetId(int page, int line, bool end) {
    char text[64];
    std::snprintf(text, sizeof text, end ? "Off-Line%3.3lu-end" : "Off-Line%3.3lu-0",
                  static_cast<unsigned long>(page) * 100 + static_cast<unsigned long>(line));
    return text;
}

std::string makeVideoSyncXml(const SyncDocument& document) {
    const SyncOmit omit = document.omit;
    std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
    if (document.declareIds)
        xml += "<!DOCTYPE BinderTranscriptInfo [\r\n<!ATTLIST Offset ID ID #IMPLIED>\r\n]>\r\n";
    xml += "<BinderTranscriptInfo>\r\n";
    if (omit != SyncOmit::VideoEx) {
        xml += "<VideoEx>\r\n";
        if (omit != SyncOmit::VideoSources) {
            xml += "<VideoSources>\r\n";
            for (std::size_t s = 0; s < document.sources.size(); ++s) {
                const SyncSource& source = document.sources[s];
                const bool first = s == 0;
                xml += "<VideoSource ID=\"" + std::to_string(s + 1) + "\" Type=\"File\" Format=\"MPEG\"";
                // Source, duration and label go in as given, so special characters must reach this
                // function already escaped for XML.
                if (!(first && omit == SyncOmit::Source)) xml += " Source=\"" + source.source + "\"";
                if (source.mediaSourceDuration)
                    xml += " MediaSourceDuration=\"" + *source.mediaSourceDuration + "\"";
                xml += ">\r\n";
                if (source.mediaLabel) xml += "<MediaLabel>" + *source.mediaLabel + "</MediaLabel>\r\n";
                if (!(first && omit == SyncOmit::Offsets)) {
                    // A source without lines or replacements still gets both attributes, with
                    // empty values.
                    std::string startId = source.startId.value_or(
                        source.lines.empty()
                            ? std::string()
                            : videoOffsetId(source.lines.front().page, source.lines.front().line));
                    std::string endId = source.endId.value_or(
                        source.lines.empty() ? std::string()
                                             : videoOffsetId(source.lines.back().page,
                                                             source.lines.back().line, source.repeatEnd));
                    xml += "<Offsets";
                    if (!(first && omit == SyncOmit::StartID)) xml += " StartID=\"" + startId + "\"";
                    if (!(first && omit == SyncOmit::EndID)) xml += " EndID=\"" + endId + "\"";
                    xml += ">\r\n";
                    // The repeated line comes last with an unchanged time: lines at 0 and 1500 ms
                    // with repeatEnd give three offsets at 0, 1500 and 1500, the final two
                    // differing only in the ending of the identifier.
                    std::vector<std::pair<std::string, int>> offsets;
                    for (const SyncLine& line : source.lines)
                        offsets.emplace_back(videoOffsetId(line.page, line.line), line.positionMs);
                    if (source.repeatEnd && !source.lines.empty())
                        offsets.emplace_back(
                            videoOffsetId(source.lines.back().page, source.lines.back().line, true),
                            source.lines.back().positionMs);
                    for (std::size_t k = 0; k < offsets.size(); ++k) {
                        const bool firstOffset = first && k == 0;
                        xml += "<Offset";
                        if (!(firstOffset && omit == SyncOmit::OffsetID))
                            xml += " ID=\"" + offsets[k].first + "\"";
                        if (!(firstOffset && omit == SyncOmit::OffsetOff))
                            xml += " Off=\"" + std::to_string(offsets[k].second) + "\"";
                        xml += "/>\r\n";
                    }
                    xml += "</Offsets>\r\n";
                }
                xml += "</VideoSource>\r\n";
            }
            xml += "</VideoSources>\r\n";
        }
        xml += "</VideoEx>\r\n";
    }
    xml += "</BinderTranscriptInfo>\r\n";
    return xml;
}

}  // namespace testsupport
