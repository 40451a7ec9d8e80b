/*
 * Stacks the given controls in one column that takes all the space its parent offers.
 */
#include "ui/kit/page_container.h"

#include <QVBoxLayout>

namespace quelt {

PageContainer::PageContainer(const std::vector<QWidget*>& controls, const Padding& content_padding,
                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("page_container"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // The casts drop fractions, so a padding of 7.9 becomes 7 pixels.
    column->setContentsMargins(static_cast<int>(content_padding.left), static_cast<int>(content_padding.top),
                               static_cast<int>(content_padding.right), static_cast<int>(content_padding.bottom));
    for (auto* control : controls) {
        // Replaces whatever size policy the control had, so that it grows with the window.
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(control);
    }
}

}  // namespace quelt
