/*
 * Searches Modrinth page by page and installs a chosen result, with the network and file work on
 * workers and the widget work in the handlers that follow. search() starts a new generation in
 * paging_, request() fetches one page tagged with it, and arrived() shows the page only if paging_
 * still accepts that tag. Scrolling, or a page too short to scroll, leads through check_scroll()
 * back to request(). install() plans and writes the mod under a claim on the mods folder. The
 * "Installed" marks come from two sources, the scanned list in state_.mods and the projects
 * remembered in installed_here_.
 */
#include "pages/mods/mod_browser_tab.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/log/logger.h"
#include "engine/mods/mod_install.h"
#include "engine/services/modrinth_api.h"
#include "engine/views/pack_import_rules.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "pages/mods/mod_result_card.h"
#include "ui/background_work.h"
#include "ui/icons.h"
#include "ui/kit/busy_ring.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"

namespace quelt {

// What the worker hands to arrived(). An empty error is the sign of success, so hits are filled
// only when the request did not throw.
struct ModBrowserTab::Answer {
    std::vector<ModrinthHit> hits;
    std::string error;
};

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Carries the result of an install from the worker to the handler that shows it. On failure only
// kind and error are set, and kind stays empty when the exception was not a ModInstallError.
struct InstallOutcome {
    bool ok = false;
    std::vector<std::string> added;        // titles of the mods it brought
    std::vector<std::string> project_ids;  // the mod's and theirs
    std::string filename;
    std::optional<ModInstallError::Kind> kind;
    std::string error;
};

// These values are indexes into stack_, so they must keep the order in which the constructor adds
// the list, the notice and the loading page.
enum Page { LIST, NOTICE, LOADING };

}  // namespace

// Keeps references to the context and the state, so both must outlive the tab. The filter line is
// written once here, while request() reads the loader and the game version from the state for each
// page.
ModBrowserTab::ModBrowserTab(PageContext& context, ModsState& state, std::function<void()> installed, QWidget* parent)
    : QWidget(parent), app_(context), state_(state), installed_(std::move(installed)) {
    setObjectName(QStringLiteral("mod_browser_tab"));
    auto* column = new QVBoxLayout(this);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(8);

    auto* filter = new QHBoxLayout;
    filter->setSpacing(8);
    filter->addWidget(icon_label(QStringLiteral("filter_alt"), Theme::color("text_secondary"), 16));
    auto* filter_text = theme_label(q(app_.trans("mods_filtered_by", {{"loader", loader_title(state_.loader_key)},
                                                                     {"version", state_.game_version.value_or("Unknown")}})),
                                    "text_secondary", "text_size_xs");
    filter_text->setObjectName(QStringLiteral("mods_filter_line"));
    filter->addWidget(filter_text);
    filter->addStretch();
    column->addLayout(filter);
    column->addSpacing(8);

    auto* search_row = new QHBoxLayout;
    field_ = make_text_field({}, {.label = q(app_.trans("search_mods")), .on_submit = [this](const QString&) { search(); }}, this);
    field_->setObjectName(QStringLiteral("mods_search"));
    search_row->addWidget(field_, 1);
    auto* go = new QToolButton(this);
    go->setObjectName(QStringLiteral("mods_search_button"));
    // A third of the input height, but never under 16: a height of 36 gives 12 and is raised to
    // 16, a height of 60 gives 20.
    const int icon_size = static_cast<int>(Theme::number("input_height") / 3);
    go->setIcon(icon(QStringLiteral("search"), Theme::color("text_secondary"), std::max(icon_size, 16)));
    set_plain_tooltip(go, q(app_.trans("search")));
    go->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"));
    connect(go, &QToolButton::clicked, this, [this] { search(); });
    search_row->addWidget(go, 0, Qt::AlignBottom);
    column->addLayout(search_row);

    stack_ = new QStackedWidget(this);
    pictures_ = new HitPictures(ModResultDelegate::PICTURE_SIDE, 8, this);
    model_ = new HitListModel(pictures_, this);
    list_ = new QListView(stack_);
    list_->setObjectName(QStringLiteral("mod_results"));
    list_->setModel(model_);
    delegate_ = new ModResultDelegate(app_, list_);
    list_->setItemDelegate(delegate_);
    // A Qt item view gets its mouse events on the viewport and its key events on the view itself.
    // The delegate therefore filters the viewport, and this tab filters the list for the keys.
    list_->viewport()->installEventFilter(delegate_);
    list_->installEventFilter(this);
    // Every row is as tall as the others: the view places thousands without asking each one.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(24);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, mouse moves reach the viewport only while a button is held.
    list_->setMouseTracking(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: none; }"));
    // The list goes in first, the notice second and the loading page last, to match Page.
    stack_->addWidget(list_);
    notice_ = theme_label({}, "text_secondary", "text_size_sm", 400, stack_);
    notice_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice_->setWordWrap(true);
    notice_->setContentsMargins(pad, pad, pad, pad);
    stack_->addWidget(notice_);
    auto* loading = new QWidget(stack_);
    auto* loading_layout = new QVBoxLayout(loading);
    loading_layout->setContentsMargins(pad, pad, pad, pad);
    loading_layout->addWidget(new BusyRing(36, loading), 0, Qt::AlignHCenter | Qt::AlignTop);
    loading_layout->addStretch();
    stack_->addWidget(loading);
    column->addWidget(stack_, 1);

    loading_more_ = new QWidget(this);
    loading_more_->setObjectName(QStringLiteral("mods_loading_more"));
    auto* more = new QHBoxLayout(loading_more_);
    more->setContentsMargins(pad, pad, pad, pad);
    more->setSpacing(8);
    more->addStretch();
    more->addWidget(new BusyRing(20, loading_more_));
    more->addWidget(theme_label(q(app_.trans("loading_more")), "text_secondary", "text_size_sm", 400, loading_more_));
    more->addStretch();
    loading_more_->hide();
    column->addWidget(loading_more_);

    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { check_scroll(); });
    connect(delegate_, &ModResultDelegate::install_requested, this, [this](int row) { install(row); });
}

