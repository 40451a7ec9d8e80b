/*
 * Shows an account icon at once and swaps in a downloaded picture if one arrives. The blocking
 * request runs in the first callback, which holds only a copy of the address and hands back a
 * QImage, since pixmaps and the label belong to the GUI thread. A failed request or undecodable
 * data yields a null image, and the icon then stays.
 */
#include "ui/shell/avatar_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "base/http/http_client.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/background_work.h"
#include "ui/icons.h"

namespace quelt {

namespace {
// Stretches the image to a square without keeping its proportions. The transparent fill matters
// because a new pixmap has undefined contents, which would show in the cut corners; the clip must
// be set before the image is drawn.
QPixmap rounded(const QImage& image, int size, double radius) {
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRect(0, 0, size, size), image);
    return out;
}
}  // namespace

AvatarLabel::AvatarLabel(const std::string& profile_id, int size, QWidget* parent) : PlainLabel(parent) {
    setFixedSize(size, size);
    setPixmap(icon_pixmap(QStringLiteral("account_circle"), Theme::color("text_color"), size));
    if (profile_id.empty()) return;
    const std::string url = UtilService::instance().get_skin_url(profile_id);
    // A slow avatar service must neither freeze the window nor hold up the exit.
    run_in_background(
        this,
        [url] {
            QImage image;
            try {
                auto answer = http::get(url, {.connect_timeout = 5.0, .idle_timeout = 10.0});
                image.loadFromData(reinterpret_cast<const uchar*>(answer.body.data()),
                                   static_cast<int>(answer.body.size()));
            } catch (const std::exception& e) {
                Logger::debug(std::string("Avatar not loaded: ") + e.what());
            }
            return image;
        },
        [this, size](QImage image) {
            if (!image.isNull()) setPixmap(rounded(image, size, 4));
        });
}

}  // namespace quelt
