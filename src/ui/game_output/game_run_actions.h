#pragma once
// What the window does with running games, shared by the home page, the versions page and the
// window itself: ask before stopping one, open a run's output, and tell the player when a game
// ended with an error.
#include <string>

#include "engine/launch/game_runs.h"

class QWidget;

namespace quelt {

class PageContext;

// Asks, then ends the game of `key` with its whole process group.
void confirm_stop(PageContext& context, const std::string& key, const std::string& name);

// The output of the version's run that is going on, or else of its latest run; a notice when
// the version has none.
void open_game_output(PageContext& context, const std::string& key, const std::string& name, QWidget* window);

// Nothing after a normal end or a stop; after an error a warning naming the cause, with "Show
// output" and, when the game wrote one, "Open crash report".
void show_game_end(PageContext& context, const GameRunEnd& end, QWidget* window);

}  // namespace quelt
