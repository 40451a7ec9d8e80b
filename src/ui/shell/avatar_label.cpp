#include "ui/shell/avatar_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <thread>

#include "base/http/http_client.h"
#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "ui/gui_thread.h"
#include "ui/icons.h"

namespace quelt {

namespace {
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

AvatarLabel::AvatarLabel(const std::string& profile_id, int size, QWidget* parent) : QLabel(parent) {
    setFixedSize(size, size);
    setPixmap(icon_pixmap(QStringLiteral("account_circle"), Theme::color("text_color"), size));
    if (profile_id.empty()) return;
    const std::string url = UtilService::instance().get_skin_url(profile_id);
    QPointer<AvatarLabel> self(this);
    // Detached: a slow avatar service must neither freeze the window nor hold up the exit.
    std::thread([self, url, size] {
        try {
            auto answer = http::get(url, {.connect_timeout = 5.0, .idle_timeout = 10.0});
            QImage image;
            if (!image.loadFromData(reinterpret_cast<const uchar*>(answer.body.data()),
                                    static_cast<int>(answer.body.size()))) {
                return;
            }
            post_to_gui([self, image, size] {
                if (self) self->setPixmap(rounded(image, size, 4));
            });
        } catch (const std::exception& e) {
            Logger::debug(std::string("Avatar not loaded: ") + e.what());
        }
    }).detach();
}

}  // namespace quelt
