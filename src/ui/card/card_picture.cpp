/*
 * Turns a card's stored image text into a pixmap: an address, a file or Base64, with an icon
 * wherever no picture can be had. A decoded picture is scaled once to height_ and kept in whole_,
 * from which fit() makes the one shown at each resize. Downloaded bytes go into one map for all
 * cards, filled by workers and read on the GUI thread.
 */
#include "ui/card/card_picture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "base/http/http_client.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/background_work.h"
#include "ui/icons.h"

namespace quelt {

namespace {

// Hold this for each use of cache(): fetch() writes there on a worker while cached() may be
// reading.
std::mutex& cache_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Keeps the bytes undecoded, so cards of different heights can share one download.
std::map<std::string, QByteArray>& cache() {
    static std::map<std::string, QByteArray> entries;
    return entries;
}

int picture_height() { return static_cast<int>(Theme::number("card_image_height")); }

}  // namespace

PictureSource picture_source(const std::optional<std::string>& image) {
    if (!image || image->empty()) return PictureSource::Icon;
    if (image->starts_with("http")) return PictureSource::Address;
    std::error_code error;
    // The error_code form does not throw when a long Base64 text makes an impossible path; it
    // answers false. The path of a missing file also ends up as Base64 and, when that does not
    // decode to a picture, as the icon.
    if (std::filesystem::is_regular_file(*image, error)) return PictureSource::File;
    return PictureSource::Base64;
}

// A height of 0 or less means the theme's. Pictures shown from in here emit picture_ready() before
// anyone can be connected; only a download's signal can be heard.
CardPicture::CardPicture(const std::optional<std::string>& image, QWidget* parent, int height)
    : PlainLabel(parent), source_(picture_source(image)), height_(height > 0 ? height : picture_height()) {
    setAlignment(Qt::AlignCenter);
    setMaximumHeight(height_);
    switch (source_) {
    case PictureSource::Icon:
        show_icon();
        break;
    case PictureSource::Address:
        if (auto bytes = cached(*image)) {
            show_bytes(*bytes);
        } else {
            show_icon();
            fetch(*image);
        }
        break;
    case PictureSource::File: {
        // Every card of a version without its own picture shows the same file: read and scale it
        // once, for as long as the file stays as it was.
        const QString path = QString::fromStdString(*image);
        const QFileInfo info(path);
        const QString key = QStringLiteral("card-file:%1:%2:%3:%4")
                                .arg(path)
                                .arg(info.size())
                                .arg(info.lastModified().toMSecsSinceEpoch())
                                .arg(height_);
        QPixmap scaled;
        if (QPixmapCache::find(key, &scaled)) {
            show_pixmap(scaled);
            break;
        }
        QFile file(path);
        show_bytes(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        // Only a decoded picture is kept, not the icon shown for an unreadable file. whole_ has
        // the full height_, whatever size the label has.
        if (has_picture_) QPixmapCache::insert(key, whole_);
        break;
    }
    case PictureSource::Base64: {
        // Stored pictures may carry a "data:image/png;base64," prefix.
        QByteArray text = QByteArray::fromStdString(*image);
        // In "data:image/png;base64,AAAA" the comma is at 21, so the text from 22 on is decoded;
        // without "data:" the whole text is.
        if (const auto comma = text.indexOf(','); text.startsWith("data:") && comma >= 0) text = text.mid(comma + 1);
        show_bytes(QByteArray::fromBase64(text));
        break;
    }
    }
}

std::optional<QByteArray> CardPicture::cached(const std::string& address) {
    std::lock_guard lock(cache_mutex());
    if (auto it = cache().find(address); it != cache().end()) return it->second;
    return std::nullopt;
}

void CardPicture::show_icon() {
    const int size = static_cast<int>(Theme::number("text_size_icon_large"));
    fit(icon_pixmap(QStringLiteral("image"), Theme::color("text_color"), size));
    has_picture_ = false;
}

void CardPicture::show_bytes(const QByteArray& bytes) {
    QPixmap picture;
    if (bytes.isEmpty() || !picture.loadFromData(bytes)) {
        show_icon();
        return;
    }
    // The width follows the ratio: 200 by 100 at a height of 50 becomes 100 by 50. Smaller
    // pictures are enlarged.
    show_pixmap(picture.scaledToHeight(height_, Qt::SmoothTransformation));
}

// Asks for the full picture even while a smaller one is shown, so a squeezed label can grow back.
QSize CardPicture::sizeHint() const { return {whole_.width(), height_}; }

// The round action button needs about this much; below it the picture is not worth showing.
QSize CardPicture::minimumSizeHint() const { return {0, std::min(height_, 24)}; }

void CardPicture::resizeEvent(QResizeEvent* event) {
    PlainLabel::resizeEvent(event);
    // Scaling from whole_, not from the pixmap on show, keeps the picture sharp after shrinking
    // and growing again.
    fit(whole_);
}

void CardPicture::fit(const QPixmap& picture) {
    whole_ = picture;
    // Before its first layout a label has a made-up size: the picture keeps its own until then.
    const int room = testAttribute(Qt::WA_Resized) ? std::min(height(), height_) : height_;
    // With height_ 60, a label 40 high shows the picture scaled to 40; one 100 high still shows it
    // at 60.
    setPixmap(picture.isNull() || picture.height() <= room ? picture
                                                            : picture.scaledToHeight(room, Qt::SmoothTransformation));
}

void CardPicture::show_pixmap(const QPixmap& scaled) {
    fit(scaled);
    has_picture_ = true;
    emit picture_ready();
}

void CardPicture::fetch(const std::string& address) {
    // The GUI thread never waits on the network; the answer comes back through the queue.
    run_in_background(
        this,
        [address] {
            QByteArray bytes;
            try {
                bytes = QByteArray::fromStdString(http::get(address).body);
            } catch (const std::exception& error) {
                Logger::debug("Card picture not loaded from " + address + ": " + error.what());
                // A failed download is not stored, so the next card with this address tries again.
                return bytes;
            }
            std::lock_guard lock(cache_mutex());
            cache()[address] = bytes;
            return bytes;
        },
        [this](QByteArray bytes) {
            // Empty bytes leave the icon from the constructor in place.
            if (!bytes.isEmpty()) show_bytes(bytes);
        });
}

}  // namespace quelt
