/*
 * Builds the modal sign-in dialog and holds the process-wide hook that opens web addresses. The
 * constructor keeps the prompt, lays out two read-only fields with their buttons and wires the
 * clicks: the copy buttons go through copy(), the open button through open_address_in_browser(),
 * and failures are shown through the alert service. The Cancel button and the finished signal meet
 * in cancel_once(), where cancelled_ lets the prompt's callback run a single time.
 */
#include "ui/sign_in/device_code_dialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/log/logger.h"
#include "ui/kit/text_field.h"
#include "ui/shell/alert.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

constexpr int FALLBACK_WIDTH = 540;

// Guards g_opener, so one thread can replace the opener while another is about to use it.
QMutex g_opener_mutex;
AddressOpener g_opener;

QPushButton* text_button(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 10px;"
                                         " font-weight: 600; } QPushButton:hover { background: %2; border-radius: 6px; }")
                              .arg(css(Theme::color("primary")), css(Theme::op(0.12, "primary"))));
    return button;
}

}  // namespace

// Passing an empty function brings back the desktop's own browser, because
// open_address_in_browser() tests the opener before using it.
void set_address_opener(AddressOpener opener) {
    QMutexLocker lock(&g_opener_mutex);
    g_opener = std::move(opener);
}

bool open_address_in_browser(const QString& address) {
    if (address.trimmed().isEmpty()) return false;
    // The opener is copied under the lock and called after its release. QMutex is not recursive,
    // so an opener that calls set_address_opener() would otherwise deadlock, and a slow one would
    // hold up other threads.
    AddressOpener opener;
    {
        QMutexLocker lock(&g_opener_mutex);
        opener = g_opener;
    }
    // A set opener replaces the desktop call entirely: its answer is returned as it is, and no
    // warning is logged when it says false.
    if (opener) return opener(address);
    if (QDesktopServices::openUrl(QUrl(address))) return true;
    Logger::warning("Unable to open browser automatically: the desktop found no browser for " + address.toStdString());
    return false;
}

// `texts` and `alert` are kept by reference and used by later clicks, so both must outlive the
// dialog.
DeviceCodeDialog::DeviceCodeDialog(const TextLookup& texts, Alert& alert, DeviceCodePrompt prompt, QWidget* parent)
    : QDialog(parent), texts_(texts), alert_(alert), prompt_(std::move(prompt)) {
    auto tr = [this](const char* key) { return QString::fromStdString(texts_.trans(key)); };
    // The style sheet below selects the dialog by this name; change both together, or the
    // background rule stops matching.
    setObjectName(QStringLiteral("device_code_dialog"));
    setModal(true);
    // Qt deletes the dialog once it is closed, so it has to be created with new, and a pointer
    // kept past that moment has to be a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("microsoft_auth_device_code_title"));
    setStyleSheet(QStringLiteral("QDialog#device_code_dialog { background: %1; }").arg(css(Theme::color("bg_list"))));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(14);
    auto* heading = new PlainLabel(tr("microsoft_auth_device_code_title"), this);
    heading->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(css(Theme::color("text_color"))));
    layout->addWidget(heading);

    auto* content = new QWidget(this);
    const double themed = Theme::number("modal_width");
    // The theme table gives 480, which is used here. The fallback covers only zero or a negative
    // number; a missing name makes Theme::number() throw instead.
    content->setFixedWidth(themed > 0 ? static_cast<int>(themed) : FALLBACK_WIDTH);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* waiting = new PlainLabel(tr("microsoft_auth_device_code_waiting"), content);
    waiting->setWordWrap(true);
    waiting->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("text_color"))));
    column->addWidget(waiting);

    const QString code = QString::fromStdString(prompt_.user_code);
    const QString page = QString::fromStdString(prompt_.page);
    code_field_ = make_text_field(code, {.label = tr("microsoft_auth_device_code_code_label"), .read_only = true,
                                         .text_size = 20.0}, content);
    column->addWidget(code_field_);
    auto* code_row = new QHBoxLayout;
    copy_code_ = text_button(tr("microsoft_auth_device_code_copy_code"), content);
    code_row->addWidget(copy_code_);
    code_row->addStretch();
    column->addLayout(code_row);

    url_field_ = make_text_field(page, {.label = tr("microsoft_auth_device_code_url_label"), .read_only = true}, content);
    column->addWidget(url_field_);
    auto* url_row = new QHBoxLayout;
    open_url_ = text_button(tr("microsoft_auth_device_code_open_url"), content);
    copy_url_ = text_button(tr("microsoft_auth_device_code_copy_url"), content);
    url_row->addWidget(open_url_);
    url_row->addWidget(copy_url_);
    url_row->addStretch();
    column->addLayout(url_row);
    layout->addWidget(content);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    cancel_ = text_button(tr("cancel"), this);
    actions->addWidget(cancel_);
    layout->addLayout(actions);

    // `code` and `page` are captured by value because these locals are gone when a click arrives.
    // Naming `this` as the context ends each connection together with the dialog.
    connect(copy_code_, &QPushButton::clicked, this, [this, code] { copy(code, "microsoft_auth_code_copied"); });
    connect(copy_url_, &QPushButton::clicked, this, [this, page] { copy(page, "microsoft_auth_url_copied"); });
    connect(open_url_, &QPushButton::clicked, this, [this, page] {
        if (!open_address_in_browser(page)) alert_.show_alert(texts_.trans("microsoft_auth_open_url_failed"), true);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // close() leads to the finished signal and so to a second cancel_once(), which finds
        // cancelled_ set and returns.
        cancel_once();
        close();
    });
    // Escape, the window's close button or the flow closing it: the wait ends either way (after a
    // success the flow has stopped waiting, and a late cancel changes nothing).
    connect(this, &QDialog::finished, this, [this] { cancel_once(); });
}

void DeviceCodeDialog::copy(const QString& text, const char* done_key) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard) clipboard->setText(text);
    // The text is read back because setText() returns nothing: only a clipboard that now holds the
    // same text counts as a copy.
    if (clipboard && clipboard->text() == text) {
        alert_.show_alert(texts_.trans(done_key));
    } else {
        Logger::warning("Could not put the text on the clipboard");
        alert_.show_alert(texts_.trans("microsoft_auth_copy_failed"), true);
    }
}

void DeviceCodeDialog::cancel_once() {
    if (cancelled_) return;
    // Set before the callback runs, so a callback that closes the dialog and comes back here does
    // not cancel twice.
    cancelled_ = true;
    // The prompt may come without a callback, and calling an empty std::function would throw.
    if (prompt_.cancel) prompt_.cancel();
}

}  // namespace quelt
