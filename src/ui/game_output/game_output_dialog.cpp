/*
 * Shows a game's output file in a read-only view: the tail first, earlier parts on request, and
 * new text as the file grows. Workers read and mask the file into pieces, which the feed then puts
 * into the view. The reading_ flag and the feed's own busy state keep these loads from
 * overlapping, and following starts only once the tail has settled. Searching covers just the text
 * in the view, while copying reads the file again.
 */
#include "ui/game_output/game_output_dialog.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <limits>
#include <optional>
#include <vector>

#include "engine/settings/util_service.h"
#include "ui/background_work.h"
#include "ui/game_output/output_feed.h"
#include "ui/game_output/output_highlighter.h"
#include "ui/kit/el_button.h"
#include "ui/kit/plain_label.h"
#include "ui/page_context.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Leaves a margin around the dialog but never goes below a minimum: a window 1000 wide gives 840,
// one 600 wide gives 480 rather than 440.
int content_width(QWidget* window) { return window ? std::max(480, window->width() - 160) : 800; }
int content_height(QWidget* window) { return window ? std::max(320, window->height() - 260) : 480; }

struct Pieces {
    std::vector<OutputPiece> pieces;
    std::uint64_t end = 0;  // where following the file goes on
};

// Read and masked on a worker, cut so that the view takes them in short steps.
Pieces read_pieces(const std::filesystem::path& file, const OutputMask& mask, std::optional<std::uint64_t> end) {
    Pieces read;
    for (auto& slice : read_output_pieces(file, mask, GameOutputDialog::CHUNK_BYTES, GameOutputDialog::PIECE_BYTES, end)) {
        // Slices come in file order, so the last one leaves its end here; with no slices it stays
        // 0.
        read.end = slice.end;
        read.pieces.push_back({q(slice.text), slice.begin, slice.end});
    }
    return read;
}

}  // namespace

// The base class is initialised before the members, so the title reads version_name while source
// is still whole; only afterwards is it moved into source_.
GameOutputDialog::GameOutputDialog(PageContext& context, GameOutputSource source, QWidget* window)
    : ActionDialog(q(context.trans("game_output_title", {{"version", source.version_name}})), window,
                   {.content_width = content_width(window), .content_min_height = content_height(window)}),
      context_(context),
      source_(std::move(source)) {
    setObjectName(QStringLiteral("game_output_dialog"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* tools = new QHBoxLayout;
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("output_search"));
    search_->setPlaceholderText(q(context_.trans("search")));
    search_->setClearButtonEnabled(true);
    // As tall as the buttons beside it: a bare field takes only its text's height.
    search_->setFixedHeight(static_cast<int>(Theme::number("control_height")));
    connect(search_, &QLineEdit::returnPressed, this, [this] { find_next(); });
    tools->addWidget(search_, 1);
    no_match_ = new PlainLabel(q(context_.trans("output_no_match")), this);
    no_match_->setObjectName(QStringLiteral("output_no_match"));
    no_match_->hide();
    connect(search_, &QLineEdit::textChanged, no_match_, &QWidget::hide);
    tools->addWidget(no_match_);
    earlier_ = ElButton::create({.on_click = [this] { load_earlier(); }, .text = q(context_.trans("load_earlier"))}, this);
    earlier_->setObjectName(QStringLiteral("output_load_earlier"));
    // Stays disabled until the tail has settled and update_earlier() knows whether anything
    // precedes it.
    earlier_->setEnabled(false);
    tools->addWidget(earlier_);
    column()->addLayout(tools);

    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("output_text"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setUndoRedoEnabled(false);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; }")
                             .arg(css(Theme::color("text_color")), css(Theme::color("bg_card")), css(Theme::color("border_color"))));
    new OutputHighlighter(view_->document());
    feed_ = new OutputFeed(view_, MAX_LINES);
    column()->addWidget(view_, 1);

    add_action(QStringLiteral("output_copy_all"), q(context_.trans("copy_all")),
               [this] { copy_all(); });
    add_action(QStringLiteral("output_open_folder"), q(context_.trans("open_folder")), [this] {
        run_in_background(this, [folder = source_.file.parent_path()] { UtilService::instance().open_mc_dir({folder.string()}); });
    });
    add_action(QStringLiteral("output_close"), q(context_.trans("close")), [this] { close(); });

    // An interval of 0 runs one search step per pass of the event loop, so the window keeps
    // responding during a long search.
    search_timer_.setInterval(0);
    connect(&search_timer_, &QTimer::timeout, this, [this] { search_step(); });
    // Typing ends a running search, since needle_ still holds the old text.
    connect(search_, &QLineEdit::textChanged, &search_timer_, &QTimer::stop);
    follow_timer_.setInterval(FOLLOW_MS);
    connect(&follow_timer_, &QTimer::timeout, this, [this] { follow(); });
    load_tail();
}

QString GameOutputDialog::shown_text() const { return view_->toPlainText(); }

bool GameOutputDialog::busy() const { return reading_ || feed_->busy(); }

