#pragma once
// A modal form: fields made by FormField, then Done (hands the values to on_submit) and
// Cancel. Build it with the field list and call open(); it deletes itself once closed. A form
// with a check keeps itself open while the check finds a problem, and says it under the fields.
#include <QLabel>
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
    // What is wrong with the values, in the player's words; no value lets Done go on.
    std::function<std::optional<QString>(const FormData&)> check = {};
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
    // The check's last problem as shown under the fields; empty while there is none.
    QString problem_text() const;

private:
    void generate_inputs();

    std::vector<FormFieldSpec> fields_;
    std::vector<std::pair<QString, QWidget*>> made_;
    FormData values_;
    std::function<void(const FormData&)> on_submit_;
    std::function<void()> on_close_;
    std::function<std::optional<QString>(const FormData&)> check_;
    QLabel* problem_ = nullptr;
};

}  // namespace quelt
