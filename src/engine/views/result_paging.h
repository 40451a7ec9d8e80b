#pragma once
// The paging rules of a search list that loads further pages as the user scrolls: where the
// next page starts, whether scrolling may ask for one, and which answers still count. Every new
// search gets a new generation, so answers of an earlier search that arrive late are dropped
// instead of mixing into the new list.
#include <cstddef>

namespace quelt {

class ResultPaging {
public:
    static constexpr int LOAD_MORE_MARGIN = 200;  // pixels before the end that ask for more

    // With `short_page_ends`, a page with fewer hits than `page_size` ends the paging; without,
    // only an empty page does.
    ResultPaging(int page_size, bool short_page_ends) : page_size_(page_size), short_page_ends_(short_page_ends) {}

    // Resets for a new search; answers the generation its pages carry.
    int start_search();
    // True when the scroll position is close enough to the end and another page may be asked for.
    bool wants_more(int scroll_value, int scroll_maximum) const;
    // Marks a further page as loading; answers the generation it carries.
    int start_more();
    // A page of `hits` arrived; false when it belongs to an earlier search (drop it).
    bool page_arrived(int generation, std::size_t hits);
    // A request failed: paging stops until the next search. False for an earlier search's.
    bool page_failed(int generation);

    int offset() const { return offset_; }
    int page_size() const { return page_size_; }
    bool has_more() const { return has_more_; }
    bool loading() const { return loading_first_ || loading_more_; }
    bool loading_more() const { return loading_more_; }
    int generation() const { return generation_; }

private:
    int page_size_;
    bool short_page_ends_;
    int offset_ = 0;
    bool has_more_ = true;
    bool loading_first_ = false;
    bool loading_more_ = false;
    int generation_ = 0;
};

}  // namespace quelt
