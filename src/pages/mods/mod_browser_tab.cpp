#include "pages/mods/mod_browser_tab.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/mods/mod_install.h"
#include "engine/services/modrinth_api.h"
#include "engine/views/pack_import_rules.h"
#include "pages/mods/mod_cards.h"
#include "pages/mods/mod_result_card.h"
#include "ui/background_work.h"
#include "ui/icons.h"
#include "ui/kit/busy_ring.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme_label.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/progress_overlay.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

struct ModBrowserTab::Answer {
    std::vector<ModrinthHit> hits;
    std::string error;
};

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QWidget* padded_notice(QLabel* label) {
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const int pad = static_cast<int>(Theme::number("padding_md"));
    label->setContentsMargins(pad, pad, pad, pad);
    return label;
}

struct InstallOutcome {
    bool ok = false;
    std::vector<std::string> added;
    std::string filename;
    std::optional<ModInstallError::Kind> kind;
    std::string error;
};

}  // namespace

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
    const int icon_size = static_cast<int>(Theme::number("input_height") / 3);
    go->setIcon(icon(QStringLiteral("search"), Theme::color("text_secondary"), std::max(icon_size, 16)));
    set_plain_tooltip(go, q(app_.trans("search")));
    go->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px; }"));
    connect(go, &QToolButton::clicked, this, [this] { search(); });
    search_row->addWidget(go, 0, Qt::AlignBottom);
    column->addLayout(search_row);

    list_ = new ScrollColumn(8, this);
    list_->setStyleSheet(list_->styleSheet() + list_style_sheet());
    list_->setObjectName(QStringLiteral("mod_results"));
    column->addWidget(list_, 1);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { check_scroll(); });
}

void ModBrowserTab::search() {
    query_ = trimmed(field_->value().toStdString());
    searched_ = true;
    results_ = 0;
    const int generation = paging_.start_search();
    list_->clear();
    loading_row_ = nullptr;
    auto* loading = new QWidget;
    auto* layout = new QVBoxLayout(loading);
    layout->addWidget(new BusyRing(36, loading), 0, Qt::AlignCenter);
    list_->add(loading);
    loading_row_ = loading;
    const std::string facets = ModrinthAPI::mod_facets(state_.loader_key, state_.game_version);
    run_in_background(this,
                      [query = query_, facets] {
                          try {
                              return Answer{read_hits(ModrinthAPI::search_mods(query, facets, 0, SEARCH_LIMIT)), {}};
                          } catch (const std::exception& error) {
                              return Answer{{}, error.what()};
                          }
                      },
                      [this, generation](Answer answer) { arrived(generation, answer, true); });
}

void ModBrowserTab::load_more() {
    const int generation = paging_.start_more();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->addStretch();
    layout->addWidget(new BusyRing(20, row));
    layout->addWidget(theme_label(q(app_.trans("loading_more")), "text_secondary", "text_size_sm"));
    layout->addStretch();
    list_->add(row);
    loading_row_ = row;
    const std::string facets = ModrinthAPI::mod_facets(state_.loader_key, state_.game_version);
    run_in_background(this,
                      [query = query_, facets, offset = paging_.offset()] {
                          try {
                              return Answer{read_hits(ModrinthAPI::search_mods(query, facets, offset, SEARCH_LIMIT)), {}};
                          } catch (const std::exception& error) {
                              return Answer{{}, error.what()};
                          }
                      },
                      [this, generation](Answer answer) { arrived(generation, answer, false); });
}

void ModBrowserTab::arrived(int generation, const Answer& answer, bool first) {
    const bool failed = !answer.error.empty();
    if (failed ? !paging_.page_failed(generation) : !paging_.page_arrived(generation, answer.hits.size())) return;
    if (loading_row_) {
        loading_row_->deleteLater();
        loading_row_->hide();
        loading_row_ = nullptr;
    }
    if (failed) {
        Logger::error((first ? "Failed to search mods: " : "Failed to load more mods: ") + answer.error);
        if (first) {
            auto* label = theme_label(q("Error: " + answer.error), "error", "text_size_sm");
            label->setObjectName(QStringLiteral("mods_search_error"));
            list_->add(padded_notice(label));
        }
    } else if (answer.hits.empty() && first) {
        auto* label = theme_label(q(app_.trans("no_mods_found")), "text_secondary", "text_size_sm");
        label->setObjectName(QStringLiteral("no_mods_found"));
        list_->add(padded_notice(label));
    }
    for (const auto& hit : answer.hits) list_->add(make_result(hit));
    results_ += static_cast<int>(answer.hits.size());
    emit page_shown(static_cast<int>(answer.hits.size()));
}

void ModBrowserTab::check_scroll() {
    const auto* bar = list_->verticalScrollBar();
    if (paging_.wants_more(bar->value(), bar->maximum())) load_more();
}

QWidget* ModBrowserTab::make_result(const ModrinthHit& hit) {
    return make_result_card(app_, hit, hit_installed(hit, state_.mods), [this, hit] { install(hit); });
}

void ModBrowserTab::install(const ModrinthHit& hit) {
    const std::string title = hit.title.empty() ? "mod" : hit.title;
    std::shared_ptr<BusyKeys::Claim> claim;
    try {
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
                const auto plan = plan_mod_install(hit.project_id, hit.title, target, mods, dir);
                Logger::info("Installing mod version: " + text_member(plan.mods[0].version, "version_number") + " for MC " +
                             target.game_version.value_or("") + " " + target.loader.value_or(""));
                install_planned_mods(plan, dir);
                outcome.ok = true;
                outcome.added = plan.added_titles();
                outcome.filename = plan.mods[0].file.filename;
            } catch (const ModInstallError& error) {
                outcome.kind = error.kind();
                outcome.error = error.what();
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            claim->release();
            if (!outcome.ok) Logger::error("Failed to install mod: " + outcome.error);
            return outcome;
        },
        [this, hit](InstallOutcome outcome) {
            if (!outcome.ok) {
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
                for (const auto& name : outcome.added) names += (names.empty() ? "" : ", ") + name;
                message += " " + app_.trans("mod_dependencies_added", {{"names", names}});
            }
            app_.alert().show_alert(message);
            app_.progressbar().installation_complete(app_.trans("installation_complete"));
            mark_installed(list_, hit.project_id, app_);
            if (installed_) installed_();
            emit install_finished(true);
        });
}

}  // namespace quelt
