#include "logs/toml_guard.h"

namespace logs {

namespace {

// The four kinds of quoted text, each ended by its own delimiter; only the basic ones know escapes.
struct quoting {
    std::string_view delimiter;
    bool escapes;
};
constexpr quoting multi_line_basic{"\"\"\"", true};
constexpr quoting multi_line_literal{"'''", false};
constexpr quoting basic{"\"", true};
constexpr quoting literal{"'", false};

class scanner {
public:
    // A byte order mark, which some editors put first, is no character of the text.
    explicit scanner(std::string_view text) : text_(text), at_(text.starts_with("\xef\xbb\xbf") ? 3 : 0) {}

    long first_fault() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (static_cast<unsigned char>(c) > 0x7f) return line_;
            if (c == '#') {
                skip_comment();
            } else if (c == '"' || c == '\'') {
                skip_quoted(c);
            } else {
                step();
            }
        }
        return 0;
    }

private:
    bool at(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
    void step() {
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }
    void skip_comment() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }
    void skip_quoted(char quote) {
        const bool tripled = at(quote == '"' ? multi_line_basic.delimiter : multi_line_literal.delimiter);
        const quoting q = tripled ? (quote == '"' ? multi_line_basic : multi_line_literal)
                                  : (quote == '"' ? basic : literal);
        at_ += q.delimiter.size();
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // A one-line text ends at its line's end, where the TOML reader refuses it; so does the scan.
            if (!tripled && c == '\n') return;
            if (q.escapes && c == '\\') {
                step();
                if (at_ < text_.size()) step();
                continue;
            }
            if (at(q.delimiter)) {
                at_ += q.delimiter.size();
                // A multi-line text may end in one or two of its quotes just before the delimiter.
                for (int extra = 0; tripled && extra < 2 && at_ < text_.size() && text_[at_] == quote; ++extra) ++at_;
                return;
            }
            step();
        }
    }

    std::string_view text_;
    std::size_t at_;
    long line_ = 1;
};

}  // namespace

long non_ascii_outside_text(std::string_view toml) { return scanner(toml).first_fault(); }

}  // namespace logs
