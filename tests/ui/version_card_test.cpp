#include <gtest/gtest.h>

#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <atomic>
#include <thread>

#include "support/fixture_server.h"
#include "support/temp_dir.h"
#include "ui/card/card_picture_area.h"
#include "ui/card/card_widget.h"
#include "ui/card/card_grid.h"
#include "ui/theme/theme.h"
#include "ui/card/version_card.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;
using test::pump_until;

QByteArray png_bytes() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void hover(QWidget* widget, bool enter) {
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

void click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class VersionCardTest : public ::testing::Test {
protected:
    void SetUp() override { test::ui_app(); }
    CardPictureArea* area_of(QWidget* card) { return card->findChild<CardPictureArea*>(); }
    VersionCard factory;
};

TEST_F(VersionCardTest, BadgeOnlyWithASubtitleAndTheFlag) {
    struct Case {
        QString subtitle;
        bool show_badge;
        bool has_badge;
    };
    for (const auto& c : {Case{"Fabric 1.20.1", true, true}, Case{"", true, false}, Case{"Fabric 1.20.1", false, false}}) {
        std::unique_ptr<QWidget> card(factory.create({.title = "Survival", .subtitle = c.subtitle, .show_badge = c.show_badge}));
        auto* badge = card->findChild<QLabel*>("card_badge");
        EXPECT_EQ(badge != nullptr, c.has_badge) << c.subtitle.toStdString();
        if (badge) EXPECT_EQ(badge->text(), c.subtitle);
        EXPECT_EQ(card->findChild<QLabel*>("card_title")->text(), "Survival");
    }
}

// The badge's corners are round: at the very corner the card shows through, along its sides
// the badge's own colour.
TEST_F(VersionCardTest, BadgeHasRoundCorners) {
    std::unique_ptr<QWidget> card(factory.create({.title = "Survival", .subtitle = "Fabric 1.20.1"}));
    card->show();
    pump();
    auto* badge = card->findChild<QLabel*>("card_badge");
    const int radius = static_cast<int>(Theme::number("card_badge_radius"));
    ASSERT_GE(badge->height(), 2 * radius);
    const QImage image = card->grab().toImage();
    const QRect box(badge->mapTo(card.get(), QPoint(0, 0)), badge->size());
    const QColor fill = Theme::color("bg_play_btn");
    const auto distance = [&](const QPoint& at) {
        const QColor seen = image.pixelColor(at);
        return std::abs(seen.red() - fill.red()) + std::abs(seen.green() - fill.green()) + std::abs(seen.blue() - fill.blue());
    };
    EXPECT_LE(distance({box.center().x(), box.bottom()}), 6);
    EXPECT_LE(distance({box.left(), box.center().y()}), 6);
    for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        EXPECT_GT(distance(corner), 30) << corner.x() << "," << corner.y();
}

// A title of two lines takes no more room than one of one line: in a row the pictures stand at
// one height, and on a small card the picture shrinks instead of reaching the border.
TEST_F(VersionCardTest, PicturesOfARowLineUpWhateverTheTitlesLength) {
    test::TempDir dir;
    test::write_text(dir.path() / "pack.png", png_bytes().toStdString());
    const std::string picture = (dir.path() / "pack.png").string();
    CardGrid grid(15, 15, 150);
    for (const QString& title : {QString("Survival"), QString("My very long survival world with friends and family")})
        grid.add_card(factory.create({.title = title, .subtitle = "Fabric 1.20.1", .image = picture}));
    grid.show();
    const int room = static_cast<int>(Theme::padding("card_title_padding").top);
    for (int width : {1000, 760, 560}) {
        grid.resize(width, 400);
        pump();
        SCOPED_TRACE(width);
        std::vector<int> tops;
        for (QWidget* card : grid.cards()) {
            auto* body = qobject_cast<CardWidget*>(card)->body();
            auto* area = area_of(card);
            const QRect shown(area->picture()->mapTo(body, QPoint(0, 0)), area->picture()->size());
            tops.push_back(area->mapTo(body, QPoint(0, 0)).y());
            EXPECT_LE(shown.bottom() + 1, body->height() - room);
            EXPECT_LE(area->picture()->pixmap().height(), shown.height());
            EXPECT_GT(area->picture()->pixmap().height(), 0);
        }
        EXPECT_EQ(tops[0], tops[1]);
        EXPECT_EQ(grid.cards()[1]->findChild<QLabel*>("card_title")->text().count('\n'), 1);
    }
}

// The application style sheet must not override the sizes the card sets in code, and long texts
// end in an ellipsis inside the card, a single long word included.
TEST_F(VersionCardTest, TitleAndBadgeKeepTheirSizesAndEndInAnEllipsis) {
    const QString word = "Superlongsinglewordmodpacknamethatcannotfit";
    std::unique_ptr<QWidget> card(factory.create({.title = word, .subtitle = "QueltCraft quelt-pack-with-a-very-long-id-1.20.1"}));
    card->show();
    pump();
    auto* title = card->findChild<QLabel*>("card_title");
    auto* badge = card->findChild<QLabel*>("card_badge");
    EXPECT_EQ(QFontInfo(title->font()).pixelSize(), 13);
    EXPECT_EQ(QFontInfo(badge->font()).pixelSize(), 9);
    const QChar ellipsis(0x2026);
    for (QLabel* label : {title, badge}) {
        EXPECT_TRUE(label->text().endsWith(ellipsis)) << label->text().toStdString();
        for (const QString& line : label->text().split('\n'))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width()) << line.toStdString();
        EXPECT_FALSE(label->toolTip().isEmpty());
    }
    // Cut at its end: the word starts as it does.
    EXPECT_TRUE(title->text().startsWith(word.left(8)));
    EXPECT_LE(title->text().count('\n'), 1);
    auto* frame = qobject_cast<CardWidget*>(card.get());
    EXPECT_LE(badge->width(), frame->base_size().width());
    // A short text stays whole, with no tooltip.
    std::unique_ptr<QWidget> plain(factory.create({.title = "Survival", .subtitle = "Fabric 1.20.1"}));
    plain->show();
    pump();
    EXPECT_EQ(plain->findChild<QLabel*>("card_badge")->text(), "Fabric 1.20.1");
    EXPECT_TRUE(plain->findChild<QLabel*>("card_title")->toolTip().isEmpty());
}

