/*
 * Fetches pictures on workers and hands them to painting code that cannot wait. An address moves
 * from Queued to Loading and then to Done or Failed. picture() puts it in the queue, pump() starts
 * loads up to the limit, and arrived() records the outcome and pumps again, so the queue drains by
 * itself. The maps, the queues and the counter are used outside the worker function, which gets
 * copies of what it needs.
 */
#include "pages/modpacks/hit_pictures.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "base/http/http_client.h"
#include "base/log/logger.h"
#include "ui/background_work.h"

namespace quelt {

QImage rounded_icon(const QByteArray& bytes, int side, int radius) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header's size is checked before any pixel is decoded: a small file may claim a huge picture.
    if (!size.isValid() || size.width() > HitPictures::MAX_SIDE || size.height() > HitPictures::MAX_SIDE) return {};
    // Cover the square: the shorter side fits, the longer one is cut in the middle.
    const QSize covering = size.scaled(side, side, Qt::KeepAspectRatioByExpanding);
    // Set before read(), so the picture comes out already scaled. For a side of 64, a 200 by 100
    // picture becomes 128 by 64 and is drawn below at x = (64 - 128) / 2 = -32, losing 32 pixels
    // at each end.
    reader.setScaledSize(covering);
    const QImage decoded = reader.read();
    if (decoded.isNull()) return {};
    QImage rounded(side, side, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QPoint((side - decoded.width()) / 2, (side - decoded.height()) / 2), decoded);
    return rounded;
}

HitPictures::HitPictures(int side, int radius, QObject* parent) : QObject(parent), side_(side), radius_(radius) {}

QPixmap HitPictures::picture(const std::string& url) {
    if (url.empty()) return {};
    if (auto found = pictures_.find(url); found != pictures_.end()) return found->second;
    // Only a new or still queued address goes on. One that is Loading is not fetched twice, and
    // one that Failed is not tried again, so repaints of its row cause no new requests.
    auto [state, fresh] = states_.try_emplace(url, State::Queued);
    if (state->second == State::Queued) {
        // Asked again while waiting: it is on show now, so it goes to the front.
        if (!fresh) std::erase(wanted_, url);
        wanted_.push_front(url);
        pump();
    }
    return {};
}

void HitPictures::pump() {
    // One ratio serves the whole load: a side of 64 at ratio 1.5 is decoded at 96 pixels, and the
    // image is then tagged 1.5 so that it still paints as 64.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const int pixels = static_cast<int>(side_ * ratio);
    const int corner = static_cast<int>(radius_ * ratio);
    while (running_ < MAX_LOADS && !wanted_.empty()) {
        const std::string url = wanted_.front();
        wanted_.pop_front();
        states_[url] = State::Loading;
        // Counted up here and down in arrived(), so both callbacks below must end there; a load
        // that skipped it would hold its place for good.
        ++running_;
        run_in_background(
            this,
            [url, pixels, corner] {
                QByteArray bytes;
                try {
                    const auto answer = http::get(url, {.idle_timeout = 15.0});
                    if (answer.body.size() <= static_cast<std::size_t>(MAX_BYTES)) bytes = QByteArray::fromStdString(answer.body);
                } catch (const std::exception& error) {
                    Logger::debug("Result picture not loaded from " + url + ": " + error.what());
                }
                return bytes.isEmpty() ? QImage() : rounded_icon(bytes, pixels, corner);
            },
            [this, url, ratio](QImage image) {
                image.setDevicePixelRatio(ratio);
                arrived(url, image);
            },
            [this, url](const std::string&) { arrived(url, QImage()); });
    }
}

void HitPictures::arrived(const std::string& url, const QImage& image) {
    --running_;
    if (image.isNull()) {
        states_[url] = State::Failed;
    } else {
        states_[url] = State::Done;
        // The worker returns a QImage because a QPixmap belongs to the GUI thread; the conversion
        // waits until here. order_ follows arrival, so being painted again does not save an old
        // picture from being dropped.
        pictures_[url] = QPixmap::fromImage(image);
        order_.push_back(url);
        while (order_.size() > static_cast<std::size_t>(MAX_KEPT)) {
            // A dropped picture is fetched again should its row be painted again.
            pictures_.erase(order_.front());
            states_.erase(order_.front());
            order_.pop_front();
        }
        emit ready(QString::fromStdString(url));
    }
    pump();
}

}  // namespace quelt
