/*
 * Lays out the bytes of an aux-data stream for whichever version a test asks for. buildStream
 * walks the groups in stream order and appends those whose version condition holds, so a higher
 * version mostly extends what a lower one stores, while version 12 has a picture layout of its
 * own. The small helpers fix how a text, a packed blob, an RTF block and a picture are encoded.
 * The groups carry no tags, so the order of the writes is the format, and a member is found only
 * by reading past everything before it.
 */
#include "transcript/auxdata/tests/AuxStreamBuilder.h"

#include <cstring>

#include "printstyles/ThemeVX.h"
#include "transcript/auxdata/AuxStreamIO.h"
#include "transcript/auxdata/PrintSetupBlocks.h"

namespace auxtest {

namespace {

// 0xFFFF leaves over-long values to the reader: a 300-character title goes out whole, and the
// reader is what cuts it to 255.
void text(CAuxWriteBuffer& out, const std::string& value) {
    out.Text(value, 0xFFFF);
}

void blob(CAuxWriteBuffer& out, const std::string& value) {
    out.PackedBlob(std::vector<std::uint8_t>(value.begin(), value.end()));
}

void rtfBlock(CAuxWriteBuffer& out, const std::string& value) {
    out.U32(static_cast<std::uint32_t>(value.size()));
    out.Bytes(value.data(), value.size());
}

// State 0, height 2, width 3, bitmap size 4, the page, line 5, column 6 and a bitmap; an empty
// slot is its state -1 alone.
void writePicture(CAuxWriteBuffer& out, const PictureSpec& picture) {
    // Here tiff only decides whether the slot is filled. Its bytes are not written by this
    // function; buildStream adds them after the list from version 14 on.
    if (picture.tiff.empty()) {
        out.I32(-1);
        return;
    }
    out.I32(0);
    out.I32(2);
    out.I32(3);
    out.U32(4);
    out.I32(picture.page);
    out.U16(5);
    out.U16(6);
    blob(out, "BMP!");
}

}  // namespace

std::vector<std::uint8_t> buildStream(const StreamSpec& s, std::uint32_t v) {
    CAuxWriteBuffer out;
    out.U32(v);
    for (int line = 0; line < 4; ++line) {
        text(out, s.hdrFtr[line]);
        text(out, s.hdrFtr[4 + line]);
        text(out, s.hdrFtr[8 + line]);
    }
    out.U16(s.mark);
    if (v > 1) {
        out.U16(static_cast<std::uint16_t>(s.structureItems));
        for (int i = 0; i < s.structureItems; ++i) {
            out.U16(1);
            // Pass 0 writes the top item and pass 1 its single child, so two structure items give
            // four names, from Item 0.0 to Item 1.1.
            for (int k = 0; k < 2; ++k) {
                const std::string name = "Item " + std::to_string(i) + "." + std::to_string(k);
                out.U32(0x10000u + static_cast<std::uint32_t>(i));
                out.U16(7);
                // The length leaves out the terminator but the bytes include it: Item 0.0 stores 8
                // and then 9 bytes.
                out.U16(static_cast<std::uint16_t>(name.size()));
                out.Bytes(name.c_str(), name.size() + 1);
                out.U16(9);
            }
        }
    }
    if (v > 2) {
        out.U16(s.flags);
        text(out, s.title);
        text(out, s.splash);
        out.U32(s.date);
    }
    if (v > 3) out.U32(s.bodyCrc);
    if (v > 4) {
        text(out, s.volume);
        text(out, s.note);
        out.U32(s.type);
        out.U32(s.status);
        for (const std::string* t : {&s.witness, &s.interviewer, &s.deposer, &s.reporter, &s.company})
            text(out, *t);
        out.U16(s.code);
    }
    if (v > 5) {
        text(out, "skip1");
        text(out, "skip2");
        text(out, "");
        out.Block({1, 2, 3});
    }
    if (v > 6) {
        out.Bytes(s.guid.data(), 16);
        // An override changes the count alone; the loop still writes the real records. With 9 and
        // two signatures the stream announces seven records that are not there.
        out.U16(static_cast<std::uint16_t>(s.signatureCountOverride >= 0
                                               ? s.signatureCountOverride
                                               : static_cast<int>(s.signatures.size())));
        for (const SignatureSpec& sig : s.signatures) {
            text(out, sig.signerId);
            if (sig.signerId.empty()) continue;
            text(out, "N-1");
            text(out, sig.signedBy);
            text(out, "Harrowgate");
            text(out, "Witness");
            out.Block({0xAA, 0xBB});
            out.Double(sig.notarized);
            out.U16(sig.firstPage);
            out.U16(sig.lastPage);
        }
        out.U16(0x1234);
        out.U16(1);
        out.U32(5);
        out.U32(6);
        text(out, "numbered");
        out.Block({9, 8, 7});
        text(out, s.plaintiff);
        text(out, s.defendant);
        text(out, s.caseNumber);
    }
    if (v > 7) {
        for (const std::string* t : {&s.caseName, &s.witnessFirst, &s.witnessLast}) text(out, *t);
        text(out, "expert");
        text(out, "sub");
        rtfBlock(out, s.coverRtf);
        text(out, s.coverFile);
        rtfBlock(out, s.errataRtf);
        text(out, s.errataFile);
        text(out, "aux1");
        text(out, s.companyEmail);
        for (int i = 0; i < 4; ++i) text(out, "");
        out.U32(0);
    }
    if (v > 8) {
        text(out, s.jobNumber);
        out.U32(static_cast<std::uint32_t>(s.objects.size()));
        for (const ObjectSpec& object : s.objects) {
            std::vector<std::uint8_t> coded;
            // Packed first because both the plain and the packed size come before the bytes.
            PackBytes(std::vector<std::uint8_t>(object.data.begin(), object.data.end()), coded);
            out.U32(static_cast<std::uint32_t>(object.data.size()));
            out.U32(static_cast<std::uint32_t>(coded.size()));
            out.U32(object.kind);
            out.U32(object.index);
            out.Bytes(coded.data(), coded.size());
        }
    }
    if (v > 9) out.I32(-1);  // no stationery
    if (v > 10) text(out, s.auxText2);
    if (v == 12) {
        // One picture without a count, then the page figures.
        writePicture(out, s.pictures.empty() ? PictureSpec{} : s.pictures.front());
        out.U32(s.pageCount);
        out.U32(s.firstPage);
        out.U32(s.lastPage);
    }
    if (v > 12) {
        const int count =
            s.pictureCountOverride >= 0 ? s.pictureCountOverride : static_cast<int>(s.pictures.size());
        out.U16(static_cast<std::uint16_t>(count));
        for (const PictureSpec& picture : s.pictures) writePicture(out, picture);
        // The TIFFs follow the complete list, one per slot, so an empty slot still adds an empty
        // blob and the pairing by position holds.
        if (v > 13)
            for (const PictureSpec& picture : s.pictures) blob(out, picture.tiff);
    }
    if (v > 14) {
        text(out, s.emailFile);
        out.Bytes(s.themeGuid.data(), 16);
        out.Bytes(s.themeGuid.data(), 16);
        text(out, s.themeName);
        // Type 7 is written before type 6; this order is part of the layout. A null setups leaves
        // out only the setup blocks, here and in the later groups.
        if (s.setups)
            for (int type : {1, 2, 3, 5, 7, 6}) printblock::WriteForType(out, *s.setups->GetPS(type), type);
    }
    if (v > 15) out.U32(s.auxValue);
    // One word per signature, including those with an empty signer id, and by the real number of
    // records rather than the override.
    if (v > 16)
        for (const SignatureSpec& sig : s.signatures) out.U16(sig.extra);
    // The cast requires that types 1 and 2 of the theme really are CTxPS objects, as static_cast
    // does not check.
    if (v > 17 && s.setups)
        for (int type : {1, 2})
            printblock::WriteSecond(out, static_cast<const CTxPS&>(*s.setups->GetPS(type)));
    if (v > 18) out.U32(s.creationVersion);
    if (v > 19) out.U32(s.earlierBodyCrc);
    if (v > 20) {
        text(out, s.auxText3);
        text(out, s.auxText4);
    }
    if (v > 21) {
        rtfBlock(out, s.witnessRtf);
        text(out, s.witnessFile);
        if (s.setups) printblock::WriteBase(out, *s.setups->GetPS(25));
    }
    return out.Data();
}

}  // namespace auxtest