// The gaps seen between cards are the grid's spacings (the room kept for the hover growth
// overlaps), and the cells widen to fill the row instead of leaving a strip at the right.
TEST_F(VersionCardTest, GridSpacesTheBodiesAndFillsItsWidth) {
    CardGrid grid(15, 15, 150);
    for (int i = 0; i < 20; ++i) grid.add_card(factory.create({.title = QString("Card %1").arg(i)}));
    grid.show();
    pump();
    for (int width : {1030, 900, 640}) {
        grid.resize(width, 600);
        pump();
        auto body = [&](int i) {
            auto* card = qobject_cast<CardWidget*>(grid.cards()[i]);
            return QRect(card->body()->mapTo(&grid, QPoint(0, 0)), card->base_size());
        };
        const int columns = grid.columns_for(width);
        ASSERT_GE(columns, 2);
        ASSERT_LT(columns, 10);
        // The first card may stand grown under the pointer or the focus: measured from the others.
        EXPECT_EQ(body(2).left() - body(1).right() - 1, 15) << width;
        EXPECT_EQ(body(columns + 1).top() - body(1).bottom() - 1, 15) << width;
        EXPECT_LE(body(1).width(), 150);
        const int inset = qobject_cast<CardWidget*>(grid.cards()[1])->inset();
        EXPECT_EQ(body(columns).left(), inset);
        // What is left at the right is the inset and the rounding, never another card's room.
        EXPECT_LE(width - body(columns - 1).right() - 1, inset + columns) << width;
    }
}

TEST_F(VersionCardTest, AFocusedCardPlaysOnEnterOrSpace) {
    for (int key : {Qt::Key_Return, Qt::Key_Space}) {
        int played = 0;
        std::unique_ptr<QWidget> card(factory.create({.title = "Play", .action = [&](auto finished) {
            ++played;
            finished();
        }}));
        card->show();
        EXPECT_EQ(card->focusPolicy(), Qt::StrongFocus);
        card->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(card.get(), &press);
        EXPECT_EQ(played, 1);
        EXPECT_TRUE(area_of(card.get())->is_button_shown());
    }
}

