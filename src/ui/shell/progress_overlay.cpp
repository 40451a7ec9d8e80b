/*
 * Drives one progress sheet and its spinner button for operations that report from any thread.
 * Reports are posted through run(), so the state they change belongs to the GUI thread and needs
 * no lock. show_now() starts an operation or moves it to its next step, the update methods move
 * the bar, and installation_complete() or hide() ends it. task_running_ tells a new operation from
 * a new step, and closed_manually_ keeps a dismissed sheet down until the next operation. A
 * reported end also starts a timer, after which the closing words are emitted unless an alert came
 * at about the same time.
 */
#include "ui/shell/progress_overlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/theme/theme.h"
#include "ui/gui_thread.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {
// The bar counts in thousandths: a fraction of 0.4567 becomes the value 456.
constexpr int BAR_STEPS = 1000;
const char* NOT_ATTACHED = "the control is not attached to a window";
}  // namespace

// The sheet and the button are made without a parent, because the window is known only in
// attach(). Until then the overlay keeps its state but cannot open the sheet.
ProgressOverlay::ProgressOverlay(const TextLookup& texts, QObject* parent) : QObject(parent), texts_(texts) {
    auto* sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("progress_sheet"));
    const int pad = static_cast<int>(Theme::number("padding_2xl"));
    // It stands on the window's lower edge: rounded at the top only, no border below.
    sheet->setStyleSheet(QStringLiteral("QFrame#progress_sheet { background: %1; border: 1px solid %2;"
                                        " border-bottom: none; border-top-left-radius: %3px;"
                                        " border-top-right-radius: %3px; }")
                             .arg(css(Theme::op(Theme::number("alpha_modal_bg"), "bg_card")),
                                  css(Theme::color("border_color")))
                             .arg(Theme::number("radius_md")));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(static_cast<int>(Theme::number("spacing_lg")));

    auto* top = new QHBoxLayout;
    status_label_ = new PlainLabel(sheet);
    status_label_->setObjectName(QStringLiteral("progress_status"));
    status_label_->setAlignment(Qt::AlignCenter);
    status_label_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                                     .arg(css(Theme::color("text_color")))
                                     .arg(Theme::number("text_size_lg"))
                                     .arg(Theme::number("font_weight_medium")));
    auto* close = make_icon_button(QStringLiteral("expand_more"), [this] {
        // The user's own dismissal: the sheet stays closed until the spinner is tapped.
        close_sheet();
        closed_manually_ = true;
        emit dismissed();
    }, {.icon_size = 20}, sheet);
    close->setObjectName(QStringLiteral("progress_sheet_close"));
    // An empty space as wide as the close button balances it on the other side, so the status text
    // is centred on the sheet and not on what the button leaves over.
    top->addSpacing(close->width());
    top->addWidget(status_label_, 1);
    top->addWidget(close);
    column->addLayout(top);

    detail_label_ = new PlainLabel(sheet);
    detail_label_->setObjectName(QStringLiteral("progress_detail"));
    detail_label_->setAlignment(Qt::AlignCenter);
    detail_label_->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;")
                                     .arg(css(Theme::color("text_secondary")))
                                     .arg(Theme::number("text_size_sm")));
    // Hidden until update_bytes() has a transfer to describe, so the sheet starts without an empty
    // line.
    detail_label_->hide();
    column->addWidget(detail_label_);

    progress_bar_ = new QProgressBar(sheet);
    progress_bar_->setRange(0, BAR_STEPS);
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedWidth(static_cast<int>(Theme::number("progress_bar_width")));
    progress_bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; }")
                                     .arg(css(Theme::op(Theme::number("alpha_progress_bg"), "bg_list"))));
    column->addWidget(progress_bar_, 0, Qt::AlignHCenter);
    sheet->adjustSize();
    sheet->hide();
    sheet_ = sheet;

    open_button_ = new SpinnerButton;
    connect(open_button_, &SpinnerButton::clicked, this, [this] { toggle_bottom_sheet(); });
    hide_timer_.setSingleShot(true);
    connect(&hide_timer_, &QTimer::timeout, this, [this] { hide(); });
    word_timer_.setSingleShot(true);
    connect(&word_timer_, &QTimer::timeout, this, [this] { say_word(); });
}

ProgressOverlay::~ProgressOverlay() {
    // Both are guarded pointers: if a parent widget has already deleted one, it reads as null here
    // and the delete does nothing.
    delete sheet_.data();
    delete open_button_.data();
}

// Stops watching the former window before following the new one, so only the current window's
// resizes move the sheet. Reparenting hides the sheet, hence the setVisible() that brings an open
// one back. A null window ends the following and nothing more.
void ProgressOverlay::attach(QWidget* window) {
    if (window_) window_->removeEventFilter(this);
    window_ = window;
    if (!window || !sheet_) return;
    sheet_->setParent(window);
    sheet_->setVisible(sheet_open_);
    window->installEventFilter(this);
    place_sheet();
}

