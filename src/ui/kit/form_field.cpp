/*
 * Makes the widget for a field type given by name and reports its changes through one callback. A
 * text field reports its text, a dropdown the key of the chosen option and a checkbox a bool. Text
 * field and dropdown get their width and corner radius from the options or, failing that, from the
 * theme. FormDialog calls create once per field and stores what is reported.
 */
#include "ui/kit/form_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/dropdown_box.h"
#include "ui/kit/text_field.h"
#include "ui/kit/plain_label.h"

namespace quelt {

// A map {key: "a", text: "Alpha"} gives key "a" and text "Alpha". A map without a key uses its
// text as the key, and a plain entry "Alpha" serves as both.
DropdownOption to_dropdown_option(const QVariant& entry) {
    if (entry.typeId() == QMetaType::QVariantMap) {
        const auto map = entry.toMap();
        const QString text = map.value(QStringLiteral("text")).toString();
        const QString key = map.contains(QStringLiteral("key")) ? map.value(QStringLiteral("key")).toString() : text;
        return {key, text};
    }
    return {entry.toString(), entry.toString()};
}

// The common styles are read once here, so a FormField keeps the styles of the moment it was made.
FormField::FormField() : common_styles_(Defaults::common_styles()) {}

PropertyMap FormField::get_styles_for_field(const QString& field_type) const {
    // Works on a copy, so what is dropped for a checkbox is still there for the next field.
    PropertyMap styles = common_styles_;
    if (field_type == QLatin1String("checkbox")) {
        for (const char* key : {"color", "prefix_style", "suffix_style", "text_style", "counter_style",
                                "helper_style", "hint_style", "focused_color", "focused_border_color",
                                "border_color", "filled", "bgcolor", "fill_color"}) {
            styles.erase(key);
        }
    }
    return styles;
}

namespace {

// Puts a label above `field` and returns the box around both. The box takes ownership of the
// field, which may come without a parent.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent, const PropertyMap& styles) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* text = new PlainLabel(label, box);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; font-size: 12px;")
                            .arg(css(property_color(styles, "label_style")))
                            .arg(property_number(styles, "label_weight", 500)));
    layout->addWidget(text);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

}  // namespace

QWidget* FormField::create(const QString& field_type, const QString& label, const QVariant& value,
                           std::function<void(const QVariant&)> on_change, const FormFieldOptions& options,
                           QWidget* parent) const {
    const auto styles = get_styles_for_field(field_type);
    const double width = options.width.value_or(Theme::number("input_width"));
    const double radius = options.border_radius.value_or(Theme::number("input_border_radius"));
    // Holds its own copy of on_change, so the widgets' handlers can call it long after create has
    // returned. An empty on_change is allowed and makes every report do nothing.
    auto report = [on_change](const QVariant& v) {
        if (on_change) on_change(v);
    };
    QWidget* made = nullptr;
    if (field_type == QLatin1String("textfield")) {
        // The field styles carry a padding, so the field keeps it instead of working one out.
        TextFieldOptions text_options{.label = label,
                                      .password = options.password,
                                      .can_reveal_password = options.password,
                                      .width = width,
                                      .height = options.height,
                                      .border_radius = radius,
                                      // Side padding only: the field's height is the row's
                                      // control height and the edit centres its text in it.
                                      .content_padding = Padding::symmetric(
                                          0, std::get<Padding>(styles.at("content_padding")).left),
                                      .input_filter = options.input_filter,
                                      .on_change = [report](const QString& t) { report(t); }};
        made = make_text_field(value.toString(), text_options, parent);
    } else if (field_type == QLatin1String("dropdown")) {
        auto* combo = new DropdownBox;
        for (const auto& entry : options.options) {
            auto option = to_dropdown_option(entry);
            // The text is what the player sees; the key travels as the item's data, which findData
            // matches against the value and currentData reports.
            combo->addItem(option.text, option.key);
        }
        // A value that is none of the options shows no choice: showing the first option would
        // claim a choice the form's value does not hold.
        combo->setCurrentIndex(combo->findData(value.toString()));
        combo->setFixedHeight(static_cast<int>(property_number(Defaults::dropdown(), "height", 40)));
        combo->setStyleSheet(QStringLiteral("QComboBox { border-radius: %1px; }").arg(radius));
        // Connected only after the items and the starting choice are set, because both can change
        // the index and would be reported as the player's own change.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                         [combo, report](int) { report(combo->currentData()); });
        // The fixed width goes on the box, and its layout, which has no margins, stretches the
        // combo to fill it. A fractional width is cut: 320.8 becomes 320.
        made = labelled(label, combo, parent, styles);
        made->setFixedWidth(static_cast<int>(width));
    } else if (field_type == QLatin1String("checkbox")) {
        auto* box = new QCheckBox(label, parent);
        box->setChecked(value.toBool());
        // Connected after setChecked, so the starting state is not reported as a change.
        QObject::connect(box, &QCheckBox::toggled, box, [report](bool on) { report(on); });
        made = box;
    } else {
        return nullptr;
    }
    // The name goes to the widget that is returned. For a dropdown that is the box with the label,
    // so the combo has to be looked up inside it.
    if (options.key) made->setObjectName(*options.key);
    return made;
}

}  // namespace quelt
