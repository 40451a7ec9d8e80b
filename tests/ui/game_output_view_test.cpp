// The output view on a run file larger than it shows: the tail first, earlier parts put before
// it without a gap or a repeat, the oldest lines dropped only while the reader follows the end,
// a search through the lines shown, and a copy of the whole file with its secrets hidden.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app_harness.h"
#include "ui/game_output/game_output_dialog.h"
#include "ui/game_output/output_feed.h"

namespace quelt {
namespace {

using test::pump_until;

const std::string TOKEN = "view-secret-token-0123456789";

// Lines "line <n>" in order, checked for gaps and repeats; -1 when they are not.
int first_of_run(const QString& text, int count_expected = -1) {
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty()) return -1;
    const int first = lines.front().section(u' ', 1, 1).toInt();
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].section(u' ', 1, 1).toInt() != first + i) return -1;
    if (count_expected >= 0 && lines.size() != count_expected) return -1;
    return first;
}

OutputPiece numbered(int piece) {
    QString text;
    for (int line = piece * 100; line < piece * 100 + 100; ++line) text += QStringLiteral("line %1\n").arg(line);
    return {text, static_cast<std::uint64_t>(piece) * 1000, static_cast<std::uint64_t>(piece + 1) * 1000};
}

TEST(OutputFeed, KeepsTheFileOrderAndDropsTheOldestOnlyWhileFollowing) {
    test::ui_app();
    QPlainTextEdit view;
    view.setLineWrapMode(QPlainTextEdit::NoWrap);
    view.resize(400, 300);
    view.show();
    auto* feed = new OutputFeed(&view, 300);
    const auto settle = [&] { ASSERT_TRUE(pump_until([&] { return !feed->busy(); }, 10000)); };

    feed->append({numbered(5), numbered(6)});
    settle();
    feed->prepend({numbered(3), numbered(4)});
    settle();
    EXPECT_EQ(first_of_run(view.toPlainText(), 400), 300) << "earlier parts count past the cap";
    EXPECT_EQ(feed->shown_from(), 3000U);

    // At the end the view follows and drops whole pieces past the lines it holds.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    feed->append({numbered(7), numbered(8)});
    settle();
    EXPECT_EQ(first_of_run(view.toPlainText(), 400), 500);
    EXPECT_EQ(feed->shown_from(), 5000U);
    EXPECT_EQ(feed->lines(), 400);

    // A reader who scrolled up keeps their lines.
    view.verticalScrollBar()->setValue(0);
    feed->append({numbered(9)});
    settle();
    EXPECT_EQ(first_of_run(view.toPlainText(), 500), 500);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST(GameOutputView, ShowsALargeFileInPartsAndCopiesItWhole) {
    test::AppHarness harness;
    harness.start();
    const auto file = harness.base.path() / "minecraft" / "logs" / "launcher" / "big-2026-01-01_00-00-00.log";
    std::string text;
    for (int line = 0; line < 60000; ++line)
        text += "line " + std::to_string(line) +
                (line % 1000 == 7 ? " --accessToken " + TOKEN : std::string(" of a run file that is larger than one part")) +
                "\n";
    test::write_text(file, text);
    ASSERT_GT(text.size(), 2 * GameOutputDialog::CHUNK_BYTES);

    auto* dialog = new GameOutputDialog(*harness.app, {file, "Big", OutputMask({TOKEN}), {}}, harness.window.get());
    dialog->show();
    ASSERT_TRUE(pump_until([&] { return !dialog->busy() && !dialog->shown_text().isEmpty(); }, 30000));
    const int tail_first = first_of_run(dialog->shown_text());
    ASSERT_GT(tail_first, 0) << "the tail is not one run of whole lines";
    EXPECT_TRUE(dialog->shown_text().endsWith(QStringLiteral("line 59999 of a run file that is larger than one part\n")));

    // A line only an earlier part has: not there until it is loaded.
    bool found = true;
    QObject::connect(dialog, &GameOutputDialog::searched, [&](bool result) { found = result; });
    dialog->search_field()->setText(QStringLiteral("line 7 "));
    dialog->find_next();
    ASSERT_TRUE(pump_until([&] { return dialog->findChild<QLabel*>("output_no_match")->isVisible(); }));
    EXPECT_FALSE(found);

    auto* earlier = dialog->findChild<QPushButton*>("output_load_earlier");
    while (earlier->isEnabled()) {
        earlier->click();
        ASSERT_TRUE(pump_until([&] { return !dialog->busy(); }, 30000));
    }
    EXPECT_EQ(first_of_run(dialog->shown_text(), 60000), 0) << "the parts do not join up";
    dialog->find_next();
    ASSERT_TRUE(pump_until([&] { return found; }));
    EXPECT_EQ(dialog->view()->textCursor().selectedText(), QStringLiteral("line 7 "));
    EXPECT_FALSE(dialog->shown_text().contains(QString::fromStdString(TOKEN)));

    bool copied = false;
    QObject::connect(dialog, &GameOutputDialog::copied, [&] { copied = true; });
    dialog->findChild<QPushButton*>("output_copy_all")->click();
    ASSERT_TRUE(pump_until([&] { return copied; }, 30000));
    const QString clipboard = QGuiApplication::clipboard()->text();
    EXPECT_EQ(first_of_run(clipboard, 60000), 0);
    EXPECT_FALSE(clipboard.contains(QString::fromStdString(TOKEN)));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("line 7 --accessToken <redacted>")));
    dialog->close();
}

}  // namespace
}  // namespace quelt