// The posted work captures a bare `this` and may run after the overlay has been destroyed, so the
// guarded pointer is checked just before it is called.
void ProgressOverlay::run(std::function<void()> work) {
    QPointer<ProgressOverlay> self(this);
    post_to_gui([self, work = std::move(work)] {
        if (self) work();
    });
}

void ProgressOverlay::show(const std::string& status, double progress, double max_progress) {
    // The text is converted here, on the calling thread, because the caller's string may be gone
    // by the time the posted work runs.
    run([this, text = QString::fromStdString(status), progress, max_progress] { show_now(text, progress, max_progress); });
}

void ProgressOverlay::update_progress(double progress, double max_progress) {
    run([this, progress, max_progress] {
        // While a byte count is live it alone moves the bar; otherwise the two sources would make
        // it jump back and forth.
        if (!bytes_live_) set_bar(progress, max_progress);
        update_button_label();
        refresh();
    });
}

// A missing or empty message is replaced by the translated default. The status must be set before
// end_task(), which copies it to the button and into the closing words.
void ProgressOverlay::installation_complete(const std::optional<std::string>& message, bool close_timer) {
    run([this, message, close_timer] {
        const std::string text = message && !message->empty() ? *message : texts_.trans("installation_complete");
        status_ = QString::fromStdString(text);
        if (status_label_) status_label_->setText(status_);
        end_transfer();
        set_bar(1, 1);
        end_task(message);
        refresh();
        // Runs on the GUI thread's timer rather than a sleeping thread; the next operation's
        // first show stops it, so its sheet is not closed under it.
        if (close_timer) hide_timer_.start(PROGRESS_CLOSE_DELAY_MS);
    });
}

// close_sheet() throws when the window is gone, so it is guarded on its own and the resets below
// still happen. This way of ending does not call end_task(), so it starts no closing words itself.
// Marking the sheet as dismissed does not silence the next operation, because show_now() clears
// the mark when a new one begins.
void ProgressOverlay::hide() {
    run([this] {
        guarded("Progress overlay hide", [this] { close_sheet(); });
        end_transfer();
        task_running_ = false;
        closed_manually_ = true;
        button_shown_ = false;
        if (open_button_) open_button_->set_shown(false);
        refresh();
    });
}

// Does not open the sheet itself; the next show() may then do so, even in the middle of an
// operation.
void ProgressOverlay::reset_closed_manually() {
    run([this] { closed_manually_ = false; });
}

// The manual mark changes only after the sheet has moved, so a failed attempt to open it leaves
// the mark as it was.
void ProgressOverlay::toggle_bottom_sheet() {
    guarded("Toggle bottom sheet", [this] {
        if (sheet_open_) {
            close_sheet();
            closed_manually_ = true;
        } else {
            open_sheet();
            closed_manually_ = false;
        }
    });
    refresh();
}

void ProgressOverlay::update_bytes(std::uint64_t done, std::uint64_t total) {
    // The time is taken on the calling thread, before posting. A busy GUI thread then delays the
    // display but does not distort the measured speed.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    run([this, done, total, now] {
        // Without a total there is no fraction or remaining part to show, so the report is dropped
        // whole.
        if (total == 0) return;
        // The first report of a transfer starts a new measurement, so the speed of an earlier one
        // does not leak in.
        if (!bytes_live_) rate_.reset();
        bytes_live_ = true;
        rate_.add(now, done);
        set_bar(static_cast<double>(done), static_cast<double>(total));
        update_button_label();
        if (detail_label_) {
            detail_label_->setText(QString::fromStdString(transfer_text(done, total, rate_.bytes_per_second(), texts_)));
            if (detail_label_->isHidden()) {
                detail_label_->show();
                place_sheet();  // the sheet grows by the line
            }
        }
        refresh();
    });
}

// Clearing bytes_live_ also hands the bar back to update_progress().
void ProgressOverlay::end_transfer() {
    bytes_live_ = false;
    rate_.reset();
    if (detail_label_) {
        detail_label_->clear();
        detail_label_->hide();
    }
}

void ProgressOverlay::show_now(const QString& status, double progress, double max_progress) {
    // A new step: the transfer line belongs to the step before.
    end_transfer();
    if (!task_running_) {
        // A new operation: it shows itself, whatever the player did with the last one's sheet,
        // and the last one's pending close and words are over.
        if (word_timer_.isActive()) {
            // Words still waiting from the last operation are settled now. This must come before
            // shown_since_word_ is set below, because say_word() clears that flag.
            word_timer_.stop();
            say_word();
        }
        task_running_ = true;
        shown_since_word_ = true;
        closed_manually_ = false;
        hide_timer_.stop();
        word_given_ = false;
    }
    status_ = status;
    if (status_label_) status_label_->setText(status);
    set_bar(progress, max_progress);
    update_button_label();
    // Every step tries again to open the sheet, but not after a dismissal during this operation. A
    // failure to open is contained here, so the button still appears.
    if (!sheet_open_ && !closed_manually_) guarded("Progress overlay open", [this] { open_sheet(); });
    if (open_button_ && !button_shown_) open_button_->set_shown(true);
    button_shown_ = true;
    refresh();
}

