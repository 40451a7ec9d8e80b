#pragma once
// Colours the lines of a game's output: warnings amber, errors and stack traces red.
#include <QSyntaxHighlighter>

namespace quelt {

class OutputHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit OutputHighlighter(QTextDocument* document);

    enum class Level { Plain, Warning, Error };
    static Level level_of(const QString& line);

protected:
    void highlightBlock(const QString& text) override;
};

}  // namespace quelt
