#pragma once
// A modal form: fields made by FormField, then Done (hands the values to on_submit) and
// Cancel. Build it with the field list and call open(); it deletes itself once closed.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/text_lookup.h"
#include "ui/kit/action_dialog.h"
#include "ui/kit/form_field.h"

namespace quelt {

struct FormFieldSpec {
    QString type;  // "textfield", "dropdown" or "checkbox"; others are skipped
    QString key;
    QString label;
    QVariant value = {};
    FormFieldOptions options = {};
};

using FormData = std::vector<std::pair<QString, QVariant>>;  // in field order

struct FormDialogOptions {
    std::optional<QColor> bgcolor = {};
    std::optional<int> modal_width = {};
    std::optional<int> modal_height = {};
};

class FormDialog : public ActionDialog {
    Q_OBJECT
public:
    FormDialog(const TextLookup& texts, const QString& title, std::vector<FormFieldSpec> fields,
               std::function<void(const FormData&)> on_submit, std::function<void()> on_close = {},
               const FormDialogOptions& options = {}, QWidget* parent = nullptr);

    void handle_submit();
    void open_form();
    void close_form();
    QWidget* content() const { return content_area(); }
    QWidget* field(const QString& key) const;

private:
    void generate_inputs();

    std::vector<FormFieldSpec> fields_;
    std::vector<std::pair<QString, QWidget*>> made_;
    FormData values_;
    std::function<void(const FormData&)> on_submit_;
    std::function<void()> on_close_;
};

}  // namespace quelt
