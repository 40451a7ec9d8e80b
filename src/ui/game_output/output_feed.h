#pragma once
// Puts a run's output into a QPlainTextEdit a little at a time. One insert of a megabyte of
// lines, highlighted, holds the GUI thread for a good part of a second; here each turn of the
// event loop writes for at most BUDGET_MS and then lets the window paint and answer. The feed
// knows where in the file the first line in view starts, so an earlier part can be read and put
// before it, and while the reader follows the end it drops the oldest lines past `max_lines`
// (or past as many as the reader's own loads of earlier parts brought).
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QPlainTextEdit;

namespace quelt {

struct OutputPiece {
    QString text;  // whole lines, masked
    std::uint64_t begin = 0;  // the file offsets they were read from
    std::uint64_t end = 0;
};

class OutputFeed : public QObject {
    Q_OBJECT
public:
    static constexpr int BUDGET_MS = 6;
    // Lines per insert, so a piece of many short lines is no long step either.
    static constexpr int INSERT_LINES = 20;

    OutputFeed(QPlainTextEdit* view, int max_lines);

    // Pieces in the file's order, after or before everything in view.
    void append(std::vector<OutputPiece> pieces);
    void prepend(std::vector<OutputPiece> pieces);
    // Something handed over is not in view yet, or old lines are still being dropped.
    bool busy() const { return tick_.isActive(); }
    // Where the first line in view starts in the file; none while the view is empty.
    std::optional<std::uint64_t> shown_from() const;
    int lines() const { return lines_; }

signals:
    // Everything handed over is in view.
    void settled();

private:
    struct Job {
        OutputPiece piece;
        bool at_start = false;
        bool first_of_batch = false;
        qsizetype written = 0;  // characters of the piece in view
    };
    struct Shown {
        std::uint64_t begin = 0;
        int lines = 0;
    };

    void feed();
    void write_some(Job& job, int& lines_on_top);
    bool over_cap(bool at_bottom) const;
    void drop_oldest(int& lines_on_top);

    QPlainTextEdit* view_;
    int max_lines_;
    std::deque<Job> jobs_;
    // The pieces in view, top first, and how many lines each has there.
    std::deque<Shown> shown_;
    int lines_ = 0;
    bool dropping_ = false;
    // Where the batch being put before the view goes on: a text position and a piece index.
    int prepend_position_ = 0;
    std::size_t prepend_index_ = 0;
    QTimer tick_;
};

}  // namespace quelt
