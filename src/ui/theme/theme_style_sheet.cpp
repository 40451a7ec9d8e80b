/*
 * Turns the theme tables and default sets into one style sheet for the application, and filters
 * wheel events so that unfocused boxes keep their value. Theme::apply_to() is the entry point: it
 * sets the application font, applies the text from style_sheet() and adds one WheelGuard.
 * style_sheet() collects its rules in a list and joins them, reading some values by name and
 * others from the Defaults maps. The guard then works on its own, handing wheel events to the
 * nearest scroll area.
 */
#include "ui/theme/theme.h"

#include "engine/settings/util_service.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QStringList>
#include <QWheelEvent>

// One style sheet for the whole application, so the widgets that pages make without the kit
// still look like the launcher. Widgets of the kit add their own sheet for what callers set.
namespace quelt {

namespace {
QString col(const char* name) { return css(Theme::color(name)); }

// The guard's object name, by which apply_to() recognises one that is already installed.
const char* const WHEEL_GUARD = "wheel_guard";

// A drop-down or number box under a wheeling mouse would change its value while the player only
// meant to scroll the page. Without focus the wheel goes to the scrolling area around it instead.
class WheelGuard : public QObject {
public:
    explicit WheelGuard(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(WHEEL_GUARD)); }

protected:
    // Installed on the application, so it sees events for all its GUI objects. Returning false
    // lets an event go on as usual; returning true ends its delivery, so the box never sees the
    // wheel.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cheapest test comes first because nearly all events that pass here are not wheel
        // events.
        if (event->type() != QEvent::Wheel) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // A focused box keeps the wheel, so its value can still be changed that way once the
        // player has clicked or tabbed into it.
        if (!widget || widget->hasFocus()) return false;
        if (!qobject_cast<QComboBox*>(widget) && !qobject_cast<QAbstractSpinBox*>(widget)) return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Walks up from the box and stops at the nearest scroll area, so with nested areas the
        // inner one gets the event. When there is none, the wheel does nothing.
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(up);
            if (!area) continue;
            // The event is rebuilt because its local position refers to the box: it is mapped from
            // global coordinates into the viewport, and the rest is carried over unchanged.
            QWheelEvent moved(area->viewport()->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                              wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                              wheel->phase(), wheel->inverted(), wheel->source());
            // sendEvent() delivers at once and takes no ownership, which is why `moved` can live
            // on the stack; postEvent() would need a heap object. The new event passes through
            // this filter too, but the viewport is neither a drop-down nor a number box, so it
            // goes straight on.
            QCoreApplication::sendEvent(area->viewport(), &moved);
            break;
        }
        // Taken either way: the value stays as the player set it.
        event->accept();
        return true;
    }
};
}  // namespace

void Theme::apply_to(QApplication& application) {
    QFont font = QApplication::font();
    // The table stores a double while setPixelSize() takes an int, so a fraction would be cut off:
    // 14.0 gives 14.
    font.setPixelSize(static_cast<int>(Theme::number("text_size_medium")));
    QApplication::setFont(font);
    application.setStyleSheet(style_sheet());
    // Keeps repeated calls from stacking guards. The application is the guard's parent, so the
    // direct-children search finds it and Qt deletes it with the application.
    if (!application.findChild<QObject*>(QString::fromLatin1(WHEEL_GUARD), Qt::FindDirectChildrenOnly)) {
        application.installEventFilter(new WheelGuard(&application));
    }
}

