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

    toml_fault first_fault() {
        while (at_ < text_.size() && !fault_.line) {
            const char c = text_[at_];
            if (static_cast<unsigned char>(c) > 0x7f) return {line_, toml_fault::outside_text};
            if (c == '#') {
                skip_comment();
                end_run();
            } else if ((c == '"' || c == '\'') && opens_text()) {
                skip_quoted(c);
                end_run();
                after_text_ = true;
            } else {
                if (ends_a_run(c, run_first_)) {
                    end_run();
                } else if (!run_first_) {
                    run_first_ = c;
                    run_after_text_ = after_text_;
                }
                after_text_ = false;
                step();
            }
        }
        return fault_;
    }

private:
    // A quote opens a text only where the TOML reader takes it as one. Right after a number or a date
    // ("1\"...", "1.\"...") it reads on through the quote as part of the value, so what follows is no
    // text to it. A quoted part of a dotted key ("mode.\"nuit\"") follows a dot after a bare key, which
    // starts with a letter, or after a quoted part.
    bool opens_text() const {
        if (!run_first_) return true;
        if (text_[at_ - 1] != '.') return false;
        return is_letter(run_first_) || (run_first_ == '.' && run_after_text_);
    }
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    // A number or a date is read on to a blank, a comma, a closing bracket or brace: an '=' or an
    // opening bracket does not end it for the TOML reader, so it does not end it here.
    static bool ends_a_run(char c, char first) {
        const bool value = first && !is_letter(first) && first != '.';
        return std::string_view(value ? " \t\r\n,]}" : " \t\r\n=[]{},").find(c) != std::string_view::npos;
    }
    void end_run() {
        run_first_ = 0;
        run_after_text_ = after_text_ = false;
    }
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
                // In a multi-line text the TOML reader asks of the character after a backslash, and of
                // the first one after the blanks and line ends a line-ending backslash skips, whether it
                // is a blank; for some characters beyond ASCII that question reaches its unreachable point.
                const std::size_t after = at_;
                if (tripled) {
                    while (at_ < text_.size() &&
                           std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
                        step();
                    if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > 0x7f) {
                        fault_ = {line_, toml_fault::after_backslash};
                        return;
                    }
                }
                // The character escaped; after a line-ending backslash, what follows the blanks is read
                // as any other.
                if (at_ == after && at_ < text_.size()) step();
                continue;
            }
            if (at(q.delimiter)) {
                at_ += q.delimiter.size();
                // A multi-line text may end in one or two of its quotes just before the delimiter.
                for (int extra = 0; tripled && extra < 2 && at_ < text_.size() && text_[at_] == quote;
                     ++extra)
                    ++at_;
                return;
            }
            step();
        }
    }

    std::string_view text_;
    std::size_t at_;
    long line_ = 1;
    toml_fault fault_;
    // The run of characters of a bare key or value being read: its first, and whether a quoted text
    // ended just before it.
    char run_first_ = 0;
    bool run_after_text_ = false;
    bool after_text_ = false;
};

}  // namespace

toml_fault first_toml_fault(std::string_view toml) { return scanner(toml).first_fault(); }

const char* toml_fault_reason(toml_fault::kind what) {
    return what == toml_fault::outside_text
               ? "a character beyond ASCII outside a text in quotes or a comment "
                 "(names such as a mode's are written in quotes: [mode.\"nuit\"])"
               : "a character beyond ASCII just after a backslash, or first after the blanks and line ends a "
                 "line-ending backslash skips, in a text in \"\"\" quotes";
}

}  // namespace logs