// A status of "Copying" with the bar at 0.456 gives "Copying · 45%". The number is cut, not
// rounded, so 0.999 gives 99%. At exactly 0 or 1 the percentage is left out.
void ProgressOverlay::update_button_label() {
    if (!open_button_) return;
    QString label = status_;
    if (task_running_ && bar_ > 0 && bar_ < 1) label += QStringLiteral(" · %1%").arg(static_cast<int>(bar_ * 100));
    open_button_->set_label(label);
}

// Ends that follow each other within the delay are merged into one set of closing words.
void ProgressOverlay::end_task(const std::optional<std::string>& message) {
    task_running_ = false;
    if (open_button_) open_button_->set_label(status_);
    // Only an operation the player saw running is told ending (a session closed around work that
    // showed nothing says nothing).
    if (!shown_since_word_) return;
    const bool given = message && !message->empty();
    // Only the first end of such a group sets the time that alerts are compared with and clears
    // the old words.
    if (!word_timer_.isActive()) {
        ended_at_ms_ = QDateTime::currentMSecsSinceEpoch();
        word_given_ = false;
        word_.clear();
    }
    // A message given explicitly beats the default text: after an end with "Done", a later end
    // without a message leaves "Done" in place, while one with its own message replaces it.
    if (given || !word_given_) word_ = status_;
    word_given_ = word_given_ || given;
    // Starting a running timer begins the delay again, so the words wait until the ends have
    // stopped coming.
    word_timer_.start(PROGRESS_WORD_DELAY_MS);
}

void ProgressOverlay::note_alert_shown() { alert_at_ms_ = QDateTime::currentMSecsSinceEpoch(); }

// The delay leaves time for an alert about the same end to appear. An alert counts if it was shown
// after the end or at most PROGRESS_WORD_LOOKBACK_MS before it; an older one belongs to something
// else and does not silence the words.
void ProgressOverlay::say_word() {
    shown_since_word_ = false;
    // Whoever ran the operation told its end already (a success notice, a failure warning).
    if (alert_at_ms_ >= ended_at_ms_ - PROGRESS_WORD_LOOKBACK_MS) return;
    if (!word_.isEmpty()) emit finished_word(word_);
}

void ProgressOverlay::set_bar(double progress, double max_progress) {
    // A maximum below 1 is treated as 1, which rules out division by zero: 30 of 120 gives 0.25
    // and the bar value 250, and 0.5 of 0 gives 0.5. The clamp keeps overshoot and negative
    // progress in range but lets a NaN through.
    bar_ = std::clamp(progress / std::max(max_progress, 1.0), 0.0, 1.0);
    if (std::isnan(bar_)) bar_ = 0;  // a NaN would reach an int conversion below
    if (progress_bar_) progress_bar_->setValue(static_cast<int>(bar_ * BAR_STEPS));
}

// The check comes before any change, so a failed call leaves the sheet marked as closed. It is
// placed while still hidden, to avoid a visible jump, and raised above widgets the window gained
// since.
void ProgressOverlay::open_sheet() {
    if (!window_ || !sheet_) throw std::runtime_error(NOT_ATTACHED);
    place_sheet();
    sheet_->show();
    sheet_->raise();
    sheet_open_ = true;
    emit sheet_moved();
}

void ProgressOverlay::close_sheet() {
    if (!sheet_open_) return;
    // Cleared before the check, so the sheet counts as closed even when the window has gone and
    // the call throws.
    sheet_open_ = false;
    if (!window_ || !sheet_) throw std::runtime_error(NOT_ATTACHED);
    sheet_->hide();
    emit sheet_moved();
}

void ProgressOverlay::place_sheet() {
    if (!window_ || !sheet_) return;
    // The size is settled first because the position depends on it: a sheet 360 wide in a window
    // 800 wide starts at (800 - 360) / 2 = 220.
    sheet_->adjustSize();
    // A bottom sheet stands on the window's lower edge.
    sheet_->move((window_->width() - sheet_->width()) / 2, window_->height() - sheet_->height());
    // During open_sheet() the flag is still false here, so opening announces the move once, from
    // there.
    if (sheet_open_) emit sheet_moved();
}

int ProgressOverlay::covered_height() const { return sheet_open_ && sheet_ ? sheet_->height() : 0; }

void ProgressOverlay::refresh() {
    guarded("Progress overlay update", [this] {
        // Throwing inside guarded() gives a missing window the same handling as other failures
        // here, and callers can refresh without checking first.
        if (!window_) throw std::runtime_error(NOT_ATTACHED);
        window_->update();
    });
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed and passed on, so the window still handles its own resize.
    if (watched == window_ && event->type() == QEvent::Resize) place_sheet();
    return QObject::eventFilter(watched, event);
}

}  // namespace quelt
