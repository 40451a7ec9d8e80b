/*
 * Builds a centred column of two text lines and a button, and turns the button's click into the
 * continue_offline signal. The window does nothing else on a click: going on is up to whoever is
 * connected.
 */
#include "app/offline_window.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "ui/kit/el_button.h"
#include "ui/window_placement.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

OfflineWindow::OfflineWindow(const TextLookup& texts, QWidget* parent) : QWidget(parent) {
    // Used only while the constructor runs, so holding texts by reference is enough; the labels
    // keep the strings they get here and do not follow a later language change.
    const auto text_of = [&texts](const char* key) { return QString::fromStdString(texts.trans(key)); };
    setObjectName(QStringLiteral("offline_window"));
    setWindowTitle(text_of("offline_title"));
    fit_and_centre(this, {WINDOW_WIDTH, WINDOW_HEIGHT});
    // The fill takes its colour from the palette's Window role, so this flag and the palette below
    // belong together.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::color("bg_primary"));
    setPalette(colours);
    auto* column = new QVBoxLayout(this);
    auto* text = new PlainLabel(text_of("offline_message"), this);
    text->setObjectName(QStringLiteral("offline_message"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("error"))));
    auto* hint = new PlainLabel(text_of("offline_hint"), this);
    hint->setObjectName(QStringLiteral("offline_hint"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("text_secondary"))));
    auto* go_on = ElButton::create({.icon = QStringLiteral("wifi_off"),
                                    .on_click = [this] { emit continue_offline(); },
                                    .text = text_of("continue_offline")},
                                   this);
    go_on->setObjectName(QStringLiteral("continue_offline"));
    // This stretch and the one at the end share the spare height equally, which keeps the group in
    // the middle at any window height.
    column->addStretch();
    column->addWidget(text, 0, Qt::AlignCenter);
    column->addWidget(hint, 0, Qt::AlignCenter);
    column->addSpacing(12);
    column->addWidget(go_on, 0, Qt::AlignCenter);
    column->addStretch();
}

}  // namespace quelt
