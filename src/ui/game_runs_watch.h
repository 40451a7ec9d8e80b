#pragma once
// The window's ear on the running games: GameRuns reports from the launching and watcher
// threads, this object re-tells it on the GUI thread as signals while it lives. Make one per
// page (or for the whole window) as a child of it.
#include <QObject>
#include <QString>

#include "engine/launch/game_runs.h"

namespace quelt {

class GameRunsWatch : public QObject {
    Q_OBJECT
public:
    explicit GameRunsWatch(QObject* parent = nullptr);
    ~GameRunsWatch() override;

signals:
    // A game of the version started or ended.
    void changed(const QString& version_key);
    // A game ended (its record already holds the time played).
    void ended(const quelt::GameRunEnd& end);

private:
    int subscription_ = 0;
};

}  // namespace quelt
