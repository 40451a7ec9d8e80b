#pragma once
// One form field in the launcher's input style (`form_field`): a text field, a drop-down or a
// check box. FormField::create("dropdown", label, value, on_change, {.options = ...}); every
// change reports the field's value (text, option key or checked state) to on_change.
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/theme/theme.h"

namespace quelt {

struct DropdownOption {
    QString key;
    QString text;
};

// A map gives its "text" and its "key" (else its text); anything else its text form for both.
DropdownOption to_dropdown_option(const QVariant& entry);

struct FormFieldOptions {
    std::optional<QString> key = {};
    std::optional<double> width = {};
    std::optional<double> border_radius = {};
    std::optional<double> height = {};
    std::vector<QVariant> options = {};  // drop-down entries
    bool password = false;
    std::optional<QString> input_filter = {};
};

class FormField {
public:
    FormField();
    // The field styles for `field_type`; a check box drops the text-box colours and keeps the
    // label style, density and padding.
    PropertyMap get_styles_for_field(const QString& field_type) const;
    // Nothing for an unknown type.
    QWidget* create(const QString& field_type, const QString& label, const QVariant& value,
                    std::function<void(const QVariant&)> on_change, const FormFieldOptions& options = {},
                    QWidget* parent = nullptr) const;

private:
    PropertyMap common_styles_;
};

}  // namespace quelt
