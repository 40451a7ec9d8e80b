/*
 * Checks that a default profile exists before a start goes ahead. If there is none, it raises a
 * warning whose extra button opens the profiles page, and returns false; the caller must then
 * stop, as nothing here resumes the start once a profile is chosen.
 */
#include "pages/versions/profile_prompt.h"

#include <QDialog>
#include <QPointer>

#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "ui/kit/el_button.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"

namespace quelt {

bool profile_ready(PageContext& context, QWidget* page) {
    if (context.core().profiles().get_default_profile()) return true;
    const QString open_text = QString::fromStdString(context.trans("open_profiles"));
    // The page goes with the run that made it; the context does too.
    QPointer<QWidget> guard(page);
    context.alert().show_alert(context.trans("no_default_profile"), true, [&context, guard, open_text](QWidget* dialog) {
        auto* open = ElButton::create({.on_click =
                                           [&context, guard, dialog] {
                                               // The warning is closed first, so it does not stay
                                               // up over the page opened next. The cast is needed
                                               // because the alert passes its dialog as a plain
                                               // QWidget.
                                               if (auto* shown = qobject_cast<QDialog*>(dialog)) shown->accept();
                                               if (guard) context.open_page({PageId::Profiles});
                                           },
                                       .text = open_text},
                                      dialog);
        open->setObjectName(QStringLiteral("open_profiles"));
        return open;
    });
    return false;
}

}  // namespace quelt
