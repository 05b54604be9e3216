#include "worksheets/worksheets.h"

#include <initializer_list>
#include <span>
#include <stdexcept>

#include "toolkit/console.h"
#include "toolkit/prompt.h"
#include "toolkit/screen_store.h"
#include "viewer/viewer.h"
#include "worksheets/calculations.h"
#include "worksheets/editors.h"
#include "worksheets/rf_entry.h"

namespace {

// ==== the forms ==========================================================================================
// Every form row is 80 characters and carries the cursor on to the next row.
constexpr const char* row_6 =
    "<S>TATION:              <N>OMINAL POWER:          kW  [ ] DA  [ ] NDA <A>NTENNA ";
constexpr const char* border_row =
    "+------------------------------------------------------------------------------+";
constexpr const char* row_12 =
    "| INPUT <C>URRENT :          Amperes                                           |";
constexpr const char* row_14 =
    "| DC INPUT POWER  =          kW                                                |";
constexpr const char* voltage_row =
    "| INPUT <V>OLTAGE :          Volts                                             |";
constexpr const char* direct_f_row =
    "| DIRECT F factor =                 FOR <T>RANSMITTER:                         |";

// The reverse-video cells: labels repeat the form's characters, value cells are runs of blanks.
struct rev_cell {
    int col, row;
    const char* text;
};

constexpr const char* blank_1 = " ";
constexpr const char* blank_7 = "       ";
constexpr const char* blank_8 = "        ";
constexpr const char* blank_12 = "            ";
constexpr const char* blank_21 = "                     ";

constexpr rev_cell common_cells[] = {
    {1, 6, "<S>"},     {12, 6, blank_12}, {25, 6, "<N>"},  {42, 6, blank_8},
    {56, 6, blank_1},  {64, 6, blank_1},  {71, 6, "<A>"},  {21, 8, blank_8},
    {9, 10, "<V>"},    {21, 10, blank_8}, {9, 12, "<C>"},  {21, 12, blank_8},
    {21, 14, blank_8}, {21, 16, blank_8}, {41, 16, "<T>"}, {56, 16, blank_21},
};

constexpr rev_cell meter_cells[] = {{3, 8, "<O>"}, {46, 8, "<D>"}, {56, 8, blank_21}};
constexpr rev_cell rf_cells[] = {
    {36, 8, "<R>"}, {49, 8, blank_7}, {71, 8, blank_7}, {48, 10, "<D>"}, {56, 10, blank_21},
};
constexpr rev_cell indirect_cells[] = {{48, 8, "<D>"}, {56, 8, blank_21}, {8, 16, "<F>"}};

struct worksheet {
    int number;  // which editors its letters call
    const char* title;
    const char* row_8;
    const char* row_10;
    const char* row_16;
    std::span<const rev_cell> own_cells;
    const char* prompt;
    void (*calculation)(worksheet_values&);
    int extra_key;  // a command of this worksheet alone (upper case), or 0
    void (*extra_command)();
    void (*show_extra_values)(
        const worksheet_values&);  // the stored values of that command's cells, or nullptr
};

const worksheet meter_sheet = {
    1,
    " +++ DETERMINE OPERATING POWER by the DIRECT METHOD using an RF POWER METER +++ ",
    "| <O>PERATNG POWER:          kW     BY POWER <D>EVICE:                         |",
    voltage_row,
    direct_f_row,
    meter_cells,
    "PRESS:  <S> <N> <A> <O> <D> <V> <C> <T> <?> or <ENTER> for the MAIN MENU    < >\b\b",
    calc_direct,
    0,
    nullptr,
    nullptr,
};

const worksheet rf_sheet = {
    2,
    " +++ DETERMINE OPERATING POWER by DIRECT METHOD using CURRENT & RESISTANCE +++  ",
    "| OPERATING POWER =          kW BY <R>F CURRENT:          RESISTANCE:          |",
    "| INPUT <V>OLTAGE :          Volts             <D>ATA:                         |",
    direct_f_row,
    rf_cells,
    "PRESS:  <S> <N> <A> <R> <V> <D> <C> <T> <?> or <ENTER> for the MAIN MENU    < >\b\b",
    calc_direct,
    'R',
    rc_data,
    show_rf_values,
};

const worksheet indirect_sheet = {
    3,
    " ++++++ DETERMINE OPERATING POWER by INDIRECT METHOD using an F FACTOR +++++++  ",
    "| OPERATING POWER =          kW  BY F FACTOR   <D>ATA:                         |",
    voltage_row,
    "|      <F> factor :                 FOR <T>RANSMITTER:                         |",
    indirect_cells,
    "PRESS:  <S> <N> <A> <D> <V> <C> <F> <T> <?> or <ENTER> to return to MENU    < >\b\b",
    calc_indirect,
    0,
    nullptr,
    nullptr,
};

void draw_cells(std::span<const rev_cell> cells) {
    for (const rev_cell& c : cells) {
        con::gotoxy(c.col, c.row);
        rev_printf(c.text);
    }
}

// The form, then every stored value in its cell: whatever the calculation uses shows on the screen, and
// so in a saved record. A value never entered leaves its cell blank.
void draw(const worksheet& w, worksheet_values& v) {
    clr_top();
    con::gotoxy(1, 4);
    con::printf("%s\n", w.title);  // the title fills row 4; the new-line leaves row 5 blank
    for (const char* row : {row_6, border_row, w.row_8, border_row, w.row_10, border_row, row_12, border_row,
                            row_14, border_row, w.row_16, border_row})
        con::printf("%s", row);
    draw_cells(common_cells);
    draw_cells(w.own_cells);
    show_fields(w.number, v);
    if (w.show_extra_values) w.show_extra_values(v);
}

// ==== the command loop ===================================================================================
constexpr const char* save_question = "DO YOU WANT TO SAVE THE SCREEN? <Y>es or <N>o? < >\b\b";

constexpr int leave_keys[] = {13, 27, 'Q', 'q'};  // Enter, Esc, Q

bool is_leave_key(int key) {
    for (int k : leave_keys)
        if (k == key) return true;
    return false;
}

// The save question, then the restart question; true when the user wants the menu again. A failed
// save holds its message readable itself and leaves the screen as it found it.
bool leave() {
    if (ask_yes(save_question)) save_scrn_to_disk();
    return ask_yes(restart_question);
}

void show_info() {
    push_scrn();
    info_txt();
    pop_scrn();
}

// The key is a signed character, so the codes 128 to 255 match no command.
bool act(const worksheet& w, signed char key) {
    if (key == '?') {
        show_info();
    } else if (is_leave_key(key)) {
        return leave();
    } else if (command editor = editor_for(w.number, key)) {
        editor();
    } else if (w.extra_key && (key == w.extra_key || key == w.extra_key - 'A' + 'a')) {
        w.extra_command();
    } else {
        beep();
    }
    return false;
}

void run(const worksheet& w) {
    draw(w, values);
    for (;;) {
        clr_cmd_line();
        clr_kybrd();
        w.calculation(values);  // on every pass, so the results always match the stored values
        clr_cmd_line();
        beep();
        rev_printf(w.prompt);
        if (act(w, static_cast<signed char>(con::getche()))) return;
    }
}

}  // namespace

void draw_worksheet(int sheet, worksheet_values& v) {
    const worksheet* sheets[] = {&meter_sheet, &rf_sheet, &indirect_sheet};
    if (sheet < 1 || sheet > 3) throw std::out_of_range("there are three worksheets");
    const worksheet& w = *sheets[sheet - 1];
    draw(w, v);
    w.calculation(v);
}

void pwr_direct() { run(meter_sheet); }
void pwr_rc_direct() { run(rf_sheet); }
void pwr_indirect() { run(indirect_sheet); }
