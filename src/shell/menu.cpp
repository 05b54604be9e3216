/*
 * Paints the menu, then reads one key per round and passes control to a worksheet, the information
 * text, the version line or a question. A key is first turned into an action through a table, and
 * the loop switches on that action alone, so several keys can share one case. One flag carries
 * over between rounds: it tells whether the screen must be painted again before the next prompt.
 */
#include "shell/menu.h"

#include "toolkit/console.h"
#include "toolkit/identity.h"
#include "toolkit/prompt.h"
#include "toolkit/screen_store.h"
#include "viewer/viewer.h"
#include "worksheets/worksheets.h"

namespace {

// ==== the menu screen ====================================================================================
constexpr int menu_text_width = 78;

struct menu_row {
    int from_col;      // where the text's first non-blank character stands; 0 for a bare new-line
    const char* text;  // filled out with blanks to 78 characters
};

constexpr const char* plus_row = "++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++++";

// Rows 3 to 19; row 1 is the identification line.
constexpr menu_row menu_rows[] = {
    {0, ""},
    {3, plus_row},
    {3, "+ Except when it is NOT POSSIBLE or appropriate to use the DIRECT METHOD +"},
    {3, "+ of power determination due to technical reasons, the INDIRECT METHOD   +"},
    {3, "+ of determining operating power may be used on a temporary basis.  A    +"},
    {3, "+ notation must be made in the station log indicating start/end date and +"},
    {3, "+ time of using the indirect method of power determination.              +"},
    {3, plus_row},
    {0, ""},
    {0, ""},
    {1, "DETERMINE POWER BY:  <1> DIRECT METHOD using an RF POWER METER to measure it"},
    {26, "and CALCULATE the efficiency factor F."},
    {0, ""},
    {22, "<2> DIRECT METHOD using RF CURERENT & RESISTANCE to"},
    {26, "measure it and CALCULATE the efficiency factor F."},
    {0, ""},
    {22, "<3> INDIRECT METHOD using the F (Efficiency Factor) to"},
    {26, "CALCULATE operating power."},
};

// The two backspaces bring the cursor from behind the closing > back to the blank between the
// brackets, where the typed key is echoed.
constexpr const char* menu_prompt =
    "SELECT OPERATING POWER METHOD <1>, <2>, or <3>  <?/I>nformation, or <Q>uit  < >\b\b";
constexpr const char* quit_question = "DO YOU REALLY WANT TO QUIT <Y>es or <N>o? < >\b\b";
constexpr unsigned version_pause_ms = 400;

void paint_menu() {
    con::printf("%s\n", identification_line);
    for (const menu_row& row : menu_rows) {
        if (row.from_col == 0) {
            con::printf("\n");
            continue;
        }
        // Columns count from 1, so column 26 gives 25 blanks and a text field of 53, together 78.
        // A longer text would not be cut but would widen the row. A bare row must not get here:
        // its lead would be -1.
        int lead = row.from_col - 1;
        con::printf("%*s%-*s\n", lead, "", menu_text_width - lead, row.text);
    }
}

// ==== the key table ======================================================================================
enum class menu_action { direct, rc_direct, indirect, info, restart, version, quit, other };

struct menu_key {
    int code;
    menu_action action;
};

// Codes are compared exactly, so a letter needs an entry for each case. 13 is Enter and 27 is Esc,
// which ask to quit just as Q does.
constexpr menu_key menu_keys[] = {
    {'1', menu_action::direct},  {'2', menu_action::rc_direct}, {'3', menu_action::indirect},
    {'?', menu_action::info},    {'/', menu_action::info},      {'I', menu_action::info},
    {'i', menu_action::info},    {'R', menu_action::restart},   {'r', menu_action::restart},
    {'V', menu_action::version}, {'v', menu_action::version},   {13, menu_action::quit},
    {27, menu_action::quit},     {'Q', menu_action::quit},      {'q', menu_action::quit},
};

// The key is a signed character, so the codes 128 to 255 match no entry.
menu_action action_of(signed char key) {
    for (const menu_key& entry : menu_keys)
        if (entry.code == key) return entry.action;
    return menu_action::other;
}

// Leaves the menu standing: the line stays for the pause, then the next round clears it and
// prompts again.
void show_version() {
    clr_cmd_line();
    beep();
    rev_printf(version_line);
    con::delay(version_pause_ms);  // keys pressed meanwhile are dropped at the next prompt
}

}  // namespace

int main_menu() {
    con::textattr(con::normal_attr);
    bool repaint = true;
    for (;;) {
        if (repaint) {
            beep();
            con::clrscr();
            paint_menu();
            repaint = false;
        }
        clr_cmd_line();
        // Drops keys typed before the prompt stands, so that one left over from a worksheet or a
        // pause cannot choose a method.
        clr_kybrd();
        rev_printf(menu_prompt);
        // A code of 200 becomes -56 here, ending as a beep.
        signed char key = static_cast<signed char>(con::getche());
        switch (action_of(key)) {
        case menu_action::direct:
            pwr_direct();
            repaint = true;
            break;
        case menu_action::rc_direct:
            pwr_rc_direct();
            repaint = true;
            break;
        case menu_action::indirect:
            pwr_indirect();
            repaint = true;
            break;
        case menu_action::info:
            // The saved screen is put back afterwards, so the repaint flag stays false.
            push_scrn();
            info_txt();
            pop_scrn();
            break;
        // A no leaves the menu as it is, and only the prompt is written anew.
        case menu_action::restart: repaint = ask_yes(restart_question); break;
        case menu_action::version: show_version(); break;
        case menu_action::quit:
            if (ask_yes(quit_question)) {
                con::textattr(con::normal_attr);
                con::clrscr();
                // The loop's one way out; a declined question goes round again.
                return 0;
            }
            break;
        case menu_action::other: beep(); break;
        }
    }
}
