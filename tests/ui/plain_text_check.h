#pragma once
// Outside text with markup in it, and the check that a widget tree shows it as text: every
// label in plain-text format, no tooltip that QToolTip would read as markup, and the labels
// that show the markup no taller than a line or two of text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

namespace quelt::test {

// Read as HTML this is a picture 900 pixels square (the file is never there, so a mistake shows
// as a size, not a hang); read as text it is one short line.
inline const std::string MARKUP = R"(<img src="nowhere.png" width="900" height="900"><b>Quelt</b>)";

inline bool shows_markup(const QString& text) { return text.contains(QStringLiteral("<img src=")); }

// Checks `root` and everything in it; returns the labels whose text holds the markup literally.
inline std::vector<QLabel*> check_plain(QWidget* root) {
    std::vector<QLabel*> literal;
    if (root == nullptr) {
        ADD_FAILURE() << "nothing to check";
        return literal;
    }
    QList<QLabel*> labels = root->findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(root)) labels.push_back(self);
    for (auto* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << "label '" << label->objectName().toStdString() << "' reads markup: " << label->text().toStdString();
        if (!shows_markup(label->text())) continue;
        literal.push_back(label);
        EXPECT_LT(label->sizeHint().height(), 200) << label->objectName().toStdString();
    }
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.push_back(root);
    for (auto* widget : widgets) {
        const QString tip = widget->toolTip();
        EXPECT_FALSE(Qt::mightBeRichText(tip) && tip.contains(QStringLiteral("<img")))
            << "tooltip of '" << widget->objectName().toStdString() << "' reads markup: " << tip.toStdString();
    }
    return literal;
}

}  // namespace quelt::test
