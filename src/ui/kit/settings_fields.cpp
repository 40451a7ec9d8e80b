/*
 * Builds the inputs of the settings pages and fills their drop-downs. Single-line fields and
 * drop-downs come from FormField and are then stretched to their cell, while the multi-line edit
 * is built and styled here. Each drop-down entry carries a key as item data beside its visible
 * text, and selection goes by that key, so translated texts never affect which entry is chosen.
 */
#include "ui/kit/settings_fields.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/kit/form_field.h"
#include "ui/kit/form_section.h"
#include "ui/kit/text_field.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

// A lookup that hands back the key itself counts as untranslated, just like an empty one.
std::string text_or(const TextLookup& texts, const std::string& key, const std::string& fallback) {
    std::string text = texts.trans(key);
    return text.empty() || text == key ? fallback : text;
}

QComboBox* make_settings_dropdown(const QString& object_name, const QString& label) {
    auto* box = FormField().create(QStringLiteral("dropdown"), label, QString(), {},
                                   {.key = object_name + QStringLiteral("_field")});
    stretch_to_cell(box);
    // The caller gets the inner combo box, so that is what carries object_name; the box around it
    // is keyed with a "_field" suffix. The "dropdown" kind has to contain a QComboBox, as the
    // search result is used at once.
    auto* combo = box->findChild<QComboBox*>();
    combo->setObjectName(object_name);
    return combo;
}

void fill_choices(QComboBox* box, const std::vector<std::string>& options, const std::optional<std::string>& current) {
    // Clearing and refilling would emit index changes that listeners could take for the user's
    // choice.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItem(QString(), QString());  // no choice
    for (const auto& option : options) {
        const QString text = QString::fromStdString(option);
        box->addItem(text, text);
    }
    // findData gives -1 for an unknown value, which max turns into 0, the blank entry. With
    // options "a" and "b", current "b" selects index 2 and "c" selects 0.
    box->setCurrentIndex(current ? std::max(0, box->findData(QString::fromStdString(*current))) : 0);
}

void fill_gpu_modes(const TextLookup& texts, QComboBox* box, const std::string& current) {
    const std::pair<const char*, std::pair<const char*, const char*>> modes[] = {
        {"auto", {"gpu_mode_auto", "Auto"}},
        {"igpu", {"gpu_mode_integrated", "Integrated (iGPU)"}},
        {"dgpu", {"gpu_mode_discrete", "Discrete (dGPU)"}},
    };
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& [key, text] : modes) {
        box->addItem(QString::fromStdString(text_or(texts, text.first, text.second)), QString::fromLatin1(key));
    }
    const int found = box->findData(QString::fromStdString(current));
    box->setCurrentIndex(found >= 0 ? found : box->findData(QStringLiteral("dgpu")));
}

TextField* make_settings_text(const QString& object_name, const QString& label, const QString& value, bool digits_only) {
    FormFieldOptions options{.key = object_name};
    // The star lets the field be emptied as well.
    if (digits_only) options.input_filter = QStringLiteral("[0-9]*");
    auto* field = static_cast<TextField*>(FormField().create(QStringLiteral("textfield"), label, value, {}, options));
    stretch_to_cell(field);
    return field;
}

QPlainTextEdit* make_settings_multiline(const QString& object_name, const QString& text, const QString& hint) {
    auto* edit = new QPlainTextEdit(text);
    edit->setObjectName(object_name);
    edit->setPlaceholderText(hint);
    const auto styles = Defaults::textfield();
    const int line = QFontMetrics(edit->font()).lineSpacing();
    // Half the theme's minimum line count, but at least 200 pixels: 30 lines of 16 pixels give
    // 240, while 10 lines give 80 and are raised to 200.
    edit->setMinimumHeight(std::max(200, static_cast<int>(Theme::number("jvm_args_min_lines")) * line / 2));
    edit->setMaximumHeight(static_cast<int>(Theme::number("jvm_args_max_lines")) * line);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: %3px;"
                                       " padding: 8px; color: %4; }")
                            .arg(css(property_color(styles, "bgcolor")), css(property_color(styles, "border_color")))
                            .arg(Theme::number("input_border_radius"))
                            .arg(css(Theme::color("text_color"))));
    return edit;
}

QWidget* labelled_box(const QString& label, QWidget* field) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* text = new PlainLabel(label, box);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 500; font-size: 12px; background: transparent;")
                            .arg(css(property_color(Defaults::common_styles(), "label_style"))));
    layout->addWidget(text);
    // The box owns the field from here on and deletes it with itself.
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

}  // namespace quelt
