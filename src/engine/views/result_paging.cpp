/*
 * Tracks one search's paging through its loading flags, offset and generation, which start_search
 * resets or advances and each answer must match.
 */
#include "engine/views/result_paging.h"

namespace quelt {

int ResultPaging::start_search() {
    offset_ = 0;
    has_more_ = true;
    loading_first_ = true;
    loading_more_ = false;
    return ++generation_;
}

bool ResultPaging::wants_more(int scroll_value, int scroll_maximum) const {
    return !loading_first_ && !loading_more_ && has_more_ && scroll_value >= scroll_maximum - LOAD_MORE_MARGIN;
}

// Keeps the current generation, since a further page belongs to the same search.
int ResultPaging::start_more() {
    loading_more_ = true;
    return generation_;
}

bool ResultPaging::page_arrived(int generation, std::size_t hits) {
    if (generation != generation_) return false;
    loading_first_ = false;
    loading_more_ = false;
    if (hits == 0 || (short_page_ends_ && static_cast<int>(hits) < page_size_)) has_more_ = false;
    // Advances by the hits received, not the page size, so 20 and then 7 hits give offset 27.
    offset_ += static_cast<int>(hits);
    return true;
}

bool ResultPaging::page_failed(int generation) {
    if (generation != generation_) return false;
    loading_first_ = false;
    loading_more_ = false;
    has_more_ = false;
    return true;
}

}  // namespace quelt
