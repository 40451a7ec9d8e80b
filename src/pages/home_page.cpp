/*
 * Builds the home page from a snapshot of the catalogue and turns a click on a card into a start,
 * a stop or a pack install. The constructor makes the first cards, the grid's first paint sets off
 * the rest in batches, and a worker adds the pack placeholders after them. Starts and installs
 * also run on workers, and their callbacks come back to the page to swap cards. The index built_
 * ties the batches together: the records before it have had their card made, so whoever needs the
 * full set can finish the job early without making a card twice.
 */
#include "pages/home_page.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/session/app_core.h"
#include "ui/page_context.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "engine/services/queltcraft_api.h"
#include "engine/catalogue/versions.h"
#include "engine/settings/config.h"
#include "engine/settings/profiles.h"
#include "engine/launch/version_actions.h"
#include "base/log/logger.h"
#include "ui/theme/theme.h"
#include "pages/versions/first_steps.h"
#include "pages/pack_placeholders.h"
#include "pages/versions/profile_prompt.h"
#include "ui/card/card_grid.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/shell/alert.h"
#include "ui/card/version_card.h"
#include "ui/game_output/game_run_actions.h"
#include "ui/game_runs_watch.h"

namespace quelt {

namespace {

// A missing setting counts as "yes"; a stored value other than exactly "yes" turns the packs off.
bool queltcraft_enabled(AppCore& core) { return core.config().get_text("show_queltcraft_versions", "yes") == "yes"; }

// Shows a launch result: its text, as a warning when the start failed.
void show_result(AppCore& core, const Result& result) {
    // An empty text shows nothing, even for a failed result. The second argument marks a warning,
    // hence the negated status.
    if (!result.text.empty()) core.alert().show_alert(result.text, !result.status);
}

}  // namespace

Home::Home(PageContext& context, QWidget* parent) : QWidget(parent), app_(context) {
    setObjectName(QStringLiteral("page_home"));
    app_.header().set_params({.title = QString::fromStdString(app_.trans("home_title"))});
    app_.footer().set_params({});

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("home_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The selector reaches the viewport and the body inside it too; clearing the area alone would
    // leave their own background painted.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Tab stops at the cards, not at the area that holds them; the grid fills the width it gets,
    // so there is nothing to scroll sideways to.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* body = new QWidget;
    auto* body_column = new QVBoxLayout(body);
    body_column->setContentsMargins(0, 0, 0, 0);
    body_column->setSpacing(0);
    // A new player is told what to do first, above whatever cards there are.
    if (QWidget* steps = make_first_steps(app_, this)) {
        steps->setParent(body);
        // The column has no margins of its own, so this holder insets the steps at the sides. It
        // is made only when there are steps, and leaves no gap otherwise.
        auto* holder = new QWidget(body);
        auto* margins = new QVBoxLayout(holder);
        const int side = static_cast<int>(Theme::number("home_spacing"));
        margins->setContentsMargins(side, 0, side, 0);
        margins->addWidget(steps);
        body_column->addWidget(holder);
    }
    grid_ = new CardGrid(static_cast<int>(Theme::number("home_spacing")), static_cast<int>(Theme::number("home_run_spacing")),
                         static_cast<int>(Theme::number("home_card_size")));
    body_column->addWidget(grid_);
    // Takes up the spare height, so a few cards stay at the top instead of spreading down the
    // page.
    body_column->addStretch(1);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);

    AppCore& core = app_.core();
    // Read once, so the records and the pack load below agree on whether packs are shown.
    const bool enabled = queltcraft_enabled(core);
    cards_data_ = home_records(core.versions().all(), enabled);
    // A screenful of cards comes before the first paint; the rest follow once it is on screen,
    // so a long catalogue does not hold the window back.
    add_cards(FIRST_SCREEN_CARDS);
    // The filter waits for the grid's first paint. With 24 records or fewer everything is already
    // built and no filter is needed.
    if (built_ < cards_data_.size()) grid_->installEventFilter(this);
    auto* runs = new GameRunsWatch(this);
    // A game's start or end changes what its card shows and does, so that one card is made again.
    connect(runs, &GameRunsWatch::changed, this, [this](const QString& key) { refresh_card(key.toStdString()); });
    if (enabled) load_packs();
}

// Continues from built_ and stops at the end of the records, so a count that is too large does no
// harm. With 50 records and 24 built, a count of 8 builds up to 32, and a count of 50 is cut from
// 74 to 50.
void Home::add_cards(std::size_t count) {
    const std::size_t end = std::min(cards_data_.size(), built_ + count);
    for (; built_ < end; ++built_) {
        const Version& record = cards_data_[built_];
        QWidget* card = create_card(record);
        // refresh_card and card_of find the card by this key. If two records shared a version_id,
        // the later card would take the entry.
        version_cards_[record.version_id] = card;
        grid_->add_card(card);
    }
}

void Home::add_remaining_cards() { add_cards(cards_data_.size()); }

bool Home::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::Paint) {
        // Removed at the first paint, so later repaints do not start a second chain of batches.
        grid_->removeEventFilter(this);
        // A zero timer runs after the present event is done, so no widgets are added to the grid
        // in the middle of its paint.
        QTimer::singleShot(0, this, &Home::add_later_batch);
    }
    // The event is only observed; it goes on to the grid, which still paints itself.
    return QWidget::eventFilter(watched, event);
}

