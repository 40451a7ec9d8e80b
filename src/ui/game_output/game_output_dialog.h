#pragma once
// The output of one game run, for reading while the game runs or after: the file's tail at first
// (earlier parts on demand), new lines as the game writes them, warnings and errors coloured, a
// search field, copy all and the folder. Everything shown or copied is masked (OutputMask).
// Open it with open_game_output (ui/game_output/game_run_actions.h).
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/launch/run_output.h"
#include "ui/kit/action_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelt {

class PageContext;

struct GameOutputSource {
    std::filesystem::path file;
    std::string version_name;
    OutputMask mask;
};

class GameOutputDialog : public ActionDialog {
    Q_OBJECT
public:
    // What is read at first, and at each "load earlier".
    static constexpr std::size_t CHUNK_BYTES = 1 << 20;
    // Lines kept in view; the oldest go first past it.
    static constexpr int MAX_LINES = 100000;
    static constexpr int FOLLOW_MS = 500;

    GameOutputDialog(PageContext& context, GameOutputSource source, QWidget* window);

    QPlainTextEdit* view() const { return view_; }
    // Finds the next match of the search field's text (wrapping around); false when none.
    bool find_next();
    QString shown_text() const;

signals:
    // The first part of the file is in view.
    void loaded();
    // New lines of the game arrived.
    void grew();

private:
    void load_tail();
    void load_earlier();
    void follow();
    void append(const std::string& text);

    PageContext& context_;
    GameOutputSource source_;
    QLineEdit* search_ = nullptr;
    QPlainTextEdit* view_ = nullptr;
    QPushButton* earlier_ = nullptr;
    QTimer follow_timer_;
    std::uint64_t shown_from_ = 0;
    std::shared_ptr<OutputFollower> follower_;
    bool reading_ = false;
};

}  // namespace quelt
