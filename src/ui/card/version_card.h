#pragma once
// Builds the animated picture cards of versions and packs: title, optional badge, picture, and
// a round action button on hover that shows a busy ring while its action runs and 3.5 s more.
// The application keeps one factory; call create({...}) per card.
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace quelt {

class CardPictureArea;

// A card's action. It may hand its work to a worker; it calls `finished` (from any thread)
// when the work is over, and the busy ring is held 3.5 s past that.
using CardAction = std::function<void(std::function<void()> finished)>;

struct CardContent {
    QString title;
    QString subtitle = {};
    std::optional<std::string> image = {};
    CardAction action = {};
    QString action_icon = QStringLiteral("play_arrow_rounded");
    bool show_badge = true;
    // A short state under the badge ("Running"); none when empty.
    QString status = {};
};

class VersionCard : public QObject {
    Q_OBJECT
public:
    static constexpr int BUSY_HOLD_MS = 3500;

    explicit VersionCard(QObject* parent = nullptr) : QObject(parent) {}

    QWidget* create(const CardContent& content);

    // Picture areas whose button shows the busy ring; hovering them changes nothing.
    const std::set<const QWidget*>& loading_containers() const { return loading_containers_; }

private:
    void press(CardPictureArea* area, const CardAction& action);
    void release(CardPictureArea* area);

    std::set<const QWidget*> loading_containers_;
};

}  // namespace quelt
