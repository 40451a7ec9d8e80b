#pragma once
// The picture of a version card, chosen from one image text: nothing (a generic image icon), an
// address (fetched on a worker and cached for the run), a file path, or base64 image data.
// Build it with the text; an address shows the icon until the picture arrives.
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <optional>
#include <string>

#include "ui/kit/plain_label.h"

namespace quelt {

enum class PictureSource { Icon, Address, File, Base64 };

// Which of the four ways the image text takes (an existing file wins over base64 data).
PictureSource picture_source(const std::optional<std::string>& image);

class CardPicture : public PlainLabel {
    Q_OBJECT
public:
    // `height` 0: the theme's card picture height.
    explicit CardPicture(const std::optional<std::string>& image, QWidget* parent = nullptr, int height = 0);

    PictureSource source() const { return source_; }
    // True once a real picture (not the icon) is on show.
    bool has_picture() const { return has_picture_; }

    // Bytes fetched earlier from `address`, if any (shared by every card of the run).
    static std::optional<QByteArray> cached(const std::string& address);

    // As high as the card's picture should be; it may be given less, and then shrinks to fit.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void picture_ready();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows `picture`, scaled down when the label is lower than it.
    void fit(const QPixmap& picture);

    void show_icon();
    void show_bytes(const QByteArray& bytes);
    void show_pixmap(const QPixmap& scaled);
    void fetch(const std::string& address);

    PictureSource source_;
    bool has_picture_ = false;
    int height_;
    QPixmap whole_;  // the picture at its full height, before any fitting
};

}  // namespace quelt