TEST_F(VersionCardTest, PictureComesFromAnAddressAFileOrBase64) {
    test::TempDir dir;
    const QByteArray png = png_bytes();
    test::write_text(dir.path() / "pack.png", png.toStdString());
    test::FixtureServer server;
    server.serve_text("/pack.png", png.toStdString(), "image/png");
    server.start();
    const std::string address = server.base_url() + "/pack.png";

    EXPECT_EQ(picture_source(std::nullopt), PictureSource::Icon);
    EXPECT_EQ(picture_source(""), PictureSource::Icon);
    EXPECT_EQ(picture_source(address), PictureSource::Address);
    EXPECT_EQ(picture_source((dir.path() / "pack.png").string()), PictureSource::File);
    EXPECT_EQ(picture_source((dir.path() / "gone.png").string()), PictureSource::Base64);

    EXPECT_TRUE(CardPicture((dir.path() / "pack.png").string()).has_picture());
    EXPECT_TRUE(CardPicture(png.toBase64().toStdString()).has_picture());
    EXPECT_TRUE(CardPicture("data:image/png;base64," + png.toBase64().toStdString()).has_picture());
    EXPECT_FALSE(CardPicture("not a picture").has_picture());  // the generic icon instead

    // An address shows the icon at once and the picture when the worker brought it; the next
    // card with that address is served from the cache.
    CardPicture fetched(address);
    EXPECT_FALSE(fetched.has_picture());
    ASSERT_TRUE(pump_until([&] { return fetched.has_picture(); }));
    EXPECT_TRUE(CardPicture(address).has_picture());
    EXPECT_EQ(server.request_count("/pack.png"), 1);
}

TEST_F(VersionCardTest, HoverShowsTheButtonOnlyWhenThereIsAnAction) {
    std::unique_ptr<QWidget> still(factory.create({.title = "No action"}));
    hover(area_of(still.get()), true);
    EXPECT_FALSE(area_of(still.get())->is_button_shown());

    std::unique_ptr<QWidget> card(factory.create({.title = "Play", .action = [](auto finished) { finished(); }}));
    CardPictureArea* area = area_of(card.get());
    hover(area, true);
    EXPECT_TRUE(area->is_button_shown());
    hover(area, false);
    EXPECT_FALSE(area->is_button_shown());

    // The card grows under the mouse and settles back.
    auto* frame = qobject_cast<CardWidget*>(card.get());
    hover(frame, true);
    EXPECT_TRUE(pump_until([&] { return frame->scale() > 1.03; }, 1000));
    hover(frame, false);
    EXPECT_TRUE(pump_until([&] { return frame->scale() < 1.001; }, 1000));
}

TEST_F(VersionCardTest, BusyRingStaysUntilThreeAndAHalfSecondsAfterAWorkerFinished) {
    std::atomic<bool> worked{false};
    std::atomic<std::chrono::steady_clock::rep> finished_at{0};
    std::unique_ptr<QWidget> card(factory.create({.title = "Play", .action = [&](std::function<void()> finished) {
        std::thread([&worked, &finished_at, finished] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            finished_at = std::chrono::steady_clock::now().time_since_epoch().count();
            worked = true;
            finished();
        }).detach();
    }}));
    card->show();
    CardPictureArea* area = area_of(card.get());
    hover(area, true);
    click(area->button());
    EXPECT_TRUE(area->button()->is_busy());
    EXPECT_EQ(factory.loading_containers().count(area), 1u);

    // Hovering out and in while busy changes nothing.
    hover(area, false);
    EXPECT_TRUE(area->is_button_shown());
    // A second press while busy starts nothing more.
    click(area->button());

    ASSERT_TRUE(pump_until([&] { return worked.load(); }));
    pump(3000);
    EXPECT_TRUE(area->button()->is_busy());
    ASSERT_TRUE(pump_until([&] { return !area->button()->is_busy(); }, 2000));
    // Measured from the moment the work ended, not from when the test noticed it.
    const auto held = std::chrono::steady_clock::now() -
                      std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(finished_at.load()));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(held).count(), 3450);
    EXPECT_TRUE(factory.loading_containers().empty());
    EXPECT_FALSE(area->is_button_shown());  // the mouse had left: the picture is back
}

}  // namespace
}  // namespace quelt
