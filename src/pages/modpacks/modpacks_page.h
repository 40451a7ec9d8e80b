#pragma once
// The modpacks page: a search field over a grid of Modrinth modpacks that loads further pages
// as the user scrolls; a card (or Enter on it) opens ModpackInstallModal. The grid is painted
// (HitListModel, ModpackCardDelegate), one card per pack with what a player judges it by.
// Built anew each time it is shown, with an empty query (the most relevant packs first).
#include <QWidget>
#include <string>

#include "engine/views/result_paging.h"

class QStackedWidget;
class QTimer;

namespace quelt {

class HitListModel;
class PackGridView;
class PageContext;
class TextField;

class ModpacksPage : public QWidget {
    Q_OBJECT
public:
    explicit ModpacksPage(PageContext& context, QWidget* parent = nullptr);

    PackGridView* view() const { return view_; }
    HitListModel* model() const { return model_; }
    TextField* search_field() const { return search_; }
    const ResultPaging& paging() const { return paging_; }
    // Starts a new search with `query` at once (typing waits a moment first).
    void search(const std::string& query);
    // Opens the install dialog of the pack in `row`.
    void open_pack(int row);

signals:
    // A page of results was shown (or failed); `hits` cards were added.
    void page_loaded(int hits);

public:
    struct Answer;  // one page of hits, or the failure's text

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    PackGridView* view_ = nullptr;
    HitListModel* model_ = nullptr;
    QTimer* debounce_ = nullptr;
};

}  // namespace quelt
