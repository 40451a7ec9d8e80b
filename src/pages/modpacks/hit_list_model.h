#pragma once
// The results of a Modrinth search as a list model: one row per hit, in answer order, with
// whether the version has it installed. The views paint the rows themselves (no widget per row),
// so thousands of results cost a vector, not a tree of widgets. Pictures come from HitPictures;
// a picture that arrives repaints the rows that show it.
#include <QAbstractListModel>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/views/modrinth_hits.h"

namespace quelt {

class HitPictures;

class HitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProjectIdRole = Qt::UserRole + 1, InstalledRole, SlugRole };

    explicit HitListModel(HitPictures* pictures, QObject* parent = nullptr);

    void clear();
    // `installed` says for each hit whether the version has it.
    void append(const std::vector<ModrinthHit>& hits, const std::function<bool(const ModrinthHit&)>& installed = {});
    // Marks these projects installed (the mod and the mods it brought); answers the rows changed.
    int mark_installed(const std::vector<std::string>& project_ids);
    // Works every row's mark out again, for instance after mods were deleted.
    void refresh_installed(const std::function<bool(const ModrinthHit&)>& installed);

    const ModrinthHit& hit(int row) const { return rows_.at(static_cast<std::size_t>(row)).hit; }
    bool installed(int row) const { return rows_.at(static_cast<std::size_t>(row)).installed; }
    HitPictures* pictures() const { return pictures_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        ModrinthHit hit;
        bool installed = false;
    };
    void picture_ready(const QString& url);
    void changed(int row);

    HitPictures* pictures_;
    std::vector<Row> rows_;
    std::unordered_multimap<std::string, int> rows_by_picture_;
};

}  // namespace quelt
