/*
 * Lays out one version as a card: picture, texts and a strip of action buttons. The constructor
 * reads the record and the running state once, so a row shows later changes only when it is built
 * anew. Buttons are made from a table of the callbacks handed in, and those that must rest during
 * a job are remembered in guarded_, which set_busy switches on and off.
 */
#include "pages/versions/version_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/launch/game_runs.h"
#include "pages/versions/version_run_line.h"
#include "ui/card/card_picture.h"
#include "ui/kit/floating_action.h"
#include "ui/page_context.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

VersionRow::VersionRow(PageContext& context, const Version& record, VersionRowActions actions, QWidget* parent)
    : QFrame(parent), version_id_(record.version_id) {
    setObjectName(QStringLiteral("version_row"));
    setProperty("version_id", QString::fromStdString(record.version_id));
    // Labels are QFrames too, so the selector names this row; a plain QFrame rule would draw the
    // border around the texts as well.
    setStyleSheet(QStringLiteral("QFrame#version_row { background: %1; border: 1px solid %2; border-radius: %3px; }")
                      .arg(css(Theme::color("bg_list")), css(Theme::color("border_color")))
                      .arg(Theme::number("radius_sm")));
    // As high as its contents: the centring stretches inside must not make the row grow with
    // the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(static_cast<int>(Theme::number("spacing_sm")));

    const int side = static_cast<int>(Theme::number("version_image_size_compact"));
    auto* picture = new CardPicture(record.get_image(), this);
    picture->setObjectName(QStringLiteral("version_picture"));
    picture->setFixedSize(side, side);
    picture->setScaledContents(true);
    row->addWidget(picture);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new PlainLabel(QString::fromStdString(record.name), this);
    name->setObjectName(QStringLiteral("version_name"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600; background: transparent;")
                            .arg(css(Theme::color("text_color")))
                            .arg(Theme::number("text_size_medium")));
    // A missing client or version counts as empty text. With client "fabric" and version "1.20.1"
    // the line reads "fabric 1.20.1".
    auto* kind = new PlainLabel(QString::fromStdString(record.client.value_or("") + " " + record.version.value_or("")), this);
    kind->setObjectName(QStringLiteral("version_kind"));
    kind->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                            .arg(css(Theme::color("text_secondary")))
                            .arg(Theme::number("text_size_xs")));
    // This stretch and the one after the run line share the spare height, which centres the texts
    // beside the picture.
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(kind);
    const bool running = GameRuns::instance().is_running(record.version_id);
    // Null means there is nothing to say about play time, and the row then has one line less.
    if (auto* run_line = make_version_run_line(context, record, running, this)) texts->addWidget(run_line);
    texts->addStretch();
    row->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(static_cast<int>(Theme::number("spacing_xs")));
    const QString key = QString::fromStdString(record.version_id);
    struct RowAction {
        const char* icon;
        const char* tooltip_key;
        const char* name;
        std::function<void()> on_click;
    };
    // The table order is the order on screen. Play and stop share one name and one callback, so
    // actions.play has to find out itself whether to start or to stop the game.
    const RowAction made[] = {
        running ? RowAction{"stop_rounded", "stop_game", "action_play", actions.play}
                : RowAction{"play_arrow_rounded", "play", "action_play", actions.play},
        {"article", "game_output", "action_output", actions.output},
        {"content_copy", "copy", "action_copy", actions.copy},
        {"extension", "manage_mods", "action_mods", actions.mods},
        {"folder", "open_directory", "action_folder", actions.open_folder},
        {"archive", "export", "action_export", actions.export_pack},
        {"edit", "edit", "action_edit", actions.edit},
        {"delete", "delete", "action_delete", actions.remove},
    };
    for (const auto& action : made) {
        // An action without a callback gets no button. The output and export callbacks are empty
        // by default, so a page that leaves them out simply shows fewer buttons.
        if (!action.on_click) continue;
        auto* button = FloatingAction::create({.key = QString::fromLatin1(action.name),
                                               .icon = QString::fromLatin1(action.icon),
                                               .on_click = action.on_click,
                                               .tooltip_message = QString::fromStdString(context.trans(action.tooltip_key)),
                                               .data = key,
                                               .mini = true},
                                              this);
        buttons->addWidget(button);
        // Comparing as std::string compares the characters; two const char pointers would compare
        // addresses. Opening the folder is left out because it stays available during a job.
        if (std::string(action.name) != "action_folder") guarded_.push_back(button);
    }
    row->addLayout(buttons);
}

// Sets a plain state and counts nothing: after two calls with true, one call with false enables
// the buttons again. The stored pointers stay valid because the buttons are children of this row.
void VersionRow::set_busy(bool busy) {
    busy_ = busy;
    for (auto* button : guarded_) button->setEnabled(!busy);
}

}  // namespace quelt
