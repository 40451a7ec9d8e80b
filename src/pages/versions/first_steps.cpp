/*
 * Builds the box that tells a player what to do next, and decides which step that is.
 * make_first_steps() checks for a default profile and then for an installed version, and passes
 * the text and action of the first one lacking to make_guide(), which does the layout. The state
 * is read once per call, so the caller has to call again after something changed.
 */
#include "pages/versions/first_steps.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "pages/versions/version_install_modal.h"
#include "ui/icons.h"
#include "ui/kit/el_button.h"
#include "ui/kit/plain_label.h"
#include "ui/page_context.h"
#include "ui/theme/theme.h"

namespace quelt {

QWidget* make_guide(const QString& icon, const QString& text, const QString& action_text, const QString& action_name,
                    std::function<void()> on_action) {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("guide"));
    // The rule names the object because labels are frames too: a plain QFrame selector would draw
    // the background and border around the labels inside as well.
    box->setStyleSheet(QStringLiteral("QFrame#guide { background: %1; border: 1px solid %2; border-radius: %3px; }")
                           .arg(css(Theme::color("bg_list")), css(Theme::op(0.35, "primary")))
                           .arg(Theme::number("radius_sm")));
    auto* row = new QHBoxLayout(box);
    const int pad = static_cast<int>(Theme::number("spacing_lg"));
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    auto* picture = new PlainLabel(box);
    picture->setPixmap(icon_pixmap(icon, Theme::color("primary"), 28));
    picture->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(picture);
    auto* line = new PlainLabel(text, box);
    line->setObjectName(QStringLiteral("guide_text"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                            .arg(css(Theme::color("text_color")))
                            .arg(Theme::number("text_size_medium")));
    // The stretch of 1 gives the text the spare width, so the icon and the button keep their own
    // size at either end.
    row->addWidget(line, 1);
    auto* button = ElButton::create({.on_click = std::move(on_action),
                                     .text = action_text,
                                     .color = Theme::color("bg_primary"),
                                     .bgcolor = Theme::color("primary")},
                                    box);
    button->setObjectName(action_name);
    row->addWidget(button);
    return box;
}

QWidget* make_first_steps(PageContext& context, QWidget* page) {
    const auto q = [&context](const char* key) { return QString::fromStdString(context.trans(key)); };
    // The click may come after the page has been destroyed. The guard then reads null and the
    // button does nothing.
    QPointer<QWidget> guard(page);
    // Tested before the versions, so a player lacking both is sent to the profiles page first and
    // gets the install hint on a later call.
    if (!context.core().profiles().get_default_profile()) {
        return make_guide(QStringLiteral("account_circle"), q("home_add_profile_hint"), q("add_profile"),
                          QStringLiteral("add_profile"), [&context, guard] {
                              if (guard) context.open_page({PageId::Profiles});
                          });
    }
    if (context.core().versions().all().empty()) {
        return make_guide(QStringLiteral("layers"), q("home_install_version_hint"), q("install_version"),
                          QStringLiteral("install_version"), [&context, guard] {
                              if (guard) VersionInstallModal::show_for(context, guard);
                          });
    }
    // No widget is created here, so the caller must be ready for null.
    return nullptr;
}

}  // namespace quelt
