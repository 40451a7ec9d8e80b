#pragma once
// Form fields for the settings pages, made through FormField and freed from its fixed width so
// they fill their grid cell: drop-downs whose choices can be filled later, single-line fields
// (optionally digits only) and a multi-line field with its label above.
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text_lookup.h"

class QComboBox;
class QPlainTextEdit;
class QWidget;

namespace quelt {

class TextField;

// The translation of `key`, or `fallback` when the translation is empty.
std::string text_or(const TextLookup& texts, const std::string& key, const std::string& fallback);

// The labelled drop-down's box is the combo box's parent widget: add that to the page.
QComboBox* make_settings_dropdown(const QString& object_name, const QString& label);
// Replaces the choices by `options` (text and key alike) and selects `current` (none: no choice).
void fill_choices(QComboBox* box, const std::vector<std::string>& options, const std::optional<std::string>& current);
// The three GPU modes with their texts, `current` selected (an unknown one selects "dgpu").
void fill_gpu_modes(const TextLookup& texts, QComboBox* box, const std::string& current);

TextField* make_settings_text(const QString& object_name, const QString& label, const QString& value,
                              bool digits_only = false);
// A multi-line field; `labelled_box(label, field)` puts the label above it.
QPlainTextEdit* make_settings_multiline(const QString& object_name, const QString& text, const QString& hint);
QWidget* labelled_box(const QString& label, QWidget* field);

}  // namespace quelt
