#pragma once
// The question before a page with unsaved edits goes: Save (leave once they are kept), Discard
// (leave at once) or Cancel (stay; Escape and closing the question mean the same).
#include <QWidget>
#include <functional>

#include "base/text_lookup.h"

namespace quelt {

class Alert;

// Runs `leave` at once when `page` is no EditablePage or has nothing unsaved; otherwise asks on
// the page's window and runs `leave` or `stay` by the answer, once.
void leave_page(QWidget* page, Alert& alert, const TextLookup& texts, std::function<void()> leave,
                std::function<void()> stay);

}  // namespace quelt
