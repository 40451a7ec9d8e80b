/*
 * Makes the small line under a version's name: the running notice while its game runs, otherwise a
 * summary of its play time.
 */
#include "pages/versions/version_run_line.h"

#include "engine/session/app_core.h"
#include "engine/views/play_time.h"
#include "ui/page_context.h"
#include "ui/kit/plain_label.h"
#include "ui/theme/theme.h"

namespace quelt {

// Returns null when the text is empty, so the caller must check before adding it to a layout.
QLabel* make_version_run_line(PageContext& context, const Version& record, bool running, QWidget* parent) {
    const std::string text = running ? context.trans("game_running") : play_summary(record, context.core().texts());
    if (text.empty()) return nullptr;
    auto* line = new PlainLabel(QString::fromStdString(text), parent);
    line->setObjectName(QStringLiteral("version_run_line"));
    // Plain text keeps Qt from reading markup into the line.
    line->setTextFormat(Qt::PlainText);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;%3")
                            .arg(css(Theme::color(running ? "primary" : "text_secondary")))
                            .arg(Theme::number("text_size_xs"))
                            .arg(running ? QStringLiteral(" font-weight: 600;") : QString()));
    return line;
}

}  // namespace quelt
