#pragma once
// The mod browser tab: a Modrinth search for mods of the version's loader and game version,
// twenty results a page, more as the user scrolls, and a one-click install that also brings the
// mods the chosen one requires. Answers of an earlier search that arrive late are dropped.
#include <QWidget>
#include <functional>
#include <string>

#include "engine/views/modrinth_hits.h"
#include "engine/views/result_paging.h"
#include "pages/mods/mods_state.h"

class QLabel;

namespace quelt {

class PageContext;
class ScrollColumn;
class TextField;

class ModBrowserTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int SEARCH_LIMIT = 20;

    // `installed` is told after a mod was installed, so the installed list is scanned again.
    ModBrowserTab(PageContext& context, ModsState& state, std::function<void()> installed, QWidget* parent = nullptr);

    void search();
    void install(const ModrinthHit& hit);
    bool has_results() const { return results_ > 0 || searched_; }
    const ResultPaging& paging() const { return paging_; }
    ScrollColumn* results() const { return list_; }
    TextField* search_field() const { return field_; }

signals:
    void page_shown(int hits);
    void install_finished(bool ok);

private:
    struct Answer;
    void load_more();
    void arrived(int generation, const Answer& answer, bool first);
    void check_scroll();
    QWidget* make_result(const ModrinthHit& hit);

    PageContext& app_;
    ModsState& state_;
    std::function<void()> installed_;
    ResultPaging paging_{SEARCH_LIMIT, true};
    std::string query_;
    TextField* field_ = nullptr;
    ScrollColumn* list_ = nullptr;
    QWidget* loading_row_ = nullptr;
    int results_ = 0;
    bool searched_ = false;
};

}  // namespace quelt
