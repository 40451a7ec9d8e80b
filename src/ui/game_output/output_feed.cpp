#include "ui/game_output/output_feed.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace quelt {

namespace {

// The end of the first `lines` lines of `text` from `from` (or the text's end).
qsizetype after_lines(const QString& text, qsizetype from, int lines) {
    for (qsizetype at = from; at < text.size(); ++at)
        if (text[at] == u'\n' && --lines == 0) return at + 1;
    return text.size();
}

int count_lines(QStringView text) { return static_cast<int>(text.count(u'\n')); }

}  // namespace

OutputFeed::OutputFeed(QPlainTextEdit* view, int max_lines) : QObject(view), view_(view), max_lines_(max_lines) {
    tick_.setInterval(0);
    connect(&tick_, &QTimer::timeout, this, [this] { feed(); });
}

void OutputFeed::append(std::vector<OutputPiece> pieces) {
    for (auto& piece : pieces)
        if (!piece.text.isEmpty()) jobs_.push_back({std::move(piece), false, false});
    // Even with nothing to write: whoever waits hears settled().
    tick_.start();
}

void OutputFeed::prepend(std::vector<OutputPiece> pieces) {
    bool first = true;
    for (auto& piece : pieces) {
        if (piece.text.isEmpty()) continue;
        jobs_.push_back({std::move(piece), true, first});
        first = false;
    }
    tick_.start();
}

std::optional<std::uint64_t> OutputFeed::shown_from() const {
    if (shown_.empty()) return std::nullopt;
    return shown_.front().begin;
}

void OutputFeed::feed() {
    QScrollBar* bar = view_->verticalScrollBar();
    const bool at_bottom = bar->value() >= bar->maximum() - 2;
    const int top = bar->value();
    int lines_on_top = 0;  // added (or, dropped, taken) above what the reader looks at
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < BUDGET_MS) {
        if (!jobs_.empty()) {
            Job& job = jobs_.front();
            write_some(job, lines_on_top);
            if (job.written >= job.piece.text.size()) jobs_.pop_front();
        } else if (over_cap(at_bottom)) {
            drop_oldest(lines_on_top);
        } else {
            break;
        }
    }
    if (at_bottom)
        bar->setValue(bar->maximum());
    else if (lines_on_top != 0)
        bar->setValue(top + lines_on_top);
    if (jobs_.empty() && !over_cap(at_bottom)) {
        tick_.stop();
        emit settled();
    }
}

void OutputFeed::write_some(Job& job, int& lines_on_top) {
    if (job.written == 0) {
        if (job.first_of_batch) {
            prepend_position_ = 0;
            prepend_index_ = 0;
        }
        const auto place = job.at_start ? shown_.begin() + static_cast<std::ptrdiff_t>(prepend_index_) : shown_.end();
        shown_.insert(place, Shown{job.piece.begin, 0});
    }
    const qsizetype stop = after_lines(job.piece.text, job.written, INSERT_LINES);
    const QStringView part = QStringView(job.piece.text).mid(job.written, stop - job.written);
    const int lines = count_lines(part);
    QTextCursor cursor(view_->document());
    if (job.at_start) {
        cursor.setPosition(prepend_position_);
        prepend_position_ += static_cast<int>(part.size());
        shown_[prepend_index_].lines += lines;
        lines_on_top += lines;
    } else {
        cursor.movePosition(QTextCursor::End);
        shown_.back().lines += lines;
    }
    cursor.insertText(part.toString());
    lines_ += lines;
    job.written = stop;
    if (job.at_start) {
        if (job.written >= job.piece.text.size()) ++prepend_index_;
        // What the reader asked for stays: the cap grows to it rather than dropping it again.
        max_lines_ = std::max(max_lines_, lines_);
    }
}

bool OutputFeed::over_cap(bool at_bottom) const {
    // A piece goes as a whole, or shown_from() would name lines no longer in view.
    if (dropping_) return true;
    // A reader who scrolled up keeps what they read; the cap waits until they follow again.
    return at_bottom && lines_ > max_lines_ && shown_.size() > 1;
}

void OutputFeed::drop_oldest(int& lines_on_top) {
    Shown& oldest = shown_.front();
    dropping_ = true;
    const int lines = std::min(oldest.lines, INSERT_LINES);
    QTextCursor cursor(view_->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, lines);
    cursor.removeSelectedText();
    oldest.lines -= lines;
    lines_ -= lines;
    lines_on_top -= lines;
    if (oldest.lines == 0) {
        shown_.pop_front();
        dropping_ = false;
    }
}

}  // namespace quelt
