#pragma once
// The modpacks page: a search field over a grid of Modrinth modpacks that loads further pages
// as the user scrolls; a card's action opens ModpackInstallModal. Built anew each time it is
// shown, with an empty query (the most relevant packs first).
#include <QWidget>
#include <string>

#include "engine/views/result_paging.h"

class QScrollArea;
class QStackedWidget;
class QTimer;

namespace quelt {

class CardGrid;
class PageContext;
class TextField;

class ModpacksPage : public QWidget {
    Q_OBJECT
public:
    explicit ModpacksPage(PageContext& context, QWidget* parent = nullptr);

    CardGrid* grid() const { return grid_; }
    QScrollArea* scroll() const { return scroll_; }
    TextField* search_field() const { return search_; }
    const ResultPaging& paging() const { return paging_; }
    // Starts a new search with `query` at once (typing waits a moment first).
    void search(const std::string& query);

signals:
    // A page of results was shown (or failed); `hits` cards were added.
    void page_loaded(int hits);

public:
    struct Answer;  // one page of hits, or the failure's text

private:
    void start_search();
    void load_more();
    void arrived(int generation, const Answer& answer, const char* failure);
    void check_scroll();

    PageContext& app_;
    std::string search_query_;
    ResultPaging paging_;
    TextField* search_ = nullptr;
    QStackedWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CardGrid* grid_ = nullptr;
    QTimer* debounce_ = nullptr;
};

}  // namespace quelt
