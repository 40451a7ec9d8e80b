#pragma once
// Small helpers shared by the side bar, header and footer.
#include <QWidget>
#include <string>

#include "base/text/json_text.h"

namespace quelt {

// Takes a bar's previous content out of sight at once and deletes it later: the click that
// asked for the redraw may still be running inside it.
inline void retire(QWidget*& content) {
    if (!content) return;
    content->hide();
    content->setParent(nullptr);
    content->deleteLater();
    content = nullptr;
}

// A text member of a profile record, or `fallback` when it is missing, empty or not text.
inline std::string text_field(const json& record, const char* key, const std::string& fallback) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return fallback;
    return it->get<std::string>();
}

}  // namespace quelt
