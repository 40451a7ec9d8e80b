/*
 * Gives each line of text one colour according to the marks found in it. Qt calls highlightBlock
 * for a block when its text changes, and level_of judges that block alone: no state passes between
 * lines, so a stack trace turns red because each frame line matches by itself.
 */
#include "ui/game_output/output_highlighter.h"

#include <QColor>

namespace quelt {

OutputHighlighter::OutputHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Errors are tested first, so "[main/WARN]: Exception" counts as an Error. The match is
// case-sensitive.
OutputHighlighter::Level OutputHighlighter::level_of(const QString& line) {
    static const QString ERRORS[] = {QStringLiteral("/ERROR]"), QStringLiteral("/FATAL]"), QStringLiteral("[ERROR]"),
                                     QStringLiteral("Exception"), QStringLiteral("Caused by:"), QStringLiteral("\tat ")};
    static const QString WARNINGS[] = {QStringLiteral("/WARN]"), QStringLiteral("[WARN]"), QStringLiteral("WARNING")};
    for (const auto& mark : ERRORS)
        if (line.contains(mark)) return Level::Error;
    for (const auto& mark : WARNINGS)
        if (line.contains(mark)) return Level::Warning;
    return Level::Plain;
}

void OutputHighlighter::highlightBlock(const QString& text) {
    switch (level_of(text)) {
        case Level::Error:
            setFormat(0, static_cast<int>(text.size()), QColor(0xEF, 0x53, 0x50));
            break;
        case Level::Warning:
            setFormat(0, static_cast<int>(text.size()), QColor(0xFF, 0xCA, 0x28));
            break;
        case Level::Plain:
            break;
    }
}

}  // namespace quelt
