// What every fuzz target of the command line holds its output to, read back independently of the
// program's own reading: every message one line of its own, and the CSV of a readings file row for row
// as wide as its header.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_checks {

[[noreturn]] inline void broken(const char* rule, std::string_view text) {
    std::fprintf(stderr, "broken: %s\n---\n%.*s\n---\n", rule, static_cast<int>(text.size()), text.data());
    std::abort();
}

// Every line of the error stream is a message ("telvanix: ...") or the usage line after one; none holds a
// control character, so none can forge another line or reach the terminal as a control. Returns the
// number of messages.
inline int check_messages(std::string_view err) {
    int messages = 0;
    bool after_message = false;
    while (!err.empty()) {
        std::size_t end = err.find('\n');
        if (end == std::string_view::npos) broken("a message without its line end", err);
        std::string_view line = err.substr(0, end);
        for (char c : line)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                broken("a control character in a message", line);
        if (line.starts_with("telvanix: ")) {
            ++messages;
            after_message = true;
        } else if (line.starts_with("usage: ") && after_message) {
            after_message = false;
        } else {
            broken("a line that is no message", line);
        }
        err.remove_prefix(end + 1);
    }
    return messages;
}

// The width of the CSV record at the front of text as the readings file's rules split it: fields split by
// commas outside quotes, a quote opening a quoted part only at a field's start or right after a quoted
// part closed, the record ended by a CR or an LF outside quotes (or by the end of the text). Takes the
// record and its line end off the text.
inline int record_width(std::string_view& text) {
    enum class at { start, plain, quoted, closed } state = at::start;
    int fields = 1;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (state != at::quoted && (c == '\n' || c == '\r')) break;
        if (state != at::quoted && c == ',') {
            ++fields;
            state = at::start;
            continue;
        }
        switch (state) {
        case at::start: state = c == '"' ? at::quoted : at::plain; break;
        case at::plain: break;
        case at::quoted: state = c == '"' ? at::closed : at::quoted; break;
        case at::closed: state = c == '"' ? at::quoted : at::plain; break;
        }
    }
    text.remove_prefix(i < text.size() ? i + 1 : i);
    return fields;
}

// The width of every record of the command's CSV output, each ended by an LF.
inline std::vector<int> csv_widths(std::string_view text) {
    if (!text.empty() && text.back() != '\n') broken("output that does not end with a line end", text);
    std::vector<int> widths;
    while (!text.empty()) widths.push_back(record_width(text));
    return widths;
}

// A stream in memory for the command's output; its text once closed.
class memory_stream {
public:
    memory_stream() : file_(open_memstream(&data_, &size_)) {
        if (!file_) std::abort();
    }
    ~memory_stream() {
        if (file_) std::fclose(file_);
        std::free(data_);
    }
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;
    std::FILE* file() { return file_; }
    std::string text() {
        std::fclose(file_);
        file_ = nullptr;
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

}  // namespace fuzz_checks
