#pragma once
// The first page: one card per version of the catalogue with a play action and, when the pack
// section is on, a download card per server pack that is not installed yet (loaded in the
// background). Built anew each time it is shown: new Home(context).
#include <QWidget>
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

signals:
    // The background pack load ended; `added` placeholder cards joined the grid.
    void packs_loaded(int added);

private:
    QWidget* create_card(const Version& record);
    void load_packs();
    void start_installed(const Version& record, std::function<void()> finished);
    void install_and_play(const Version& placeholder, std::function<void()> finished);

    PageContext& app_;
    std::vector<Version> cards_data_;
    CardGrid* grid_ = nullptr;
    // Only the pack-load worker touches it; shared so the worker may outlive the page.
    std::shared_ptr<std::set<std::string>> queltcraft_seen_ = std::make_shared<std::set<std::string>>();
};

}  // namespace quelt
