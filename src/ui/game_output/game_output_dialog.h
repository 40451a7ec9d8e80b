#pragma once
// The output of one game run, for reading while the game runs or after: the file's tail at first
// (earlier parts on demand), new lines as the game writes them, warnings and errors coloured, a
// search field, copy all and the folder. Everything shown or copied is masked (OutputMask).
// Open it with open_game_output (ui/game_output/game_run_actions.h).
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/launch/run_output.h"
#include "ui/kit/action_dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelt {

class OutputFeed;
class PageContext;

struct GameOutputSource {
    std::filesystem::path file;
    std::string version_name;
    OutputMask mask;
    // True while the game may still write; until then a last line without its end waits for it.
    // Unset: the run has ended.
    std::function<bool()> writing;
};

class GameOutputDialog : public ActionDialog {
    Q_OBJECT
public:
    // What is read at first, and at each "load earlier" or look for new lines.
    static constexpr std::size_t CHUNK_BYTES = 1 << 20;
    // The steps in which it goes into view (see OutputFeed).
    static constexpr std::size_t PIECE_BYTES = 32 << 10;
    // Lines kept in view while following the end; the oldest go first past it.
    static constexpr int MAX_LINES = 100000;
    static constexpr int FOLLOW_MS = 500;

    GameOutputDialog(PageContext& context, GameOutputSource source, QWidget* window);

    QPlainTextEdit* view() const { return view_; }
    QLineEdit* search_field() const { return search_; }
    // Looks for the next match of the search field's text in view, after the selection and
    // around from the top, a few milliseconds per turn of the event loop; then searched().
    void find_next();
    QString shown_text() const;
    // Puts the whole file, masked, on the clipboard; read off the GUI thread.
    void copy_all();
    // Reading or showing is under way (a load earlier waits for it).
    bool busy() const;

signals:
    // The first part of the file is in view.
    void loaded();
    // New lines of the game arrived.
    void grew();
    // An earlier part is in view.
    void extended();
    void copied();
    void searched(bool found);

private:
    void load_tail();
    void load_earlier();
    void follow();
    void update_earlier();
    void search_step();

    PageContext& context_;
    GameOutputSource source_;
    QLineEdit* search_ = nullptr;
    QLabel* no_match_ = nullptr;
    QPlainTextEdit* view_ = nullptr;
    OutputFeed* feed_ = nullptr;
    QPushButton* earlier_ = nullptr;
    QTimer follow_timer_;
    QTimer search_timer_;
    QString needle_;
    QTextCursor searched_to_;  // moves with the text when lines come or go meanwhile
    int blocks_left_ = 0;
    std::shared_ptr<OutputFollower> follower_;
    bool reading_ = false;
};

}  // namespace quelt
