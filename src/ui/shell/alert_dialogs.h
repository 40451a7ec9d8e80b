#pragma once
// The two modal dialogs of the alert service: the warning (amber icon, message, optional extra
// action, Close) and the yes/no confirmation. Alert builds them; pages use Alert.
#include <QDialog>
#include <QString>
#include <functional>

#include "base/text_lookup.h"

namespace quelt {

// Makes the extra control placed before the warning's Close button.
using ActionMaker = std::function<QWidget*(QWidget* parent)>;

class WarningDialog : public QDialog {
    Q_OBJECT
public:
    WarningDialog(const TextLookup& texts, const QString& message, const ActionMaker& actions, QWidget* window);
    QString message() const { return message_; }

private:
    QString message_;
};

class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // `answer` gets true for Yes and false for No; Escape and the window's close do nothing,
    // so the question is always answered.
    ConfirmDialog(const TextLookup& texts, const QString& title, const QString& question,
                  std::function<void(bool)> answer, QWidget* window);

protected:
    void reject() override {}
};

}  // namespace quelt
