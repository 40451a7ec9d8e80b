/*
 * Builds a labelled form-field drop-down, adds it to the caller's column and hands back the inner
 * combo for filling.
 */
#include "pages/versions/version_dropdown.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "ui/kit/form_field.h"

namespace quelt {

QComboBox* add_dropdown(QVBoxLayout* column, const QString& object_name, const QString& label) {
    auto* field = FormField().create(QStringLiteral("dropdown"), label, QString(), {}, {.key = object_name});
    field->setMinimumWidth(0);
    field->setMaximumWidth(QWIDGETSIZE_MAX);
    column->addWidget(field);
    auto* combo = field->findChild<QComboBox*>();
    // VersionInstallModal finds the field by this suffix to hide it with its label.
    field->setObjectName(object_name + QStringLiteral("_field"));
    combo->setObjectName(object_name);
    return combo;
}

}  // namespace quelt
