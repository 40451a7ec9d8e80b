#pragma once
// The frame both version dialogs share: a modal dialog on the list background with a title, a
// content column of the dialog size and two actions (confirm, close) at the bottom right.
#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QVBoxLayout;

namespace quelt {

// Sets up `dialog` and returns the column the caller fills with its fields.
QVBoxLayout* build_version_modal(QDialog* dialog, const QString& title, const QString& confirm_text,
                                 std::function<void()> on_confirm, const QString& close_text,
                                 std::function<void()> on_close);

// A drop-down of the form-field style, stretched to its column, with its label above.
QComboBox* add_dropdown(QVBoxLayout* column, const QString& object_name, const QString& label);

}  // namespace quelt
