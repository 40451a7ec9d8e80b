#pragma once
// The frame the window puts around every page: an expanding area with the page's controls in a
// column without spacing, inside `content_padding`. PageContainer::wrap({page}, padding).
#include <QWidget>
#include <vector>

#include "ui/theme/theme.h"

namespace quelt {

class PageContainer : public QWidget {
    Q_OBJECT
public:
    explicit PageContainer(const std::vector<QWidget*>& controls, const Padding& content_padding = {},
                           QWidget* parent = nullptr);
};

}  // namespace quelt
