#pragma once
// The question asked when a file brought into a version has the name of one already there:
// Replace, Keep both (the new one under a free name, shown in the question) or Cancel.
// Open it with ContentClashDialog::ask; it deletes itself once answered.
#include <QString>
#include <functional>

#include "engine/mods/content_import.h"
#include "ui/kit/action_dialog.h"

namespace quelt {

class PageContext;

class ContentClashDialog : public ActionDialog {
    Q_OBJECT
public:
    // `answer` gets the choice, or no value for Cancel, Escape and closing; exactly once.
    using Answer = std::function<void(std::optional<ContentClash>)>;
    static ContentClashDialog* ask(PageContext& context, QWidget* window, const std::string& name,
                                   const std::string& other_name, Answer answer);

protected:
    void reject() override { reply(std::nullopt); }

private:
    ContentClashDialog(PageContext& context, QWidget* window, const std::string& name, const std::string& other_name,
                       Answer answer);
    void reply(std::optional<ContentClash> choice);

    Answer answer_;
    bool answered_ = false;
};

}  // namespace quelt
