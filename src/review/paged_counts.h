// Counts by index, from 0 to `size` - 1, kept in pages of `page_size` counts each made when an index
// first falls in it: a year of values that keep to a few places takes a page or two, not a count for
// every place, and a value is counted with one look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace review {

template <std::size_t size, std::size_t page_size>
class paged_counts {
public:
    void add(std::size_t at) {
        std::unique_ptr<page>& p = pages_[at / page_size];
        if (!p) p = std::make_unique<page>();
        ++(*p)[at % page_size];
    }

    // Calls seen(index, count) for each index with a count, in order, until it returns false.
    template <class F>
    void in_order(F seen) const {
        for (std::size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p]) continue;
            for (std::size_t i = 0; i < page_size; ++i)
                if (std::uint32_t count = (*pages_[p])[i]; count && !seen(p * page_size + i, count)) return;
        }
    }

private:
    using page = std::array<std::uint32_t, page_size>;
    std::array<std::unique_ptr<page>, (size + page_size - 1) / page_size> pages_;
};

}  // namespace review
