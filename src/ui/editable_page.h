#pragma once
// A page whose edits wait for its Save button. Before such a page goes (another page, the back
// arrow, the side bar) the window asks what becomes of edits not saved yet: save, discard, or stay.
// A page joins by deriving from this beside QWidget.
#include <functional>

namespace quelt {

class EditablePage {
public:
    virtual ~EditablePage() = default;
    virtual bool has_unsaved_edits() const = 0;
    // Saves the edits as the Save button does; `done` hears whether they were kept (a refusal has
    // shown its own warning). `done` may run after this page is gone: it must not need the page.
    virtual void save_edits(std::function<void(bool saved)> done) = 0;
};

}  // namespace quelt
