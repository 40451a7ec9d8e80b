#pragma once
// What the launcher shows when there is no internet at start: a title saying so, one red line in
// the middle and a button to go on without the network, with the versions already installed, all
// in the player's language. There is no retry; the user starts again.
#include <QWidget>

#include "base/text_lookup.h"

namespace quelt {

class OfflineWindow : public QWidget {
    Q_OBJECT
public:
    explicit OfflineWindow(const TextLookup& texts, QWidget* parent = nullptr);

signals:
    void continue_offline();
};

}  // namespace quelt