// Only prepares the search; search_step() does the work in slices and reports through searched().
void GameOutputDialog::find_next() {
    no_match_->hide();
    needle_ = search_->text();
    if (needle_.isEmpty()) return;
    searched_to_ = view_->textCursor();
    // Starting after the selection makes a repeated Enter move on to the next match instead of
    // finding the same one again.
    searched_to_.setPosition(searched_to_.selectionEnd());
    // Every line once, and the start of the one searching begins in once more.
    blocks_left_ = view_->document()->blockCount() + 1;
    search_timer_.start();
}

// Looks through one block at a time until it finds a match, runs out of blocks or uses up its time
// budget. A match therefore never spans two lines.
void GameOutputDialog::search_step() {
    QElapsedTimer clock;
    clock.start();
    QTextDocument* document = view_->document();
    QTextBlock block = document->findBlock(searched_to_.position());
    qsizetype from = searched_to_.position() - block.position();
    while (blocks_left_-- > 0) {
        const qsizetype at = block.text().indexOf(needle_, from, Qt::CaseInsensitive);
        if (at >= 0) {
            search_timer_.stop();
            QTextCursor match(block);
            match.setPosition(block.position() + static_cast<int>(at));
            match.setPosition(block.position() + static_cast<int>(at + needle_.size()), QTextCursor::KeepAnchor);
            view_->setTextCursor(match);
            view_->ensureCursorVisible();
            emit searched(true);
            return;
        }
        block = block.next().isValid() ? block.next() : document->firstBlock();
        from = 0;
        if (clock.elapsed() >= OutputFeed::BUDGET_MS) {
            // Remembers the next block not yet searched and leaves the timer running, so the
            // following step resumes there with the remaining count.
            searched_to_.setPosition(block.position());
            return;
        }
    }
    search_timer_.stop();
    no_match_->show();
    emit searched(false);
}

void GameOutputDialog::copy_all() {
    run_in_background(
        this,
        [file = source_.file, mask = source_.mask] {
            // The largest possible limit asks for everything in the file, not just the lines the
            // view holds, and the mask is applied here too.
            return q(read_output_before(file, mask, std::numeric_limits<std::size_t>::max()).text);
        },
        [this](QString text) {
            QGuiApplication::clipboard()->setText(text);
            emit copied();
        });
}

void GameOutputDialog::load_tail() {
    reading_ = true;
    run_in_background(
        this, [file = source_.file, mask = source_.mask] { return read_pieces(file, mask, std::nullopt); },
        [this](Pieces read) {
            reading_ = false;
            // The follower begins at the byte where the tail ended, so text written meanwhile is
            // neither skipped nor shown twice.
            follower_ = std::make_shared<OutputFollower>(source_.file, source_.mask, read.end);
            // Connected before append() so the signal cannot be missed, and for one shot only,
            // because later loads use the same signal for their own ends.
            connect(feed_, &OutputFeed::settled, this, [this] {
                update_earlier();
                follow_timer_.start();
                emit loaded();
            }, Qt::SingleShotConnection);
            feed_->append(std::move(read.pieces));
        });
}

void GameOutputDialog::load_earlier() {
    const auto from = feed_->shown_from();
    // Nothing to do when the view has no known start or already begins at byte 0.
    if (busy() || !from || *from == 0) return;
    reading_ = true;
    earlier_->setEnabled(false);
    run_in_background(
        this, [file = source_.file, mask = source_.mask, end = *from] { return read_pieces(file, mask, end); },
        [this](Pieces read) {
            reading_ = false;
            connect(feed_, &OutputFeed::settled, this, [this] {
                update_earlier();
                emit extended();
            }, Qt::SingleShotConnection);
            feed_->prepend(std::move(read.pieces));
        });
}

void GameOutputDialog::follow() {
    // A tick that meets another load is dropped; the timer keeps running and a later tick picks up
    // the new text.
    if (busy() || !follower_) return;
    reading_ = true;
    // Asked before the worker starts. It is true once writing() reports false, and also for a
    // source that has no such function.
    const bool to_end = !source_.writing || !source_.writing();
    run_in_background(
        this,
        [follower = follower_, to_end] {
            std::vector<OutputPiece> pieces;
            // Stops at the first empty read or once the total reaches CHUNK_BYTES; the rest waits
            // for the next tick. Progress is counted in file offsets, not text length, because
            // masking can change the length.
            for (std::size_t total = 0; total < CHUNK_BYTES;) {
                const std::uint64_t begin = follower->offset();
                std::string text = follower->read_new(to_end, PIECE_BYTES);
                if (text.empty()) break;
                total += follower->offset() - begin;
                pieces.push_back({q(text), begin, follower->offset()});
            }
            return pieces;
        },
        [this](std::vector<OutputPiece> pieces) {
            reading_ = false;
            // Quiet ticks end here, so grew() is emitted only when there was new text. Unlike
            // loaded() and extended(), it does not wait for the feed to settle.
            if (pieces.empty()) return;
            feed_->append(std::move(pieces));
            emit grew();
        });
}

// Called whenever the feed settles after a tail or earlier load, as both can move the start of the
// shown text.
void GameOutputDialog::update_earlier() {
    const auto from = feed_->shown_from();
    earlier_->setEnabled(!reading_ && from && *from > 0);
}

}  // namespace quelt
