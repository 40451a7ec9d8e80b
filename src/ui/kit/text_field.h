#pragma once
// The launcher's text field: a label above a line edit in the input style, with the content
// padding worked out from the field's height. Make one with make_text_field(value, {...}).
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/theme/theme.h"

namespace quelt {

struct TextFieldOptions {
    std::optional<QString> label = {};
    std::optional<QString> hint_text = {};
    std::optional<bool> password = {};
    std::optional<bool> can_reveal_password = {};
    std::optional<bool> multiline = {};
    std::optional<bool> read_only = {};
    std::optional<bool> disabled = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    std::optional<double> text_size = {};
    std::optional<double> border_radius = {};
    std::optional<QColor> bgcolor = {};
    std::optional<QColor> border_color = {};
    std::optional<Padding> content_padding = {};  // given: kept as it is
    std::optional<QString> input_filter = {};     // a regular expression every text must match
    std::function<void(const QString&)> on_change = {};
    std::function<void(const QString&)> on_submit = {};
};

// The padding rule: a given padding or a multi-line field keeps the default set's padding
// (or the given one); otherwise the free height around one line (text size x 1.3) is split
// between top and bottom, with 10 at each side.
Padding text_field_content_padding(std::optional<double> height, std::optional<double> text_size,
                                   bool multiline, std::optional<Padding> given);

class TextField : public QWidget {
    Q_OBJECT
public:
    TextField(const QString& value, const TextFieldOptions& options, QWidget* parent = nullptr);
    QString value() const;
    void set_value(const QString& value);
    QLineEdit* line_edit() const { return edit_; }
    const Padding& content_padding() const { return padding_; }

private:
    QLineEdit* edit_ = nullptr;
    Padding padding_;
};

TextField* make_text_field(const QString& value, const TextFieldOptions& options = {},
                           QWidget* parent = nullptr);

}  // namespace quelt