// Stays true after the first search even if it found nothing or failed, because searched_ is not
// cleared again.
bool ModBrowserTab::has_results() const { return model_->rowCount() > 0 || searched_; }

QString ModBrowserTab::notice() const { return stack_->currentIndex() == NOTICE ? notice_->text() : QString(); }

// The order matters: paging_ must start the new search before request(true) reads the generation
// to tag its page. The old rows go at once, so results of two searches do not mix.
void ModBrowserTab::search() {
    query_ = trimmed(field_->value().toStdString());
    searched_ = true;
    paging_.start_search();
    model_->clear();
    loading_more_->hide();
    stack_->setCurrentIndex(LOADING);
    request(true);
}

// The first page uses offset 0 and the current generation; a later one registers with start_more()
// and continues at the offset paging_ has reached. The query comes from query_, not from the
// field, so text typed since the search does not change what further pages belong to.
void ModBrowserTab::request(bool first) {
    const int generation = first ? paging_.generation() : paging_.start_more();
    if (!first) loading_more_->show();
    const std::string facets = ModrinthAPI::mod_facets(state_.loader_key, state_.game_version);
    // The worker gets copies of the query, facets and offset and touches no member. An exception
    // becomes an Answer, so a failure carries its generation too and a late one is dropped like a
    // late page.
    run_in_background(this,
                      [query = query_, facets, offset = first ? 0 : paging_.offset()] {
                          try {
                              return Answer{read_hits(ModrinthAPI::search_mods(query, facets, offset, SEARCH_LIMIT)), {}};
                          } catch (const std::exception& error) {
                              return Answer{{}, error.what()};
                          }
                      },
                      [this, generation, first](Answer answer) { arrived(generation, answer, first); });
}

void ModBrowserTab::arrived(int generation, const Answer& answer, bool first) {
    const bool failed = !answer.error.empty();
    // Exactly one of the two calls reports the outcome to paging_. When it refuses the generation,
    // nothing on screen may change, since the loading ring or the rows now belong to a newer
    // search.
    if (failed ? !paging_.page_failed(generation) : !paging_.page_arrived(generation, answer.hits.size())) return;
    loading_more_->hide();
    if (failed) {
        Logger::error((first ? "Failed to search mods: " : "Failed to load more mods: ") + answer.error);
        // Only a failed first page replaces the list with the error. When a later page fails, the
        // rows already shown stay and the log alone tells of it.
        if (first) show_notice(q("Error: " + answer.error), "error", QStringLiteral("mods_search_error"));
    } else if (answer.hits.empty() && first) {
        show_notice(q(app_.trans("no_mods_found")), "text_secondary", QStringLiteral("no_mods_found"));
    } else {
        // An empty later page also comes here: it adds no rows and leaves the list showing.
        model_->append(answer.hits, [this](const ModrinthHit& hit) { return counts_installed(hit); });
        stack_->setCurrentIndex(LIST);
    }
    // Sent for failed pages as well, with 0 hits.
    emit page_shown(static_cast<int>(answer.hits.size()));
    // A page shorter than the view cannot be scrolled: it asks for the next by itself.
    QTimer::singleShot(0, this, [this] {
        list_->doItemsLayout();  // the scroll range is laid out late otherwise, and reads as "at the end"
        check_scroll();
    });
}

// One label serves both the error and the empty result; the object name and the theme colour key
// tell them apart.
void ModBrowserTab::show_notice(const QString& text, const char* colour, const QString& name) {
    notice_->setText(text);
    notice_->setObjectName(name);
    notice_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                               .arg(css(Theme::color(colour)))
                               .arg(Theme::number("text_size_sm")));
    stack_->setCurrentIndex(NOTICE);
}

