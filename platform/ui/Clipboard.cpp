/*
 * Connects plat::clip to the desktop clipboard through Qt. A writer calls open(), then empty() and
 * setData() as needed, and close(), which turns the collected formats into one QMimeData; until
 * then the desktop sees no change. Reading through data() goes straight to the desktop clipboard,
 * needs no open() and does not see formats still being collected. The writing calls report failure
 * as false with a code in the last error, while data() just returns nothing.
 */
#include "platform/clip/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <map>

#include "platform/gfx/Image.h"
#include "platform/gfx/QtBridge.h"
#include "platform/sys/LastError.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowImpl.h"

namespace plat::ui {

namespace {

constexpr unsigned long kAccessDenied = 5;
constexpr unsigned long kInvalidParameter = 87;
constexpr unsigned long kClipboardNotOpen = 1418;

// The MIME type a registered format travels under on the desktop: rich text under its common
// name, so that other programs take it; any other under the name Qt gives such formats.
QString mimeTypeOf(unsigned format) {
    const std::string name = plat::clip::formatName(format);
    // An empty type marks a format without a name: setData() refuses it, data() finds nothing and
    // toMimeData() leaves it out.
    if (name.empty()) return {};
    if (plat::clip::registerFormat("Rich Text Format") == format) return QStringLiteral("text/rtf");
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(gfx::qt::toQString(name));
}

// The desktop clipboard through Qt. The formats set between open() and close() go on the
// clipboard together at close().
class QtClipboardProvider : public plat::clip::Provider {
public:
    bool open() override {
        // Only this provider's own flag is checked, so a second open() fails until close() has
        // been called.
        if (m_open) return fail(kAccessDenied);
        m_open = true;
        m_pending.clear();
        m_emptied = false;
        return true;
    }
    bool empty() override {
        if (!m_open) return fail(kClipboardNotOpen);
        // Remembered for close(), which clears the desktop clipboard if no format is set after
        // this. Formats set before this call are dropped.
        m_emptied = true;
        m_pending.clear();
        return true;
    }
    bool setData(unsigned format, const std::string& bytes) override {
        if (!m_open) return fail(kClipboardNotOpen);
        if (format != plat::clip::kText && format != plat::clip::kDib && format != plat::clip::kBitmap &&
            mimeTypeOf(format).isEmpty())
            return fail(kInvalidParameter);
        // Both picture formats share one entry, so the later of the two wins, and the bytes are
        // read as a packed DIB either way.
        m_pending[format == plat::clip::kBitmap ? plat::clip::kDib : format] = bytes;
        return true;
    }
    bool close() override {
        if (!m_open) return fail(kClipboardNotOpen);
        m_open = false;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Opening and closing alone leaves the clipboard as it was; with empty() in between it is
        // cleared. Any pending format replaces the whole content, even without empty().
        if (m_pending.empty()) {
            if (m_emptied) clipboard->clear();
            return true;
        }
        // The clipboard takes ownership of the object, so it must not be deleted here.
        clipboard->setMimeData(toMimeData(m_pending));
        m_pending.clear();
        return true;
    }
    std::optional<std::string> data(unsigned format) override {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (mime == nullptr) return std::nullopt;
        if (format == plat::clip::kText) {
            if (!mime->hasText()) return std::nullopt;
            return gfx::qt::fromQString(mime->text());
        }
        if (format == plat::clip::kDib || format == plat::clip::kBitmap) {
            if (!mime->hasImage()) return std::nullopt;
            gfx::Image image;
            // The cast gives a null image when the data cannot be turned into a QImage, which the
            // next line catches.
            image.impl().image = qvariant_cast<QImage>(mime->imageData());
            if (image.isNull()) return std::nullopt;
            return image.toPackedDib();
        }
        const QString type = mimeTypeOf(format);
        if (type.isEmpty() || !mime->hasFormat(type)) return std::nullopt;
        const QByteArray bytes = mime->data(type);
        // Built with its length, so NUL bytes inside the data are kept.
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

private:
    static bool fail(unsigned long code) {
        plat::sys::setLastError(code);
        return false;
    }
    bool m_open = false;
    bool m_emptied = false;
    std::map<unsigned, std::string> m_pending;
};

}  // namespace

// The caller owns the result until it hands it on.
QMimeData* toMimeData(const std::map<unsigned, std::string>& formats) {
    auto* mime = new QMimeData;
    for (const auto& [format, bytes] : formats) {
        if (format == plat::clip::kText) {
            mime->setText(gfx::qt::toQString(bytes));
        } else if (format == plat::clip::kDib || format == plat::clip::kBitmap) {
            const gfx::Image image = gfx::Image::fromPackedDib(bytes);
            // A picture that cannot be read is left out without an error, and the other formats
            // still go through.
            if (!image.isNull()) mime->setImageData(image.impl().image);
        } else if (const QString type = mimeTypeOf(format); !type.isEmpty()) {
            // QByteArray copies the bytes here, so the result stays valid after close() clears the
            // map.
            mime->setData(type, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
    }
    return mime;
}

void installClipboardProvider() {
    // Static because setProvider() is given only its address. Repeated calls from
    // ensureApplication() pass the same object, so a clipboard in use keeps its state.
    static QtClipboardProvider provider;
    plat::clip::setProvider(&provider);
}

}  // namespace plat::ui
