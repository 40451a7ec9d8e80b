#include <gtest/gtest.h>

#include <QBuffer>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <atomic>
#include <thread>

#include "support/fixture_server.h"
#include "support/temp_dir.h"
#include "ui/card/card_picture_area.h"
#include "ui/card/card_widget.h"
#include "ui/version_card.h"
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
