#pragma once
// The mod browser tab: a Modrinth search for mods of the version's loader and game version,
// twenty results a page, more as the user scrolls, and a one-click install that also brings the
// mods the chosen one requires. The results are a painted list (HitListModel and
// ModResultDelegate), so thousands of them keep the window responsive. Answers of an earlier
// search that arrive late are dropped.
#include <QWidget>
#include <functional>
#include <set>
#include <string>

#include "engine/views/modrinth_hits.h"
#include "engine/views/result_paging.h"
#include "pages/mods/mods_state.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace quelt {

class HitListModel;
class HitPictures;
class ModResultDelegate;
class PageContext;
class TextField;

class ModBrowserTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int SEARCH_LIMIT = 20;

    // `installed` is told after a mod was installed, so the installed list is scanned again.
    ModBrowserTab(PageContext& context, ModsState& state, std::function<void()> installed, QWidget* parent = nullptr);

    void search();
    void install(int row);
    bool has_results() const;
    const ResultPaging& paging() const { return paging_; }
    QListView* results() const { return list_; }
    HitListModel* model() const { return model_; }
    ModResultDelegate* delegate() const { return delegate_; }
    TextField* search_field() const { return field_; }
    // The notice shown instead of the list (no results, an error), empty when the list shows.
    QString notice() const;

signals:
    void page_shown(int hits);
    void install_finished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Answer;
    void request(bool first);
    void arrived(int generation, const Answer& answer, bool first);
    void check_scroll();
    void show_notice(const QString& text, const char* colour, const QString& name);
    bool counts_installed(const ModrinthHit& hit) const;

    PageContext& app_;
    ModsState& state_;
    std::function<void()> installed_;
    ResultPaging paging_{SEARCH_LIMIT, true};
    std::string query_;
    TextField* field_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* notice_ = nullptr;
    QWidget* loading_more_ = nullptr;
    HitPictures* pictures_ = nullptr;
    HitListModel* model_ = nullptr;
    ModResultDelegate* delegate_ = nullptr;
    std::set<std::string> installed_here_;  // projects this page installed (their files may name them otherwise)
    bool searched_ = false;
};

}  // namespace quelt