// Re-arms itself until the records run out, and input and painting get their turn between batches.
// With 50 records, 26 are left after the first 24 and arrive as 8, 8, 8 and 2. If
// add_remaining_cards got there first, the pending turn adds nothing and the chain ends.
void Home::add_later_batch() {
    add_cards(LATER_BATCH_CARDS);
    if (built_ < cards_data_.size()) QTimer::singleShot(0, this, &Home::add_later_batch);
}

QWidget* Home::card_of(const std::string& version_key) {
    // A card still waiting for its batch would look like a version without one, so all are built
    // before the lookup. The answer is also null when the card's widget has since been destroyed.
    add_remaining_cards();
    auto found = version_cards_.find(version_key);
    return found == version_cards_.end() ? nullptr : found->second.data();
}

void Home::refresh_card(const std::string& version_key) {
    // A card not built yet is built from the fresh record when its turn comes.
    auto found = version_cards_.find(version_key);
    if (found == version_cards_.end() || !found->second) return;
    // Read from the catalogue again rather than from cards_data_, which keeps the state from when
    // the page was built. A version no longer in the catalogue keeps its old card.
    auto record = app_.core().versions().get(version_key);
    if (!record) return;
    QWidget* fresh = create_card(*record);
    grid_->replace_card(found->second, fresh);
    // The map must follow the swap, or the next refresh would try to replace a card that has
    // already left the grid.
    found->second = fresh;
}

// The choice is made once, when the card is created: a running installed version gets a stop card,
// a remote one a download card, any other a play card. A card does not change by itself
// afterwards, so a change of state needs a new card through refresh_card or replace_placeholder.
QWidget* Home::create_card(const Version& record) {
    // A remote record is a pack not installed yet, so it is never looked up among the running
    // games.
    if (!record.is_remote && GameRuns::instance().is_running(record.version_id)) {
        CardContent running{
            .title = QString::fromStdString(record.name),
            .subtitle = QString::fromStdString(record.client.value_or("") + " " + record.version.value_or("")),
            .image = record.get_image(),
            .action =
                [this, key = record.version_id, name = record.name](std::function<void()> finished) {
                    // The action holds its own copies of key and name, because the record passed
                    // in may be gone by the time of the click.
                    confirm_stop(app_, key, name);
                    finished();
                },
            .action_icon = QStringLiteral("stop_rounded"),
            .status = QString::fromStdString(app_.trans("game_running")),
        };
        return app_.version_card().create(running);
    }
    CardContent content{
        .title = QString::fromStdString(record.name),
        .subtitle = QString::fromStdString(record.client.value_or("") + " " + record.version.value_or("")),
        .image = record.get_image(),
        .action = [this, record](std::function<void()> finished) { start_version(record, std::move(finished)); },
        .action_icon = record.is_remote ? QStringLiteral("download_rounded") : QStringLiteral("play_arrow_rounded"),
    };
    return app_.version_card().create(content);
}

void Home::load_packs() {
    // The pack server may be slow or away: the list is fetched on a worker, cards come back queued.
    run_in_background(
        this,
        [core = app_.core_handle(), seen = queltcraft_seen_] {
            // The worker holds the core handle and the shared set but not the page. After a
            // failure the list stays empty, so the page still gets its callback and packs_loaded
            // reports 0.
            std::vector<Version> placeholders;
            try {
                QueltCraftAPI api(*core);
                placeholders = new_placeholders(api.list_versions(), core->versions().all(), *seen);
            } catch (const std::exception& error) {
                Logger::error(std::string("Failed to fetch QueltCraft versions: ") + error.what());
            }
            return placeholders;
        },
        [this](std::vector<Version> placeholders) {
            // Pack cards come after every version's card.
            add_remaining_cards();
            for (const auto& placeholder : placeholders) {
                QWidget* card = create_card(placeholder);
                // replace_placeholder looks the card up by this pack id once the pack is
                // installed.
                placeholder_cards_[placeholder.remote_pack_id.value_or(placeholder.id)] = card;
                grid_->add_card(card);
            }
            emit packs_loaded(static_cast<int>(placeholders.size()));
        });
}

