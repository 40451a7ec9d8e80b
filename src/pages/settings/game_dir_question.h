#pragma once
// The question when the player saves another game folder while the current one holds the
// launcher's profiles, versions and settings: move them, copy them, start the new folder empty,
// or cancel (Escape too). It says plainly what stays behind otherwise.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/text_lookup.h"
#include "engine/settings/game_dir_move.h"

namespace quelt {

class Alert;

struct GameDirAnswer {
    std::optional<CarryMode> carry;  // none: the new folder starts empty
};

// `answer` runs once for move, copy or start-empty; `cancelled` when the player keeps the folder.
void ask_game_dir_carry(Alert& alert, const TextLookup& texts, QWidget* window, const QString& old_folder,
                        const QString& new_folder, std::function<void(GameDirAnswer)> answer,
                        std::function<void()> cancelled);

}  // namespace quelt
