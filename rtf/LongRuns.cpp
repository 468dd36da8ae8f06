// Break opportunities in long unbroken runs of a document that is only laid out.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

#include "rtf/RtfReader.h"

namespace rtf {
namespace {

bool endsRun(QChar c) {
    // A blank the layout may break at (a non-breaking one joins), or an embedded object.
    return (c.isSpace() && c != QChar::Nbsp && c != QChar(0x2007) && c != QChar(0x202F)) ||
           c == QChar::ObjectReplacementCharacter;
}

}  // namespace

void BreakLongRuns(QTextDocument& document) {
    // Each piece of text of one format within a long run, with its spaces added.
    struct Edit {
        int start = 0;
        int end = 0;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Edit> edits;  // in document order
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && !endsRun(text[i])) continue;
            if (i - runStart > kLongRun) {
                int sinceBreak = 0;
                for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFragment fragment = it.fragment();
                    const qsizetype from = std::max<qsizetype>(runStart, fragment.position() - block.position());
                    const qsizetype to = std::min<qsizetype>(i, fragment.position() + fragment.length() - block.position());
                    if (from >= to) continue;
                    Edit edit{block.position() + static_cast<int>(from), block.position() + static_cast<int>(to),
                              QString(), fragment.charFormat()};
                    edit.text.reserve((to - from) * (kRunPiece + 1) / kRunPiece + 1);
                    for (qsizetype j = from; j < to; ++j) {
                        // Never inside a character's surrogate pair or before its combining marks.
                        if (sinceBreak >= kRunPiece && !text[j].isLowSurrogate() && !text[j].isMark()) {
                            edit.text.append(QChar(0x200B));
                            sinceBreak = 0;
                        }
                        edit.text.append(text[j]);
                        ++sinceBreak;
                    }
                    edits.push_back(std::move(edit));
                }
            }
            runStart = i + 1;
        }
    }
    if (edits.empty()) return;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that the places of the earlier pieces stay where they were found.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        cursor.setPosition(edit->start);
        cursor.setPosition(edit->end, QTextCursor::KeepAnchor);
        cursor.insertText(edit->text, edit->format);
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

}  // namespace rtf
