#pragma once
// The two modal dialogs of the alert service: the warning (amber icon, message, optional extra
// action, Close) and the yes/no confirmation. Alert builds them; pages use Alert.
#include <QDialog>
#include <QString>
#include <functional>

#include "base/text_lookup.h"
#include "ui/kit/rounded_dialog.h"

namespace quelt {

// Makes the extra control placed before the warning's Close button.
using ActionMaker = std::function<QWidget*(QWidget* parent)>;

class WarningDialog : public RoundedDialog {
    Q_OBJECT
public:
    WarningDialog(const TextLookup& texts, const QString& message, const ActionMaker& actions, QWidget* window);
    QString message() const { return message_; }

private:
    QString message_;
};

class ConfirmDialog : public RoundedDialog {
    Q_OBJECT
public:
    // `answer` gets true for Yes only (its button, or Enter on it); No, Escape and closing the
    // dialog answer false. It is answered exactly once.
    ConfirmDialog(const TextLookup& texts, const QString& title, const QString& question,
                  std::function<void(bool)> answer, QWidget* window);

protected:
    void reject() override { reply(false); }

private:
    void reply(bool yes);

    std::function<void(bool)> answer_;
    bool answered_ = false;
};

}  // namespace quelt
