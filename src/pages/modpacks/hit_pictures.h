#pragma once
// The pictures of search results, loaded only when a row or card asks for one (that is, when it
// is painted), fetched and decoded on workers, scaled and rounded there, and kept for the life of
// the list. picture(url) answers at once: the picture, or a null pixmap while it loads or when it
// cannot be had; ready(url) tells when a picture arrived.
#include <QObject>
#include <QPixmap>
#include <deque>
#include <string>
#include <unordered_map>

namespace quelt {

class HitPictures : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_LOADS = 4;          // fetches at once
    static constexpr int MAX_KEPT = 800;         // pictures kept; the oldest go first
    static constexpr int MAX_BYTES = 4 << 20;    // a bigger answer is no icon
    static constexpr int MAX_SIDE = 4096;        // nor is a picture larger than this

    // `side` and `radius` in device-independent pixels.
    HitPictures(int side, int radius, QObject* parent = nullptr);

    QPixmap picture(const std::string& url);
    int loads_running() const { return running_; }
    std::size_t kept() const { return pictures_.size(); }

signals:
    void ready(const QString& url);

private:
    enum class State { Queued, Loading, Done, Failed };
    void pump();
    void arrived(const std::string& url, const QImage& image);

    int side_;
    int radius_;
    int running_ = 0;
    std::unordered_map<std::string, State> states_;
    std::unordered_map<std::string, QPixmap> pictures_;
    std::deque<std::string> wanted_;  // newest request first: the rows on show now
    std::deque<std::string> order_;   // kept pictures, oldest first
};

// The picture in `bytes` covering a square of `side` pixels with corners of `radius`; a null
// image for bytes that are no picture or one larger than HitPictures::MAX_SIDE. Any thread.
QImage rounded_icon(const QByteArray& bytes, int side, int radius);

}  // namespace quelt
