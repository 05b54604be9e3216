// A reader of short texts (a zone file's footer rule, a time stamp), a character or a number at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace logs {

class text_reader {
public:
    explicit text_reader(std::string_view text) : text_(text) {}
    bool done() const { return at_ == text_.size(); }
    char peek() const { return done() ? '\0' : text_[at_]; }
    bool accept(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    // Up to `most` decimal digits, at least `least`.
    bool number(int least, int most, int& value) {
        int digits = 0;
        value = 0;
        while (digits < most && peek() >= '0' && peek() <= '9') {
            value = value * 10 + (text_[at_++] - '0');
            ++digits;
        }
        return digits >= least;
    }
    std::string_view rest() const { return text_.substr(at_); }
    void skip(std::size_t n) { at_ += n; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace logs