void ModBrowserTab::check_scroll() {
    // While the notice or the loading ring shows, the list is empty and its scroll bar would read
    // as being at the end, which would ask for a page nobody scrolled to.
    if (stack_->currentIndex() != LIST) return;
    const auto* bar = list_->verticalScrollBar();
    if (paging_.wants_more(bar->value(), bar->maximum())) request(false);
}

// The project id covers mods installed from this tab even when the scanned list cannot match them
// to the hit; the scanned list covers the rest.
bool ModBrowserTab::counts_installed(const ModrinthHit& hit) const {
    return installed_here_.count(hit.project_id) > 0 || hit_installed(hit, state_.mods);
}

void ModBrowserTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Mods deleted or added on the installed tab meanwhile change the marks.
    model_->refresh_installed([this](const ModrinthHit& hit) { return counts_installed(hit); });
}

bool ModBrowserTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = list_->currentIndex();
        // Enter and Space are consumed on any valid row, even an installed one where nothing
        // happens, so the view does not handle them too. Without a current row they pass on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && current.isValid()) {
            if (!model_->installed(current.row())) install(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ModBrowserTab::install(int row) {
    // Rows come from the delegate, the keyboard or a caller, so the range is checked before the
    // model is asked about the row.
    if (row < 0 || row >= model_->rowCount() || model_->installed(row)) return;
    // A copy, because a new search may clear the model while the install still runs.
    const ModrinthHit hit = model_->hit(row);
    const std::string title = hit.title.empty() ? "mod" : hit.title;
    std::shared_ptr<BusyKeys::Claim> claim;
    try {
        // Claimed before the progress shows, so a refused install leaves the running one's
        // progress alone. The shared pointer keeps the claim alive inside the worker.
        claim = claim_mod_install(state_.folders.mods);
    } catch (const ModInstallError& busy) {
        Logger::warning(busy.what());
        app_.alert().show_alert(app_.trans("mod_install_running"), true);
        emit install_finished(false);
        return;
    }
    app_.progressbar().show(app_.trans("installing_mod", {{"name", title}}));
    run_in_background(
        this,
        [hit, claim, target = ModTarget{state_.game_version, state_.loader_key}, mods = state_.mods,
         dir = state_.folders.mods] {
            InstallOutcome outcome;
            try {
                // The whole plan is made before install_planned_mods() is called, so a mod without
                // a fitting version fails before that step.
                const auto plan = plan_mod_install(hit.project_id, hit.title, target, mods, dir);
                Logger::info("Installing mod version: " + text_member(plan.mods[0].version, "version_number") + " for MC " +
                             target.game_version.value_or("") + " " + target.loader.value_or(""));
                install_planned_mods(plan, dir);
                outcome.ok = true;
                outcome.added = plan.added_titles();
                for (const auto& planned : plan.mods) outcome.project_ids.push_back(planned.project_id);
                outcome.filename = plan.mods[0].file.filename;
            } catch (const ModInstallError& error) {
                outcome.kind = error.kind();
                outcome.error = error.what();
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            // Reached after success and failure alike, as both catches fall through to it.
            // Released before the result is handed back, so the folder can be claimed again by the
            // time the message shows.
            claim->release();
            if (!outcome.ok) Logger::error("Failed to install mod: " + outcome.error);
            return outcome;
        },
        [this, hit](InstallOutcome outcome) {
            if (!outcome.ok) {
                // An empty kind equals neither value, so other exceptions fall to the plain error
                // text.
                const std::string message = outcome.kind == ModInstallError::Kind::NoCompatibleVersion ? app_.trans("no_compatible_version")
                                            : outcome.kind == ModInstallError::Kind::NoFile            ? app_.trans("no_file_found")
                                                                                                        : "Error: " + outcome.error;
                app_.alert().show_alert(message, true);
                app_.progressbar().installation_complete(app_.trans("installation_failed"));
                emit install_finished(false);
                return;
            }
            std::string message = app_.trans("mod_installed", {{"name", hit.title.empty() ? outcome.filename : hit.title}});
            if (!outcome.added.empty()) {
                std::string names;
                // Two added titles A and B become "A, B".
                for (const auto& name : outcome.added) names += (names.empty() ? "" : ", ") + name;
                message += " " + app_.trans("mod_dependencies_added", {{"names", names}});
            }
            app_.alert().show_alert(message);
            app_.progressbar().installation_complete(app_.trans("installation_complete"));
            // The mod and every mod it brought say "Installed" at once, wherever they are listed.
            installed_here_.insert(outcome.project_ids.begin(), outcome.project_ids.end());
            model_->mark_installed(outcome.project_ids);
            // The callback may be empty. It runs after the marks are set and before
            // install_finished is sent.
            if (installed_) installed_();
            emit install_finished(true);
        });
}

}  // namespace quelt
