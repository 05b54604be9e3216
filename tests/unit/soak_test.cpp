// The random-key soak: the whole program, from the main menu, driven with a long seeded stream of keys
// and checked after every one of them (see soak_driver.h for the rules).
//
// The normal run gives 100,000 keys. TELVANIX_SOAK_KEYS sets another number and TELVANIX_SOAK_SEED
// another seed; a failure names both the seed and the index of the key after which a rule broke.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "soak_driver.h"
#include "temp_dir.h"
#include "toolkit/terminal.h"
#include "worksheet_reset.h"
#include "worksheets/worksheet_state.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define SOAK_UNDER_SANITIZER 1
#endif

namespace {

namespace fs = std::filesystem;

constexpr long default_keys = 100000;
constexpr unsigned long long default_seed = 20261231;

long env_number(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// ==== the keys ===========================================================================================
constexpr int enter = 13, esc = 27, backspace = 8, line_feed = 10;
constexpr int scan_home = 71, scan_up = 72, scan_pgup = 73, scan_end = 79, scan_down = 80, scan_pgdn = 81,
              scan_alt_k = 37;

// Keys each screen knows; a key listed twice comes twice as often.
const std::map<screen_kind, std::vector<int>> known_keys = {
    {screen_kind::menu, {'1', '1', '1', '2', '2', '2', '3',   '3', '3', '?', '/',
                         'I', 'i', 'R', 'r', 'V', 'v', enter, esc, 'Q', 'q'}},
    {screen_kind::worksheet,
     {'S', 's', 'N', 'n', 'A', 'a', 'A', 'O', 'o', 'O', 'D', 'd',   'R', 'r', 'R', 'F',
      'f', 'F', 'V', 'v', 'V', 'C', 'c', 'C', 'T', 't', '?', enter, esc, 'Q', 'q'}},
    {screen_kind::rf_prompt, {'C', 'c', 'C', 'R', 'r', 'R', enter, esc, 'Q', 'q'}},
    {screen_kind::antenna_prompt, {'D', 'd', 'D', 'N', 'n', 'N', line_feed, enter, esc, 'x'}},
    {screen_kind::question, {'Y', 'y', 'Y', 'N', 'n', 'N', enter, esc, ' '}},
    {screen_kind::viewer,
     {con::extended(scan_home), con::extended(scan_up), con::extended(scan_up), con::extended(scan_pgup),
      con::extended(scan_end), con::extended(scan_down), con::extended(scan_down), con::extended(scan_pgdn),
      con::extended(scan_pgdn), con::extended(scan_alt_k), con::extended(scan_alt_k), con::extended(59), esc,
      esc, 'x', enter}},
    {screen_kind::continue_search, {enter, enter, 'x', esc, con::extended(scan_down)}},
};

const char* const numbers[] = {"0.01", "50", "50.001", "0.009", "0.99", "0.991", "1",   "25000", "10", "100",
                               "1000", "0",  "5",      "5.01",  "10.",  ".5",    "1e3", "-1",    "12x"};
const char* const key_words[] = {"plate", "power", "###", "45", "231", "300", "0", "PoWeR", "zzz", "73.51"};
constexpr const char* name_chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._- ";
constexpr const char* text_chars =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

// Chooses each key from what the screen shows: mostly keys that screen knows, whole numbers, texts and
// names typed at an entry, and now and then any of the 256 codes or any extended pair.
class key_chooser {
public:
    explicit key_chooser(unsigned long long seed) : rng_(seed) {}

    int next(screen_kind kind) {
        if (!plan_.empty() && kind == plan_kind_) {
            int key = plan_.front();
            plan_.pop_front();
            return key;
        }
        plan_.clear();
        int roll = below(100);
        if (roll < 6) return below(256);
        if (roll < 9) return con::extended(below(256));
        auto known = known_keys.find(kind);
        if (known != known_keys.end()) return pick(known->second);
        switch (kind) {
        case screen_kind::number_entry: plan(kind, number_typing()); break;
        case screen_kind::text_entry: plan(kind, text_typing(text_chars, 25)); break;
        case screen_kind::save_name: plan(kind, name_typing()); break;
        case screen_kind::key_word: plan(kind, word_typing()); break;
        default: return below(256);
        }
        return next(kind);
    }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    int pick(const std::vector<int>& keys) { return keys[below(static_cast<int>(keys.size()))]; }

    void plan(screen_kind kind, const std::string& typing) {
        plan_kind_ = kind;
        plan_.assign(typing.begin(), typing.end());
    }

    // A line typed and ended: mostly Enter, sometimes Esc, now and then a backspace on the way.
    std::string ended(std::string typed) {
        if (below(8) == 0 && !typed.empty()) typed.insert(below(static_cast<int>(typed.size())), 1, '\b');
        typed += below(10) == 0 ? static_cast<char>(esc) : static_cast<char>(enter);
        return typed;
    }

    std::string number_typing() {
        if (below(10) == 0) return ended("");
        if (below(3) == 0) return ended(numbers[below(std::size(numbers))]);
        // Any value from a thousandth to a hundred thousand, with up to three decimals.
        double value = std::pow(10.0, std::uniform_real_distribution<double>(-3, 5)(rng_));
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", below(4), value);
        return ended(text);
    }

    std::string text_typing(const char* chars, int longest) {
        std::string s;
        std::string alphabet(chars);
        for (int n = below(longest + 1); n > 0; --n) s += alphabet[below(static_cast<int>(alphabet.size()))];
        return ended(s);
    }

    // Saves go to a few names again and again, and to names of every length with blanks inside.
    std::string name_typing() {
        if (below(4) != 0) return ended("ws" + std::to_string(below(10)) + ".txt");
        return text_typing(name_chars, 26);
    }

    std::string word_typing() {
        if (below(5) == 0) return text_typing(text_chars, 22);
        return ended(key_words[below(std::size(key_words))]);
    }

    std::mt19937_64 rng_;
    std::deque<int> plan_;
    screen_kind plan_kind_ = screen_kind::other;
};

// ==== last words on a crash ==============================================================================
unsigned long long running_seed = 0;
volatile long keys_given = 0;

void say_where() {
    char text[120];
    int n = std::snprintf(text, sizeof text, "\nsoak: seed %llu, crashed after key index %ld\n", running_seed,
                          static_cast<long>(keys_given));
    if (write(2, text, n) < 0) return;
}

void on_fatal_signal(int sig) {
    say_where();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct last_words {
    last_words() {
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, on_fatal_signal);
#ifdef SOAK_UNDER_SANITIZER
        __sanitizer_set_death_callback(say_where);
#endif
    }
    ~last_words() {
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(sig, SIG_DFL);
#ifdef SOAK_UNDER_SANITIZER
        __sanitizer_set_death_callback(nullptr);
#endif
    }
};

// ==== the working directory ==============================================================================
// The program saves relative to its working directory: the soak works in a fresh one, in memory
// where there is a tmpfs, since every save is synced.
std::string scratch_base() {
    return fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
}

TEST(soak, random_keys_keep_every_rule) {
    const long wanted = env_number("TELVANIX_SOAK_KEYS", default_keys);
    const unsigned long long seed = env_number("TELVANIX_SOAK_SEED", default_seed);
    working_dir dir(scratch_base());
    reset_worksheet_state();
    running_seed = seed;
    keys_given = 0;
    last_words guard;

    key_chooser chooser(seed);
    std::map<screen_kind, long> seen;
    drive_result result = drive([&](screen_kind kind, int& key) {
        if (keys_given == wanted) return false;
        ++seen[kind];
        key = chooser.next(kind);
        keys_given = keys_given + 1;
        return true;
    });

    ASSERT_EQ(result.broken, "") << "seed " << seed << ", after key index " << result.keys - 1
                                 << " (TELVANIX_SOAK_SEED=" << seed << " TELVANIX_SOAK_KEYS=" << result.keys
                                 << " replays it)";
    EXPECT_EQ(result.keys, wanted);

    // The stream reached every screen, and every save it made is whole.
    std::string visits;
    for (int k = 0; k <= static_cast<int>(screen_kind::other); ++k) {
        auto kind = static_cast<screen_kind>(k);
        visits += std::string(" ") + name_of(kind) + "=" + std::to_string(seen[kind]);
        if (kind != screen_kind::other) {
            EXPECT_GT(seen[kind], 0) << name_of(kind) << " never showed";
        }
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir.path)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_EQ(entry.file_size(), 1968u) << entry.path();
    }
    EXPECT_GT(files, 0) << "no save was made";
    std::printf("soak: seed %llu, %ld keys, %ld restarts, %d files saved;%s\n", seed, result.keys,
                result.restarts, files, visits.c_str());
}

}  // namespace
