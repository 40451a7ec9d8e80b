#pragma once
// The drop-down both version dialogs use: the form-field style, stretched to its column, with
// its label above.
#include <QString>

class QComboBox;
class QVBoxLayout;

namespace quelt {

QComboBox* add_dropdown(QVBoxLayout* column, const QString& object_name, const QString& label);

}  // namespace quelt
