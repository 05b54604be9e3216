// A group file: the stations one engineer reviews together, each with its profile and its logs.
//
//     [[station]]
//     profile = "wxyz.toml"
//     logs = ["wxyz/2025-03-*.csv"]
//
// Paths are taken from the group file's own directory unless they are absolute. A log may be a pattern
// with * ? and [...] (as a shell matches them, nothing else expanded); its files come sorted by name,
// and a pattern that matches nothing is refused.
#pragma once

#include <string>
#include <vector>

namespace logs {

struct group_station {
    std::string profile;
    std::vector<std::string> logs;
};

// False with `error` as "PATH:LINE: KEY: what is wrong" when the file cannot be read or used.
bool read_group(const char* path, std::vector<group_station>& stations, std::string& error);

}  // namespace logs
