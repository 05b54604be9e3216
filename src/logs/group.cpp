/*
 * Turns a group file's TOML text into a list of stations, each with a profile path and the log
 * files its patterns name. The text is first screened for faults, then parsed, and the tables are
 * walked in file order. Paths are joined to the group file's directory before wildcards are
 * expanded, so patterns are matched there. The first fault ends the read with one message that
 * gives the file and line.
 */
#include "logs/group.h"

#include <glob.h>

#include <cstdio>

// Without exceptions toml::parse hands back a result that holds either a table or an error, so it
// must be tested before the table is used.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include "logs/profile.h"
#include "logs/toml_guard.h"

namespace logs {

namespace {

constexpr std::size_t most_stations = 256;

std::string where(const char* path, const toml::node& n, const std::string& key) {
    return std::string(path) + ":" + std::to_string(n.source().begin.line > 0 ? n.source().begin.line : 1) +
           ": " + key + ": ";
}

std::string beside(const std::string& directory, const std::string& path) {
    return path.starts_with('/') || directory.empty() ? path : directory + "/" + path;
}

// The files a pattern names, sorted; the pattern alone when it has no wildcard.
bool expand(const std::string& pattern, std::vector<std::string>& files) {
    if (pattern.find_first_of("*?[") == std::string::npos) {
        files.push_back(pattern);
        return true;
    }
    // GLOB_ERR makes an unreadable directory fail the whole pattern, so a partial list is never
    // taken for the full one. The names are copied out before globfree releases them.
    glob_t found{};
    int status = ::glob(pattern.c_str(), GLOB_ERR, nullptr, &found);
    bool any = status == 0 && found.gl_pathc > 0;
    for (std::size_t i = 0; any && i < found.gl_pathc; ++i) files.push_back(found.gl_pathv[i]);
    ::globfree(&found);
    return any;
}

}  // namespace

// On false, `stations` may still hold the tables read before the fault, so its contents count only
// on true.
bool read_group(const char* path, std::vector<group_station>& stations, std::string& error) {
    stations.clear();
    std::string text;
    if (!read_settings_text(path, "a group file", text, error)) return false;
    // The TOML reader is kept from its faulty paths here as for a profile.
    if (const toml_fault fault = first_toml_fault(text); fault.line) {
        error = std::string(path) + ":" + std::to_string(fault.line) + ": " + toml_fault_reason(fault.what);
        return false;
    }
    toml::parse_result parsed = toml::parse(text, std::string_view(path));
    if (!parsed) {
        const toml::parse_error& e = parsed.error();
        error = std::string(path) + ":" +
                std::to_string(e.source().begin.line > 0 ? e.source().begin.line : 1) + ": " +
                std::string(e.description());
        return false;
    }
    std::string text_path(path);
    // For "groups/west.toml" this is "groups", and a profile "wxyz.toml" becomes
    // "groups/wxyz.toml".
    std::string directory =
        text_path.find('/') == std::string::npos ? "" : text_path.substr(0, text_path.rfind('/'));
    const toml::table& top = parsed.table();
    // Done before the lookup of "station", so that a misspelt key is told at its own line and not
    // as a missing station.
    for (auto&& [k, v] : top)
        if (k.str() != "station") {
            error = where(path, v, std::string(k.str())) + "unknown key";
            return false;
        }
    const toml::array* list = top["station"].as_array();
    if (!list || list->empty()) {
        error = std::string(path) + ":1: station: missing: [[station]] tables, each with profile and logs";
        return false;
    }
    if (list->size() > most_stations) {
        error = where(path, *list, "station") + "more than 256 stations";
        return false;
    }
    for (const toml::node& n : *list) {
        const toml::table* t = n.as_table();
        if (!t) {
            error = where(path, n, "station") + "a table with profile and logs";
            return false;
        }
        group_station s;
        for (auto&& [k, v] : *t) {
            std::string key = "station." + std::string(k.str());
            // The type is tested along with the name: a known key of the wrong type falls through
            // to the branch that says what it takes.
            if (k.str() == "profile" && v.is_string()) {
                s.profile = beside(directory, *v.value<std::string>());
            } else if (k.str() == "logs" && v.is_array()) {
                for (const toml::node& log : *v.as_array()) {
                    if (!log.is_string()) {
                        error = where(path, log, key) + "each log a path or a pattern in double quotes";
                        return false;
                    }
                    std::string pattern = beside(directory, *log.value<std::string>());
                    // Files are appended, so patterns keep their listed order, and a file matched
                    // by two of them appears twice.
                    if (!expand(pattern, s.logs)) {
                        error = where(path, log, key) + "no file matches " + pattern;
                        return false;
                    }
                }
            } else if (k.str() == "profile" || k.str() == "logs") {
                error = where(path, v, key) +
                        (k.str() == "profile" ? "a path in double quotes" : "a list of paths");
                return false;
            } else {
                error = where(path, v, key) + "unknown key";
                return false;
            }
        }
        // An empty logs list is refused here just like an absent one.
        if (s.profile.empty() || s.logs.empty()) {
            error = where(path, n, s.profile.empty() ? "station.profile" : "station.logs") + "missing";
            return false;
        }
        stations.push_back(std::move(s));
    }
    return true;
}

}  // namespace logs
