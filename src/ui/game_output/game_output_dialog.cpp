#include "ui/game_output/game_output_dialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "engine/settings/util_service.h"
#include "ui/background_work.h"
#include "ui/game_output/output_highlighter.h"
#include "ui/kit/el_button.h"
#include "ui/page_context.h"
#include "ui/theme/theme.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

int content_width(QWidget* window) { return window ? std::max(480, window->width() - 160) : 800; }
int content_height(QWidget* window) { return window ? std::max(320, window->height() - 260) : 480; }

}  // namespace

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
    connect(search_, &QLineEdit::returnPressed, this, [this] { find_next(); });
    tools->addWidget(search_, 1);
    earlier_ = ElButton::create({.on_click = [this] { load_earlier(); }, .text = q(context_.trans("load_earlier"))}, this);
    earlier_->setObjectName(QStringLiteral("output_load_earlier"));
    earlier_->setEnabled(false);
    tools->addWidget(earlier_);
    column()->addLayout(tools);

    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("output_text"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    view_->setMaximumBlockCount(MAX_LINES);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: %2; border: 1px solid %3; }")
                             .arg(css(Theme::color("text_color")), css(Theme::color("bg_card")), css(Theme::color("border_color"))));
    new OutputHighlighter(view_->document());
    column()->addWidget(view_, 1);

    add_action(QStringLiteral("output_copy_all"), q(context_.trans("copy_all")),
               [this] { QGuiApplication::clipboard()->setText(shown_text()); });
    add_action(QStringLiteral("output_open_folder"), q(context_.trans("open_folder")), [this] {
        run_in_background(this, [folder = source_.file.parent_path()] { UtilService::instance().open_mc_dir({folder.string()}); });
    });
    add_action(QStringLiteral("output_close"), q(context_.trans("close")), [this] { close(); });

    follow_timer_.setInterval(FOLLOW_MS);
    connect(&follow_timer_, &QTimer::timeout, this, [this] { follow(); });
    load_tail();
}

QString GameOutputDialog::shown_text() const { return view_->toPlainText(); }

bool GameOutputDialog::find_next() {
    const QString needle = search_->text();
    if (needle.isEmpty()) return false;
    if (view_->find(needle)) return true;
    // From the top again.
    QTextCursor top = view_->textCursor();
    top.movePosition(QTextCursor::Start);
    view_->setTextCursor(top);
    return view_->find(needle);
}

void GameOutputDialog::load_tail() {
    reading_ = true;
    run_in_background(
        this, [file = source_.file, mask = source_.mask] { return read_output_before(file, mask, CHUNK_BYTES); },
        [this](OutputSlice slice) {
            reading_ = false;
            shown_from_ = slice.begin;
            earlier_->setEnabled(slice.begin > 0);
            follower_ = std::make_shared<OutputFollower>(source_.file, source_.mask, slice.end);
            append(slice.text);
            follow_timer_.start();
            emit loaded();
        });
}

void GameOutputDialog::load_earlier() {
    if (reading_ || shown_from_ == 0) return;
    reading_ = true;
    run_in_background(
        this,
        [file = source_.file, mask = source_.mask, end = shown_from_] { return read_output_before(file, mask, CHUNK_BYTES, end); },
        [this](OutputSlice slice) {
            reading_ = false;
            shown_from_ = slice.begin;
            earlier_->setEnabled(slice.begin > 0);
            QTextCursor start(view_->document());
            start.movePosition(QTextCursor::Start);
            start.insertText(q(slice.text));
        });
}

void GameOutputDialog::follow() {
    if (reading_ || !follower_) return;
    reading_ = true;
    // The whole file is read once the dialog knows no more comes; until then whole lines only.
    run_in_background(
        this, [follower = follower_] { return follower->read_new(false); },
        [this](std::string text) {
            reading_ = false;
            if (text.empty()) return;
            append(text);
            emit grew();
        });
}

void GameOutputDialog::append(const std::string& text) {
    if (text.empty()) return;
    QScrollBar* bar = view_->verticalScrollBar();
    const bool at_bottom = bar->value() >= bar->maximum() - 2;
    QTextCursor end(view_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(q(text));
    if (at_bottom) bar->setValue(bar->maximum());
}

}  // namespace quelt
