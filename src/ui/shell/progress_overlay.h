#pragma once
// The progress overlay of long operations: a sheet at the bottom of the window with a status
// line and a bar, and a spinner button (for the header) that tells what runs and how far it is,
// and brings the sheet back after the user closed it. Every operation is treated alike: the first
// show after the last one ended opens the sheet again (closing it lasts for that operation only),
// and its end is told once in words (finished_word) unless whoever ran it said something of its
// own as it ended. Every ProgressSink call may come from any thread; the work runs on the GUI
// thread in call order. Attach it to the window with attach(window).
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include "base/ports.h"
#include "engine/views/transfer_text.h"
#include "base/text_lookup.h"
#include "ui/shell/spinner_button.h"

namespace quelt {

constexpr int PROGRESS_CLOSE_DELAY_MS = 2000;
// How long the end of an operation gathers its last words: a session's close and its caller's own
// message come one after the other.
constexpr int PROGRESS_WORD_DELAY_MS = 400;
// A notice or warning this close before the end counts as the operation's own last word.
constexpr int PROGRESS_WORD_LOOKBACK_MS = 1000;

class ProgressOverlay : public QObject, public ProgressSink {
    Q_OBJECT
public:
    explicit ProgressOverlay(const TextLookup& texts, QObject* parent = nullptr);
    ~ProgressOverlay() override;

    // The window whose bottom the sheet covers; without one, opening the sheet is skipped.
    void attach(QWidget* window);

    void show(const std::string& status, double progress = 0, double max_progress = 100) override;
    void update_progress(double progress, double max_progress = 100) override;
    void installation_complete(const std::optional<std::string>& message = std::nullopt,
                               bool close_timer = true) override;
    void hide() override;
    void reset_closed_manually() override;
    void update_bytes(std::uint64_t done, std::uint64_t total) override;
    void toggle_bottom_sheet();

    // The state as the GUI thread sees it (for the header and for tests).
    bool is_sheet_open() const { return sheet_open_; }
    bool closed_manually() const { return closed_manually_; }
    bool is_button_shown() const { return button_shown_; }
    // Between an operation's first show and its end.
    bool is_task_running() const { return task_running_; }
    const QString& status_text() const { return status_; }
    // The amount and speed line under the status; empty when no transfer is under way.
    QString detail_text() const { return detail_label_ ? detail_label_->text() : QString(); }
    double bar_value() const { return bar_; }
    SpinnerButton* open_button() const { return open_button_; }
    QWidget* bottom_sheet() const { return sheet_; }
    // The pixels the open sheet covers at the window's bottom; 0 while it is closed.
    int covered_height() const;

public slots:
    // A notice or warning went up: an operation ending now has had its word.
    void note_alert_shown();

signals:
    // An operation ended and nobody said so: the words to show as a notice.
    void finished_word(const QString& text);
    // The user closed the sheet with its close control.
    void dismissed();
    // The sheet opened, closed or moved: what floats above it (the notices) follows.
    void sheet_moved();

private:
    void run(std::function<void()> work);
    void show_now(const QString& status, double progress, double max_progress);
    void set_bar(double progress, double max_progress);
    void end_transfer();
    void end_task(const std::optional<std::string>& message);
    void say_word();
    void update_button_label();
    void open_sheet();
    void close_sheet();
    void place_sheet();
    void refresh();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const TextLookup& texts_;
    QPointer<QWidget> window_;
    QPointer<QWidget> sheet_;
    QPointer<QLabel> status_label_;
    QPointer<QLabel> detail_label_;
    // While bytes are reported the bar follows them, and file counts leave it alone.
    bool bytes_live_ = false;
    TransferRate rate_;
    QPointer<QProgressBar> progress_bar_;
    QString status_;
    double bar_ = 0;
    bool button_shown_ = false;
    QPointer<SpinnerButton> open_button_;
    bool sheet_open_ = false;
    bool closed_manually_ = false;
    bool task_running_ = false;
    bool shown_since_word_ = false;
    QTimer hide_timer_;
    QTimer word_timer_;
    // The ending operation's words: its caller's message wins over the plain "complete".
    QString word_;
    bool word_given_ = false;
    qint64 ended_at_ms_ = 0;
    qint64 alert_at_ms_ = -1;
};

}  // namespace quelt
