/*
 * Keeps the rows of a result list and tells the views what changed. Hits enter through append, and
 * views read them back through data or the typed accessors. When a picture arrives, its address is
 * looked up in rows_by_picture_ and the rows found there are announced as changed. That index
 * holds plain row numbers, which stay right because rows are added only at the end and removed
 * only all together.
 */
#include "pages/modpacks/hit_list_model.h"

#include <algorithm>

#include "pages/modpacks/hit_pictures.h"

namespace quelt {

HitListModel::HitListModel(HitPictures* pictures, QObject* parent) : QAbstractListModel(parent), pictures_(pictures) {
    if (pictures_) connect(pictures_, &HitPictures::ready, this, &HitListModel::picture_ready);
}

void HitListModel::clear() {
    beginResetModel();
    rows_.clear();
    rows_by_picture_.clear();
    endResetModel();
}

void HitListModel::append(const std::vector<ModrinthHit>& hits, const std::function<bool(const ModrinthHit&)>& installed) {
    if (hits.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: with 20 rows held and 10 hits coming, the range is 20 to 29. No
    // hits would give an end before the start, hence the early return.
    beginInsertRows({}, first, first + static_cast<int>(hits.size()) - 1);
    rows_.reserve(rows_.size() + hits.size());
    for (const auto& hit : hits) {
        // Taken before the push, so the current size is the number this hit's row will get.
        // Several hits may share one picture address, which is why the index is a multimap.
        if (!hit.icon_url.empty()) rows_by_picture_.emplace(hit.icon_url, static_cast<int>(rows_.size()));
        rows_.push_back({hit, installed ? installed(hit) : false});
    }
    endInsertRows();
}

int HitListModel::mark_installed(const std::vector<std::string>& project_ids) {
    int marked = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        auto& entry = rows_[row];
        if (entry.installed || entry.hit.project_id.empty()) continue;
        if (std::find(project_ids.begin(), project_ids.end(), entry.hit.project_id) == project_ids.end()) continue;
        entry.installed = true;
        changed(static_cast<int>(row));
        ++marked;
    }
    return marked;
}

// Unlike append, this calls `installed` without testing it, so it must hold a function. Marks can
// go either way here, and rows whose mark stays the same send no signal.
void HitListModel::refresh_installed(const std::function<bool(const ModrinthHit&)>& installed) {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const bool now = installed(rows_[row].hit);
        if (now == rows_[row].installed) continue;
        rows_[row].installed = now;
        changed(static_cast<int>(row));
    }
}

int HitListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(rows_.size()); }

QVariant HitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& entry = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(entry.hit.title);
    case ProjectIdRole:
        return QString::fromStdString(entry.hit.project_id);
    case SlugRole:
        return QString::fromStdString(entry.hit.slug);
    case InstalledRole:
        return entry.installed;
    default:
        return {};
    }
}

void HitListModel::picture_ready(const QString& url) {
    const auto [first, last] = rows_by_picture_.equal_range(url.toStdString());
    for (auto it = first; it != last; ++it) changed(it->second);
}

void HitListModel::changed(int row) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
}

}  // namespace quelt