QString Theme::style_sheet() {
    const auto common = Defaults::common_styles();
    const auto tip = Defaults::tooltip();
    const auto check = Defaults::checkbox();
    const auto bar = Defaults::progressbar();
    QStringList rules;
    // No font size here: a style-sheet font rule would override every size set in code.
    rules << QStringLiteral("QWidget { color: %1; }").arg(col("text_color"));
    // The call with three strings fills %1 to %3 together; each later call fills the lowest number
    // left, here %4 with 6 and %5 with 10. The order of the calls therefore has to follow the
    // numbering.
    rules << QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: %4px; padding: 8px; font-size: %5px; }")
                 .arg(css(property_color(tip, "bgcolor")), css(property_color(tip, "color")),
                      col("border_color"))
                 .arg(property_number(tip, "border_radius", 6))
                 .arg(property_number(tip, "size", 10));
    // The default for dialogs; one that sets its own sheet, as the device-code dialog does,
    // overrides it.
    rules << QStringLiteral("QDialog { background: %1; }").arg(col("bg_card"));
    rules << QStringLiteral(
                 "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox { background: %1; color: %2;"
                 " border: 1px solid %3; border-radius: 8px; padding: 0 10px;"
                 " selection-background-color: %4; }")
                 .arg(css(property_color(common, "bgcolor")), css(property_color(common, "color")),
                      css(property_color(common, "border_color")), col("primary_dark"));
    rules << QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus"
                            " { border-color: %1; }")
                 .arg(css(property_color(common, "focused_border_color")));
    // The arrow sits inside the rounded border on the field's own background, not on a button.
    rules << QStringLiteral("QComboBox { padding-right: 28px; }");
    rules << QStringLiteral("QComboBox::drop-down { subcontrol-origin: padding;"
                            " subcontrol-position: center right; width: 28px; border: none;"
                            " background: transparent; }");
    // A styled drop-down area loses the platform's arrow: the field draws the launcher's own.
    if (auto arrow = UtilService::instance().get_resource_path({"assets", "img", "drop_down_arrow.png"})) {
        // generic_string() gives forward slashes on Windows as well; a backslash inside url()
        // would be read as an escape. When the picture is not found, the rule is left out.
        rules << QStringLiteral("QComboBox::down-arrow { image: url(%1); width: 16px; height: 16px; }")
                     .arg(QString::fromStdString(arrow->generic_string()));
    }
    // Drops the outline drawn around the focused widget, as the border rules that follow mark
    // focus instead.
    rules << QStringLiteral("QComboBox:focus, QCheckBox:focus { outline: none; }");
    // The number is printed without trailing zeros, so a ring width of 2.0 gives "2px". Setting
    // width and colour in one property makes the focused border thicker than the usual 1px as well
    // as recoloured.
    rules << QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus"
                            " { border: %1px solid %2; }")
                 .arg(Theme::number("focus_ring_width"))
                 .arg(col("primary"));
    rules << QStringLiteral("QCheckBox::indicator:focus { border: %1px solid %2; }")
                 .arg(Theme::number("focus_ring_width"))
                 .arg(col("primary"));
    rules << QStringLiteral("QLineEdit:disabled, QComboBox:disabled { color: %1; }")
                 .arg(col("text_disabled"));
    // The opened list is a view of its own inside the drop-down, so it needs its own colours. Its
    // selection is primary at 0.24, which lets the list background show through.
    rules << QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2;"
                            " selection-background-color: %3; border: 1px solid %4; }")
                 .arg(col("bg_list"), col("text_color"), css(Theme::op(0.24, "primary")),
                      col("border_color"));
    rules << QStringLiteral("QCheckBox { spacing: 8px; }");
    rules << QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: 3px;"
                            " background: %1; border: 1px solid %2; }")
                 .arg(css(property_color(check, "fill_color")), col("border_light_color"));
    // Changes only the fill: an unchecked box shows primary at 0.3, a checked one shows it fully
    // opaque.
    rules << QStringLiteral("QCheckBox::indicator:checked { background: %1; }")
                 .arg(css(property_color(check, "fill_color_checked")));
    rules << QStringLiteral("QCheckBox::indicator:hover { border-color: %1; }").arg(col("primary"));
    // %3 stands twice and one arg() call fills both, so the minimum and maximum height are equal
    // and the bar is fixed at 6px.
    rules << QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %2px;"
                            " max-height: %3px; min-height: %3px; }")
                 .arg(css(property_color(bar, "bgcolor")))
                 .arg(property_number(bar, "border_radius", 4))
                 .arg(property_number(bar, "bar_height", 6));
    // Uses the same radius as the bar around it, so the filled part follows the rounded ends.
    rules << QStringLiteral("QProgressBar::chunk { background: %1; border-radius: %2px; }")
                 .arg(css(property_color(bar, "color")))
                 .arg(property_number(bar, "border_radius", 4));
    rules << QStringLiteral("QScrollArea { background: transparent; border: none; }");
    rules << QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }");
    // The handle shrinks as the content grows; the minimum of 24px keeps it large enough to grab
    // on a long page.
    rules << QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
                            " min-height: 24px; }")
                 .arg(css(Theme::op(0.4, "text_tertiary")));
    // Zero size removes the arrow buttons at both ends of a scroll bar.
    rules << QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }");
    // Qt's own file picker: a dark list with light text, and buttons that read as buttons.
    rules << QStringLiteral("QFileDialog QAbstractItemView { background: %1; color: %2;"
                            " selection-background-color: %3; selection-color: %2; border: 1px solid %4; }")
                 .arg(col("bg_list"), col("text_color"), css(Theme::op(0.35, "primary")), col("border_color"));
    rules << QStringLiteral("QFileDialog QHeaderView::section { background: %1; color: %2; border: none;"
                            " padding: 4px 8px; }")
                 .arg(col("bg_card"), col("text_secondary"));
    // The QFileDialog prefix limits this filled look to buttons inside the picker; push buttons
    // elsewhere are not matched.
    rules << QStringLiteral("QFileDialog QPushButton { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: 8px; padding: 6px 16px; min-width: 72px; font-weight: 500; }")
                 .arg(col("primary"), col("bg_primary"), col("border_light_color"));
    rules << QStringLiteral("QFileDialog QPushButton:disabled { background: %1; color: %2; }")
                 .arg(css(Theme::op(0.35, "primary")), col("text_disabled"));
    // These buttons are already filled with primary, so the focus ring takes primary_light to
    // stand out from them.
    rules << QStringLiteral("QFileDialog QPushButton:focus { border: %1px solid %2; }")
                 .arg(Theme::number("focus_ring_width"))
                 .arg(col("primary_light"));
    rules << QStringLiteral("QFileDialog QToolButton { background: transparent; border: none; }");
    rules << QStringLiteral("QMenu { background: %1; border: 1px solid %2; }")
                 .arg(col("bg_card"), col("border_color"));
    // Each rule is complete in itself, so the line break between them only separates the text.
    return rules.join('\n');
}

}  // namespace quelt
