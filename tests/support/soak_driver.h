// Driving the whole program with a stream of keys chosen one at a time, and checking after every key
// that the screen and the worksheet values still keep their rules. The random-key soak test and the
// fuzz target both drive the program through it.
#pragma once

#include <functional>
#include <string>

// What the screen is asking for while the program waits for a key, read from the screen itself.
enum class screen_kind {
    menu,             // the menu prompt
    worksheet,        // a worksheet's prompt
    rf_prompt,        // worksheet 2's current/resistance sub-prompt
    antenna_prompt,   // DA or NDA
    number_entry,     // a number on the command line
    text_entry,       // a text on the command line
    question,         // a yes/no question
    save_name,        // the file name of a save
    viewer,           // the information viewer's page
    key_word,         // the viewer's search word
    continue_search,  // the viewer's "Enter or Esc" after a find
    other,            // none of these
};
const char* name_of(screen_kind kind);

screen_kind current_screen();

// The first rule that the screen or the worksheet values break, or "" when all hold: the program
// waits only at a prompt it shows on row 25; row 1 holds the identification line (or, in the viewer, the
// title band), so nothing has scrolled; every number is 0 or within its limits; every text is empty or
// exactly its width (once its entry is over: a text is typed straight into its variable); ant and da hold one
// of their few values; the cursor is on the screen.
std::string broken_rule();

// Gives the next key for the screen the program shows, or false when the stream is over.
// A key is a code 0..255 or con::extended(scan).
using next_key_fn = std::function<bool(screen_kind, int& key)>;

struct drive_result {
    long keys = 0;       // keys handed to the program
    long restarts = 0;   // how often the quit question's Y ended the menu, which was then started again
    std::string broken;  // the first broken rule, with the screen, or "" when every check passed
};

// Runs main_menu, again each time it ends, until next_key gives no more keys or a rule is broken.
// Checks broken_rule() before each key. File names typed at the save prompt never hold a slash, so
// every save stays in the working directory. The worksheet values are left as the keys made them.
drive_result drive(const next_key_fn& next_key);
