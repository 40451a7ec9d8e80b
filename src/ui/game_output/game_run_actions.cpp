/*
 * Lets the player stop a game, read its output and learn that it ended with an error. Each way to
 * the output ends in open_output_file, which widens the run's mask with the stored tokens and
 * hands a new dialog to the alert layer. open_game_output picks the file from what GameRuns knows
 * and falls back to the output folder, while the button built in show_game_end takes file and mask
 * from the end record it was given.
 */
#include "ui/game_output/game_run_actions.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "engine/session/app_core.h"
#include "engine/settings/profiles.h"
#include "engine/settings/util_service.h"
#include "ui/background_work.h"
#include "ui/game_output/game_output_dialog.h"
#include "ui/kit/el_button.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"

namespace quelt {

namespace {

// A finished run of an earlier launcher session knows no token: every stored one is hidden.
OutputMask mask_with_stored_tokens(PageContext& context, const OutputMask& base) {
    OutputMask mask = base;
    try {
        const json profiles = context.core().profiles().get_all_profiles();
        for (auto it = profiles.begin(); it != profiles.end(); ++it) {
            const json profile = it.value();
            if (!profile.is_object()) continue;
            for (const char* field : {"access_token", "refresh_token"}) {
                // A missing or null token is passed over here. get<std::string>() on a non-string
                // would throw, and the catch below would end the loop before the later profiles
                // were reached.
                auto value = profile.find(field);
                if (value != profile.end() && value->is_string()) mask.add_secret(value->get<std::string>());
            }
        }
    } catch (const std::exception&) {
    }
    return mask;
}

// Only a run still going on passes `running_id`; without it `writing` stays empty and the dialog
// takes the file as finished.
void open_output_file(PageContext& context, const std::filesystem::path& file, const std::string& name,
                      const OutputMask& mask, QWidget* window, std::optional<std::uint64_t> running_id = std::nullopt) {
    std::function<bool()> writing;
    // Asks by run id, not by version key, so a newer run of the same version cannot make this file
    // look as if it were still being written.
    if (running_id) writing = [id = *running_id] { return !GameRuns::instance().end_of(id).has_value(); };
    auto* dialog =
        new GameOutputDialog(context, {file, name, mask_with_stored_tokens(context, mask), std::move(writing)}, window);
    context.alert().open_dialog(dialog);
}

}  // namespace

// The callback keeps its own copy of `key`, so it does not depend on the caller's string when the
// player answers. Any answer but yes leaves the game alone.
void confirm_stop(PageContext& context, const std::string& key, const std::string& name) {
    context.alert().show_confirm(context.trans("stop_game"), context.trans("stop_game_question", {{"version", name}}),
                                 [key](bool yes) {
                                     if (yes) GameRuns::instance().stop(key);
                                 });
}

void open_game_output(PageContext& context, const std::string& key, const std::string& name, QWidget* window) {
    auto& runs = GameRuns::instance();
    if (auto run = runs.running(key))
        return open_output_file(context, run->output_file, name, *run->mask, window, run->id);
    if (auto end = runs.last_end(key)) return open_output_file(context, end->run.output_file, name, *end->run.mask, window);
    // GameRuns has no run for this key, so the files on disk decide, with the last one in the list
    // taken as the latest. No run's mask exists here; the empty one gets the stored tokens in
    // open_output_file.
    const auto files = run_outputs_of(run_output_folder(util::minecraft_dir()), key);
    if (files.empty()) {
        context.alert().show_alert(context.trans("no_game_output"));
        return;
    }
    open_output_file(context, files.back(), name, OutputMask(), window);
}

void show_game_end(PageContext& context, const GameRunEnd& end, QWidget* window) {
    if (!end.failed()) return;
    // Without a cause the exit code stands in for it: code 1 fills the text's "code" with "1".
    const std::string cause =
        end.cause.empty() ? context.trans("game_exit_code", {{"code", std::to_string(end.exit.code)}}) : end.cause;
    // The window may be gone by the time the button is clicked; the QPointer is then null and no
    // output opens. The context is held as a plain pointer and has to outlive the alert.
    QPointer<QWidget> owner(window);
    PageContext* ctx = &context;
    context.alert().show_alert(
        context.trans("game_stopped_with_error", {{"cause", cause}}), true, [ctx, owner, end](QWidget* dialog) {
            // The cause is the game's text: never read as markup.
            if (auto* message = dialog->findChild<QLabel*>(QStringLiteral("warning_message")))
                message->setTextFormat(Qt::PlainText);
            auto* buttons = new QWidget(dialog);
            auto* row = new QHBoxLayout(buttons);
            row->setContentsMargins(0, 0, 0, 0);
            auto* output = ElButton::create(
                {.on_click =
                     [ctx, owner, end, dialog] {
                         // The alert closes before the output opens, so the two dialogs do not
                         // stack.
                         if (auto* shown = qobject_cast<QDialog*>(dialog)) shown->accept();
                         if (owner) open_output_file(*ctx, end.run.output_file, end.run.version_name, *end.run.mask, owner);
                     },
                 .text = QString::fromStdString(ctx->trans("show_output"))},
                buttons);
            output->setObjectName(QStringLiteral("show_output"));
            row->addWidget(output);
            if (end.crash_report) {
                auto* report = ElButton::create(
                    {.on_click =
                         [file = end.crash_report->string()] {
                             // Opening the report runs off the GUI thread, with its own copy of
                             // the path, so the window does not wait for it.
                             run_in_background(nullptr, [file] { UtilService::instance().open_mc_dir({file}); });
                         },
                     .text = QString::fromStdString(ctx->trans("open_crash_report"))},
                    buttons);
                report->setObjectName(QStringLiteral("open_crash_report"));
                row->addWidget(report);
            }
            return buttons;
        });
}

}  // namespace quelt
