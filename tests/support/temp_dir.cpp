/*
 * Makes a uniquely named directory and removes it with its contents on destruction; the derived
 * type also moves the process into it and back.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

temp_dir::temp_dir(const std::string& base) {
    std::string tmpl = base + "/tvXXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a directory in " + base);
    path = tmpl;
}

temp_dir::~temp_dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::set<std::string> temp_dir::names() const {
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(path)) all.insert(entry.path().filename());
    return all;
}

working_dir::working_dir(const std::string& base) : temp_dir(base), before_(fs::current_path()) {
    fs::current_path(path);
}

// Runs before the base destructor, so the process has left the directory when that one removes it.
working_dir::~working_dir() {
    std::error_code ignored;
    fs::current_path(before_, ignored);
}
