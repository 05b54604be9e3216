// A fresh directory for one test, removed with all it holds when the test is over. The path is short
// (the save prompt takes 24 characters). A working_dir also is the working directory while it lives,
// so that names typed at the save prompt are short and relative, as a user types them.
#pragma once

#include <filesystem>
#include <set>
#include <string>

struct temp_dir {
    std::string path;
    // base: where it is made, /tmp unless given (the soak, which syncs every save, wants memory).
    explicit temp_dir(const std::string& base = "/tmp");
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    // The names in it, in order.
    std::set<std::string> names() const;
};

struct working_dir : temp_dir {
    explicit working_dir(const std::string& base = "/tmp");
    ~working_dir();

private:
    std::filesystem::path before_;
};
