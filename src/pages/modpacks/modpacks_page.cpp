/*
 * Runs the modpack search: typed text waits on a timer, is looked up on Modrinth by a worker, and
 * the hits are appended to the model behind the grid. start_search() and load_more() each take a
 * generation number from paging_, give the worker copies of what it needs and get the answer back
 * in arrived(), which drops an answer that paging_ no longer accepts. Scrolling and newly arrived
 * pages both lead to check_scroll(), which asks paging_ whether to fetch further. paging_
 * therefore has to be told of a request before it starts and of its outcome afterwards.
 */
#include "pages/modpacks/modpacks_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "engine/services/modrinth_api.h"
#include "engine/views/modrinth_hits.h"
#include "pages/modpacks/hit_list_model.h"
#include "pages/modpacks/hit_pictures.h"
#include "pages/modpacks/modpack_card.h"
#include "pages/modpacks/modpack_install_modal.h"
#include "pages/transfer/import_kinds.h"
#include "ui/background_work.h"
#include "ui/kit/busy_ring.h"
#include "ui/kit/el_button.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

// Typing waits this long before it searches, so a word typed quickly is one request.
constexpr int SEARCH_DELAY_MS = 350;

}  // namespace

// An empty error marks success. When fetch_page() sets error it leaves hits empty, so arrived()
// can append the hits in either case.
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
    const int pad = static_cast<int>(Theme::number("padding_md"));
    column->setContentsMargins(0, pad, 0, 0);
    column->setSpacing(static_cast<int>(Theme::number("spacing_md")));
    auto* search_row = new QHBoxLayout;
    search_row->addStretch();
    search_ = make_text_field({}, {.label = QString::fromStdString(app_.trans("search_modpacks")),
                                   .width = Theme::number("search_input_width"),
                                   .height = Theme::number("search_input_height"),
                                   .on_change = [this](const QString& text) {
                                       // The query is stored at once while the timer starts over,
                                       // so a quick run of changes ends in one search. debounce_
                                       // is created further down and read only when this runs, so
                                       // the text must not change before the constructor has made
                                       // the timer.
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
    search_row->addWidget(from_disk, 0, Qt::AlignBottom);
    column->addLayout(search_row);

    content_ = new QStackedWidget(this);
    auto* loading = new QWidget(content_);
    auto* loading_layout = new QVBoxLayout(loading);
    loading_layout->addWidget(new BusyRing(40, loading), 0, Qt::AlignCenter);
    // The order of the addWidget() calls on the stack fixes the indices used later: 0 is the
    // loading ring, 1 is the grid.
    content_->addWidget(loading);
    auto* pictures = new HitPictures(ModpackCardDelegate::PICTURE_SIDE, 10, this);
    model_ = new HitListModel(pictures, this);
    view_ = new PackGridView(content_);
    view_->setObjectName(QStringLiteral("modpacks_grid"));
    view_->setModel(model_);
    auto* delegate = new ModpackCardDelegate(app_, view_);
    view_->setItemDelegate(delegate);
    view_->set_card_height(delegate->card_height());
    // Key presses on a card go to the view and not to the page, so the page picks them up in
    // eventFilter().
    view_->installEventFilter(this);
    content_->addWidget(view_);
    column->addWidget(content_, 1);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { check_scroll(); });
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) { open_pack(index.row()); });

    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    debounce_->setInterval(SEARCH_DELAY_MS);
    connect(debounce_, &QTimer::timeout, this, [this] { start_search(); });
    // Focus given to the page as a whole is passed on to the search field.
    setFocusProxy(search_->line_edit());
    search_->line_edit()->setFocus();
    // Has to stay behind the setup above, because it uses the model, the view and the stack.
    start_search();
}

void ModpacksPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The player comes here to search: the field takes the keyboard as soon as the page shows,
    // after the window has placed its own focus for the page change.
    search_->line_edit()->setFocus(Qt::OtherFocusReason);
    // Runs once control is back in the event loop. The line edit is the timer's context object, so
    // the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, search_->line_edit(), [edit = search_->line_edit()] { edit->setFocus(Qt::OtherFocusReason); });
}

// Gives the keyboard the same effect as a click on a card. Returning true keeps the view from
// handling the key as well; without a current card the key passes through untouched.
bool ModpacksPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && view_->currentIndex().isValid()) {
            open_pack(view_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A row outside the model is ignored, so callers need not check that the list still has it.
void ModpacksPage::open_pack(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const ModrinthHit& hit = model_->hit(row);
    ModpackInstallModal::open(app_, hit.slug, hit.title, window());
}

void ModpacksPage::search(const std::string& query) {
    // Stops a typed search that is still waiting, which would otherwise run this query a second
    // time.
    debounce_->stop();
    search_query_ = query;
    start_search();
}

// paging_ is restarted before the list is cleared and scrolled to the top, because moving the
// scroll bar fires check_scroll(), which must already ask about the new search. The number it
// returns travels with the request, so that a slow answer to an earlier search can be told apart.
void ModpacksPage::start_search() {
    const int generation = paging_.start_search();
    model_->clear();
    view_->verticalScrollBar()->setValue(0);
    content_->setCurrentIndex(0);
    run_in_background(this, [query = search_query_, limit = paging_.page_size()] { return fetch_page(query, 0, limit); },
                      [this, generation](Answer answer) { arrived(generation, answer, "Error loading modpacks: "); });
}

// Leaves the cards and the scroll position alone and shows no loading ring; the new hits are added
// below the present ones.
void ModpacksPage::load_more() {
    const int generation = paging_.start_more();
    run_in_background(this,
                      [query = search_query_, offset = paging_.offset(), limit = paging_.page_size()] {
                          return fetch_page(query, offset, limit);
                      },
                      [this, generation](Answer answer) { arrived(generation, answer, "Error loading more modpacks: "); });
}

// Takes the answers of both first and further pages, on the window's side. A failure that paging_
// accepts is logged and then goes on like a page without hits: the grid replaces the loading ring
// and page_loaded(0) is emitted.
void ModpacksPage::arrived(int generation, const Answer& answer, const char* failure) {
    if (!answer.error.empty()) {
        if (!paging_.page_failed(generation)) return;
        Logger::error(failure + answer.error);
    } else if (!paging_.page_arrived(generation, answer.hits.size())) {
        return;  // an earlier search's answer
    }
    model_->append(answer.hits);
    content_->setCurrentIndex(1);
    emit page_loaded(static_cast<int>(answer.hits.size()));
    // A first page shorter than the view cannot be scrolled: it asks for the next by itself.
    QTimer::singleShot(0, this, [this] {
        view_->doItemsLayout();  // the scroll range is laid out late otherwise, and reads as "at the end"
        check_scroll();
    });
}

// When the cards fit the view, value and maximum are both 0, which counts as standing at the end
// of the list.
void ModpacksPage::check_scroll() {
    const auto* bar = view_->verticalScrollBar();
    if (paging_.wants_more(bar->value(), bar->maximum())) load_more();
}

namespace {

// Runs on the worker and touches no member of the page. Exceptions are turned into text here, as
// the callers pass run_in_background() no error handler.
ModpacksPage::Answer fetch_page(const std::string& query, int offset, int limit) {
    try {
        return {read_hits(ModrinthAPI::search_modpacks(query, offset, limit)), {}};
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
}

}  // namespace

}  // namespace quelt
