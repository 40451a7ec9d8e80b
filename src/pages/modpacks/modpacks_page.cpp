#include "pages/modpacks/modpacks_page.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/services/modrinth_api.h"
#include "engine/views/modrinth_hits.h"
#include "pages/modpacks/modpack_install_modal.h"
#include "pages/transfer/import_kinds.h"
#include "ui/kit/el_button.h"
#include "ui/background_work.h"
#include "ui/card/card_grid.h"
#include "ui/kit/busy_ring.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"
#include "ui/card/version_card.h"

namespace quelt {

namespace {

// Typing waits this long before it searches, so a word typed quickly is one request.
constexpr int SEARCH_DELAY_MS = 350;

}  // namespace

struct ModpacksPage::Answer {
    std::vector<ModrinthHit> hits;
    std::string error;
};

namespace {

ModpacksPage::Answer fetch_page(const std::string& query, int offset, int limit);

}  // namespace

ModpacksPage::ModpacksPage(PageContext& context, QWidget* parent)
    : QWidget(parent), app_(context), paging_(static_cast<int>(Theme::number("modpacks_per_page")), false) {
    setObjectName(QStringLiteral("page_modpacks"));
    app_.header().set_params({.title = QString::fromStdString(app_.trans("modpacks_title"))});
    app_.footer().set_params({});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    auto* search_row = new QHBoxLayout;
    search_row->addStretch();
    search_ = make_text_field({}, {.label = QString::fromStdString(app_.trans("search_modpacks")),
                                   .width = Theme::number("search_input_width"),
                                   .height = Theme::number("search_input_height"),
                                   .on_change = [this](const QString& text) {
                                       search_query_ = text.toStdString();
                                       debounce_->start();
                                   }},
                              this);
    search_->setObjectName(QStringLiteral("modpacks_search"));
    search_row->addWidget(search_);
    search_row->addStretch();
    auto* from_disk = ElButton::create({.icon = QStringLiteral("upload_file"),
                                        .on_click = [this] { FileImportModal::open(app_, mrpack_import_kind(), window()); },
                                        .text = QString::fromStdString(app_.trans("import_mrpack"))},
                                       this);
    from_disk->setObjectName(QStringLiteral("import_mrpack"));
    search_row->addWidget(from_disk);
    column->addLayout(search_row);

    content_ = new QStackedWidget(this);
    auto* loading = new QWidget(content_);
    auto* loading_layout = new QVBoxLayout(loading);
    loading_layout->addWidget(new BusyRing(40, loading), 0, Qt::AlignCenter);
    content_->addWidget(loading);
    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(QStringLiteral("modpacks_scroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    content_->addWidget(scroll_);
    column->addWidget(content_, 1);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { check_scroll(); });

    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(SEARCH_DELAY_MS);
    connect(debounce_, &QTimer::timeout, this, [this] { start_search(); });
    search_->line_edit()->setFocus();
    start_search();
}

void ModpacksPage::search(const std::string& query) {
    debounce_->stop();
    search_query_ = query;
    start_search();
}

void ModpacksPage::start_search() {
    const int generation = paging_.start_search();
    grid_ = new CardGrid(static_cast<int>(Theme::number("home_spacing")), static_cast<int>(Theme::number("home_run_spacing")),
                         static_cast<int>(Theme::number("home_card_size")));
    scroll_->setWidget(grid_);  // the old grid and its cards go
    content_->setCurrentIndex(0);
    run_in_background(this, [query = search_query_, limit = paging_.page_size()] { return fetch_page(query, 0, limit); },
                      [this, generation](Answer answer) { arrived(generation, answer, "Error loading modpacks: "); });
}

void ModpacksPage::load_more() {
    const int generation = paging_.start_more();
    run_in_background(this,
                      [query = search_query_, offset = paging_.offset(), limit = paging_.page_size()] {
                          return fetch_page(query, offset, limit);
                      },
                      [this, generation](Answer answer) { arrived(generation, answer, "Error loading more modpacks: "); });
}

void ModpacksPage::arrived(int generation, const Answer& answer, const char* failure) {
    if (!answer.error.empty()) {
        if (!paging_.page_failed(generation)) return;
        Logger::error(failure + answer.error);
    } else if (!paging_.page_arrived(generation, answer.hits.size())) {
        return;  // an earlier search's answer
    }
    for (const auto& hit : answer.hits) {
        CardContent card{.title = QString::fromStdString(hit.title),
                         .image = hit.icon_url.empty() ? std::nullopt : std::optional<std::string>(hit.icon_url),
                         .action = [this, slug = hit.slug, title = hit.title](std::function<void()> finished) {
                             ModpackInstallModal::open(app_, slug, title, window(), std::move(finished));
                         },
                         .action_icon = QStringLiteral("download_rounded"),
                         .show_badge = false};
        grid_->add_card(app_.version_card().create(card));
    }
    content_->setCurrentIndex(1);
    emit page_loaded(static_cast<int>(answer.hits.size()));
    // A first page shorter than the view cannot be scrolled: it asks for the next by itself.
    QTimer::singleShot(0, this, [this] { check_scroll(); });
}

void ModpacksPage::check_scroll() {
    const auto* bar = scroll_->verticalScrollBar();
    if (paging_.wants_more(bar->value(), bar->maximum())) load_more();
}

namespace {

ModpacksPage::Answer fetch_page(const std::string& query, int offset, int limit) {
    try {
        return {read_hits(ModrinthAPI::search_modpacks(query, offset, limit)), {}};
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
}

}  // namespace

}  // namespace quelt
