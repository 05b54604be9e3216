// The scratch directory a fuzz target's files land in: a directory of its own, in memory where there is
// a tmpfs, removed at exit. It is the working directory only while an input runs: libFuzzer reads and
// writes its own files relative to the other.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz_scratch {

namespace detail {
inline std::filesystem::path dir, home;
inline void remove() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
}  // namespace detail

// Makes the directory, named from `name` ("telvanix-NAME-XXXXXX"), once at start.
inline void make(const char* name) {
    namespace fs = std::filesystem;
    std::string tmpl =
        (fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
        "/telvanix-" + name + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    detail::dir = tmpl;
    detail::home = std::filesystem::current_path();
    std::atexit(detail::remove);
}

// The working directory while one input runs: entered empty, emptied and left at the end.
class inside {
public:
    inside() { std::filesystem::current_path(detail::dir); }
    ~inside() {
        for (const auto& entry : std::filesystem::directory_iterator(detail::dir))
            std::filesystem::remove_all(entry.path());
        std::filesystem::current_path(detail::home);
    }
    inside(const inside&) = delete;
    inside& operator=(const inside&) = delete;
};

}  // namespace fuzz_scratch
