#pragma once
// The first page: one card per version of the catalogue with a play action and, when the pack
// section is on, a download card per server pack that is not installed yet (loaded in the
// background). Built anew each time it is shown: new Home(context).
#include <QPointer>
#include <QWidget>
#include <map>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/catalogue/version.h"

namespace quelt {

class PageContext;
class CardGrid;

class Home : public QWidget {
    Q_OBJECT
public:
    explicit Home(PageContext& context, QWidget* parent = nullptr);

    const std::vector<Version>& cards_data() const { return cards_data_; }
    CardGrid* grid() const { return grid_; }
    // `finished` is called (from any thread) once the start or install is over.
    void start_version(const Version& record, std::function<void()> finished = [] {});

    // The placeholder's card gives way to the card of the version its install made.
    void replace_placeholder(const std::string& pack_id, const Version& installed);
    // The card of an installed version (null when it has none): while its game runs it shows so,
    // and its action is Stop.
    QWidget* card_of(const std::string& version_key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The background pack load ended; `added` placeholder cards joined the grid.
    void packs_loaded(int added);

private:
    // About a screenful at the window's usual size, and how many later cards join per turn of the
    // event loop after the first paint.
    static constexpr std::size_t FIRST_SCREEN_CARDS = 24;
    static constexpr std::size_t LATER_BATCH_CARDS = 8;

    QWidget* create_card(const Version& record);
    // The next `count` cards of cards_data_ join the grid.
    void add_cards(std::size_t count);
    void add_remaining_cards();
    void add_later_batch();
    void load_packs();

    void start_installed(const Version& record, std::function<void()> finished);
    void refresh_card(const std::string& version_key);
    void install_and_play(const Version& placeholder, std::function<void()> finished);

    PageContext& app_;
    std::vector<Version> cards_data_;
    // How many of cards_data_ have a card in the grid so far.
    std::size_t built_ = 0;
    CardGrid* grid_ = nullptr;
    // The cards of pack placeholders, by pack id, for the swap once a pack is installed.
    std::map<std::string, QPointer<QWidget>> placeholder_cards_;
    // The cards of installed versions, by version key, to show a game's start and end.
    std::map<std::string, QPointer<QWidget>> version_cards_;
    // Only the pack-load worker touches it; shared so the worker may outlive the page.
    std::shared_ptr<std::set<std::string>> queltcraft_seen_ = std::make_shared<std::set<std::string>>();
};

}  // namespace quelt
