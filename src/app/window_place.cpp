/*
 * Restores a window's rectangle and maximised state from the settings, then leaves an event filter
 * on it that writes them back at each close. Both directions use the same JSON record, and reading
 * checks each number before it is used. The settings are asked for anew through the callback at
 * both moments, so no Config pointer is kept in between.
 */
#include "app/window_place.h"

#include <QEvent>

#include "base/log/logger.h"
#include "engine/settings/config.h"
#include "ui/window_placement.h"

namespace quelt {

namespace {

// A child of the window it watches, so the window deletes it and window_ stays valid for as long
// as the filter exists.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, std::function<Config*()> config)
        : QObject(window), window_(window), config_(std::move(config)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close) store();
        // False lets the close event go on to the window; the filter only looks on.
        return false;
    }

private:
    void store() {
        Config* config = config_();
        if (!config) return;
        // A maximised window keeps the size it goes back to, so un-maximising after a start works.
        const bool maximized = window_->isMaximized();
        const QRect normal = maximized ? window_->normalGeometry() : QRect(window_->pos(), window_->size());
        // A failed write is only logged, so it cannot keep the window from closing.
        try {
            config->set(WINDOW_PLACE_KEY, window_place_to_json(normal, maximized));
        } catch (const std::exception& error) {
            Logger::debug(std::string("Could not store the window's place: ") + error.what());
        }
    }

    QWidget* window_;
    std::function<Config*()> config_;
};

}  // namespace

std::optional<QRect> window_rect_from_json(const json& place) {
    if (!place.is_object()) return std::nullopt;
    int values[4] = {};
    const char* keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        auto it = place.find(keys[i]);
        if (it == place.end() || !it->is_number_integer()) return std::nullopt;
        // Read wide and checked before the cast to int: 5000000000 is rejected here instead of
        // being narrowed to some other number.
        const auto value = it->get<long long>();
        // Far beyond any screen: a damaged record, not a place.
        if (value < -100000 || value > 100000) return std::nullopt;
        values[i] = static_cast<int>(value);
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

json window_place_to_json(const QRect& rect, bool maximized) {
    return json{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()},
                {"maximized", maximized}};
}

void keep_window_place(QWidget* window, QSize design, std::function<Config*()> config) {
    json place;
    // Without settings the record stays null, which gives no rectangle and no maximised state
    // below.
    if (Config* settings = config()) place = settings->get(WINDOW_PLACE_KEY);
    place_window(window, design, window_rect_from_json(place));
    const auto maximized = place.is_object() ? place.find("maximized") : place.end();
    if (place.is_object() && maximized != place.end() && maximized->is_boolean() && maximized->get<bool>()) {
        // Set after placing, so the window has its normal rectangle to return to. Adding the flag
        // to the current state keeps the other flags.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    }
    // The callback is moved away here, so its last use in this function has to come earlier.
    window->installEventFilter(new PlaceKeeper(window, std::move(config)));
}

}  // namespace quelt
