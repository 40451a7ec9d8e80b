#pragma once
// The main window opens where the player left it: its size, place and maximised state live in
// the launcher's settings file and are written when the window closes.
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/text/json_text.h"

namespace quelt {

class Config;

inline constexpr const char* WINDOW_PLACE_KEY = "window_place";

// The stored rectangle, or nothing when the record is missing or damaged.
std::optional<QRect> window_rect_from_json(const json& place);
json window_place_to_json(const QRect& rect, bool maximized);

// Places `window` from the settings that `config` gives now, and stores its place there each
// time it closes; `config` may give null (no settings then).
void keep_window_place(QWidget* window, QSize design, std::function<Config*()> config);

}  // namespace quelt
