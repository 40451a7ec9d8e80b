/*
 * Turns an icon name into a pixmap by drawing the name as text in the icon font, whose ligatures
 * replace the word with a glyph. load_icon_font sets the family that icon_pixmap draws with, and
 * both share one cache behind one mutex. The icon() overloads only wrap the resulting pixmap.
 */
#include "ui/icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <mutex>

#include "engine/settings/util_service.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

// The mutex guards both the family and the cache; an empty family means that no font has been
// loaded yet.
struct FontState {
    std::mutex mutex;
    QString family;
    QHash<QString, QPixmap> cache;
};

FontState& state() {
    static FontState s;
    return s;
}

bool is_outlined(const QString& name) {
    return name.endsWith(QLatin1String("_outlined"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String("_outline"), Qt::CaseInsensitive);
}

// The font knows one style; the names of the other styles map onto it.
QString ligature(const QString& name) {
    // At most one suffix is cut: "HOME_OUTLINED" becomes "home", and a name without a suffix is
    // only lowercased.
    QString text = name.toLower();
    for (const char* suffix : {"_outlined", "_rounded", "_sharp", "_outline"}) {
        if (text.endsWith(QLatin1String(suffix))) {
            text.chop(static_cast<int>(qstrlen(suffix)));
            break;
        }
    }
    return text;
}

}  // namespace

bool load_icon_font() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.family.isEmpty()) return true;
    auto path = UtilService::instance().get_resource_path({"assets", "fonts", "MaterialIcons-Regular.ttf"});
    if (!path) {
        Logger::warning("Icon font not found; icons stay empty");
        return false;
    }
    // Qt returns -1 for a font it cannot load, which leaves the family list empty.
    int id = QFontDatabase::addApplicationFont(QString::fromStdString(path->string()));
    auto families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        Logger::warning("Icon font could not be loaded: " + path->string());
        return false;
    }
    s.family = families.first();
    // Icons asked for before the font was there are cached as blank pictures; they have to go so
    // that the next request draws them.
    s.cache.clear();
    return true;
}

QString icon_font_family() {
    std::lock_guard lock(state().mutex);
    return state().family;
}

QPixmap icon_pixmap(const QString& name, const QColor& color, int size) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const QString text = ligature(name);
    const bool outlined = is_outlined(name);
    // Everything that changes the picture is in the key: "home" in opaque black at 24 gives
    // "home|#ff000000|24", and its outlined form "home|o|#ff000000|24".
    const QString key = text + (outlined ? "|o|" : "|") + color.name(QColor::HexArgb) + '|' + QString::number(size);
    if (auto it = s.cache.constFind(key); it != s.cache.constEnd()) return *it;

    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    if (!s.family.isEmpty()) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(s.family);
        font.setPixelSize(size);
        if (outlined) {
            // The font has the filled form only: the outlined one is its contour, drawn as a line.
            QPainterPath glyph;
            glyph.addText(0, 0, font, text);
            // The path starts at the text baseline, so the glyph is moved until its bounding box
            // is centred in the pixmap.
            glyph.translate(QRectF(pixmap.rect()).center() - glyph.boundingRect().center());
            painter.setRenderHint(QPainter::Antialiasing);
            // The line grows with the icon but never gets thinner than one pixel: size 24 gives
            // about 1.7, size 12 gives 1.
            painter.strokePath(glyph, QPen(color, std::max(1.0, size / 14.0)));
        } else {
            painter.setFont(font);
            painter.setPen(color);
            painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
        }
    }
    s.cache.insert(key, pixmap);
    return pixmap;
}

QIcon icon(const QString& name, const QColor& color, int size) {
    QIcon result;
    result.addPixmap(icon_pixmap(name, color, size));
    return result;
}

// The theme colour is read at the call and painted into the pixels, so an icon already made keeps
// its colour when the theme changes.
QIcon icon(const QString& name) { return icon(name, Theme::color("text_color"), 24); }

}  // namespace quelt