void Home::replace_placeholder(const std::string& pack_id, const Version& installed) {
    add_remaining_cards();
    auto found = placeholder_cards_.find(pack_id);
    if (found == placeholder_cards_.end()) return;
    // Copied out before the erase, which destroys the map entry. With the entry gone, a second
    // call for the same pack finds nothing and returns.
    QPointer<QWidget> old = found->second;
    placeholder_cards_.erase(found);
    if (!old) return;
    QWidget* fresh = create_card(installed);
    // From here on it is an ordinary version card, so refresh_card can reach it when its game
    // starts or ends.
    version_cards_[installed.version_id] = fresh;
    grid_->replace_card(old, fresh);
}

void Home::start_version(const Version& record, std::function<void()> finished) {
    // Without a usable profile nothing starts, but finished is still called, since the card that
    // was clicked is waiting for it.
    if (!profile_ready(app_, this)) {
        finished();
        return;
    }
    if (record.is_remote) {
        install_and_play(record, std::move(finished));
    } else {
        start_installed(record, std::move(finished));
    }
}

void Home::start_installed(const Version& record, std::function<void()> finished) {
    // A start verifies and may repair the version first: a worker's job, never the window's.
    run_in_background(
        this,
        [record, core = app_.core_handle()] {
            // The captured record is const inside this lambda, so the start works on a copy of its
            // own.
            Version target = record;
            try {
                // A refused start comes back as a result and a broken one as an exception; both
                // end in an alert. The quelt:: prefix is needed, as the plain name would find the
                // page's own method.
                show_result(*core, quelt::start_version(target, *core));
            } catch (const std::exception& error) {
                Logger::error("Failed to start " + record.version_id + ": " + error.what());
                core->alert().show_alert(error.what(), true);
            }
        },
        std::move(finished));
}

void Home::install_and_play(const Version& placeholder, std::function<void()> finished) {
    auto core = app_.core_handle();
    // An early answer for the common case. Only the claim further down decides, because another
    // install may begin between the two.
    if (core->is_install_session()) {
        core->alert().show_alert(core->trans("installation_already_running"));
        finished();
        return;
    }
    // The first non-empty value wins: remote pack id, then id, then version. A placeholder with no
    // pack id, the id "p7" and the version "1.2" is installed as "p7".
    std::string pack_id = placeholder.remote_pack_id.value_or("");
    if (pack_id.empty()) pack_id = placeholder.id;
    if (pack_id.empty()) pack_id = placeholder.version.value_or("");
    if (pack_id.empty()) {
        core->alert().show_alert(core->trans("version_not_found"), true);
        finished();
        return;
    }
    // The placeholder may be out of date, as the pack could have been installed since the page was
    // built. It is then started straight away, with no second install.
    if (auto installed = installed_pack(core->versions().all(), pack_id)) {
        start_installed(*installed, std::move(finished));
        return;
    }
    // Taken before the worker starts, so a second click or dialog meanwhile finds it taken.
    auto slot = InstallSlot::claim(*core);
    if (!slot) {
        core->alert().show_alert(core->trans("installation_already_running"));
        finished();
        return;
    }
    core->alert().show_alert(core->trans("version_not_installed_message", {{"version", placeholder.name}}));
    core->progressbar().show(core->trans("installation_started"));
    run_in_background(
        this,
        [core, slot, pack_id, name = placeholder.name]() -> std::optional<Version> {
            try {
                // A minimal record for the installer, with the pack id in the version field.
                Version fresh(name, json{{"name", name}, {"version", pack_id}, {"client", "queltcraft"}});
                install_version(fresh);
                // Released before the game starts, so the start does not keep other installs
                // waiting.
                slot->release();
                const auto all = core->versions().all();
                Version target = fresh;
                // The catalogue is read again after the install. The pack id is tried first, then
                // the name, and the bare record made above is the last resort.
                if (auto installed = installed_pack(all, pack_id)) {
                    target = *installed;
                } else if (auto by_name = core->versions().get_by_name(name)) {
                    target = *by_name;
                }
                show_result(*core, quelt::start_version(target, *core));
                // Returned even if the start was refused: the pack is installed by now, so its
                // card should change all the same.
                return target;
            } catch (const std::exception& error) {
                slot->release();
                Logger::error("Failed to install QueltCraft " + pack_id + ": " + error.what());
                core->alert().show_alert(core->trans("version_install_error", {{"client", "queltcraft"},
                                                                              {"version", name},
                                                                              {"error", error.what()}}),
                                         true);
                return std::nullopt;
            }
        },
        [this, pack_id, finished = std::move(finished)](std::optional<Version> installed) {
            // Called before the swap, because it came from the action of the very card that the
            // swap replaces.
            finished();
            // After a failed install, or for a record not marked as in the catalogue, the
            // placeholder stays with its download action.
            if (installed && installed->in_catalogue) replace_placeholder(pack_id, *installed);
        });
}

}  // namespace quelt
