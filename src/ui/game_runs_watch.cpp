#include "ui/game_runs_watch.h"

#include <QPointer>

#include "ui/gui_thread.h"

namespace quelt {

GameRunsWatch::GameRunsWatch(QObject* parent) : QObject(parent) {
    QPointer<GameRunsWatch> self(this);
    subscription_ = GameRuns::instance().subscribe(
        [self](const std::string& key) {
            post_to_gui([self, key = QString::fromStdString(key)] {
                if (self) emit self->changed(key);
            });
        },
        [self](const GameRunEnd& end) {
            post_to_gui([self, end] {
                if (self) emit self->ended(end);
            });
        });
}

// After this no report of GameRuns reaches the object (unsubscribe waits for one under way).
GameRunsWatch::~GameRunsWatch() { GameRuns::instance().unsubscribe(subscription_); }

}  // namespace quelt
