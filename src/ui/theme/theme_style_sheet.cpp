#include "ui/theme/theme.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

// One style sheet for the whole application, so the widgets that pages make without the kit
// still look like the launcher. Widgets of the kit add their own sheet for what callers set.
namespace quelt {

namespace {
QString col(const char* name) { return css(Theme::color(name)); }
}  // namespace

void Theme::apply_to(QApplication& application) {
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(Theme::number("text_size_medium")));
    QApplication::setFont(font);
    application.setStyleSheet(style_sheet());
}

QString Theme::style_sheet() {
    const auto common = Defaults::common_styles();
    const auto tip = Defaults::tooltip();
    const auto check = Defaults::checkbox();
    const auto bar = Defaults::progressbar();
    QStringList rules;
    // No font size here: a style-sheet font rule would override every size set in code.
    rules << QStringLiteral("QWidget { color: %1; }").arg(col("text_color"));
    rules << QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3;"
                            " border-radius: %4px; padding: 8px; font-size: %5px; }")
                 .arg(css(property_color(tip, "bgcolor")), css(property_color(tip, "color")),
                      col("border_color"))
                 .arg(property_number(tip, "border_radius", 6))
                 .arg(property_number(tip, "size", 10));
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
    rules << QStringLiteral("QLineEdit:disabled, QComboBox:disabled { color: %1; }")
                 .arg(col("text_disabled"));
    rules << QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2;"
                            " selection-background-color: %3; border: 1px solid %4; }")
                 .arg(col("bg_list"), col("text_color"), css(Theme::op(0.24, "primary")),
                      col("border_color"));
    rules << QStringLiteral("QCheckBox { spacing: 8px; }");
    rules << QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border-radius: 3px;"
                            " background: %1; border: 1px solid %2; }")
                 .arg(css(property_color(check, "fill_color")), col("border_light_color"));
    rules << QStringLiteral("QCheckBox::indicator:checked { background: %1; }")
                 .arg(css(property_color(check, "fill_color_checked")));
    rules << QStringLiteral("QCheckBox::indicator:hover { border-color: %1; }").arg(col("primary"));
    rules << QStringLiteral("QProgressBar { background: %1; border: none; border-radius: %2px;"
                            " max-height: %3px; min-height: %3px; }")
                 .arg(css(property_color(bar, "bgcolor")))
                 .arg(property_number(bar, "border_radius", 4))
                 .arg(property_number(bar, "bar_height", 6));
    rules << QStringLiteral("QProgressBar::chunk { background: %1; border-radius: %2px; }")
                 .arg(css(property_color(bar, "color")))
                 .arg(property_number(bar, "border_radius", 4));
    rules << QStringLiteral("QScrollArea { background: transparent; border: none; }");
    rules << QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }");
    rules << QStringLiteral("QScrollBar::handle:vertical { background: %1; border-radius: 4px;"
                            " min-height: 24px; }")
                 .arg(css(Theme::op(0.4, "text_tertiary")));
    rules << QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }");
    rules << QStringLiteral("QMenu { background: %1; border: 1px solid %2; }")
                 .arg(col("bg_card"), col("border_color"));
    return rules.join('\n');
}

}  // namespace quelt
