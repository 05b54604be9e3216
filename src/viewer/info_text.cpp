// The information text: section 73.51 of the FCC rules in the program's own words, then the notes on
// using the program. Each row is written out to its full 80 characters; the checks at the end of this
// file stop the build when one is not, since every zero byte of a short row would count as the end of
// an extra, empty line in the viewer's line index. The comments give the viewer's line numbers.
#include "viewer/info_text.h"

// An empty row of the text, spelled as 80 blanks. It is a macro because a row of a char array can
// be initialised by a string literal but not by a pointer or by another array. Writing "" instead
// would fill the row with 81 zero bytes, and first_malformed_row would return that row. The comma
// stays outside the macro: without one after a use, the blanks join the next literal into a single
// string of 160 characters, which does not fit a row. The name is undefined again right after the
// table.
#define BLANK_ROW "                                                                                "

// Each row takes 81 bytes, 80 characters and the literal's zero, so the 232 rows fill 18,792
// bytes, and the one zero per row keeps row r equal to viewer line r. An escaped quote is two
// characters in the source but one in the row, so rows with \" look wider here. Adding or removing
// a row means changing text_rows and the line numbers in the comments after it. Figures in the
// text depend on each other: 50 kW x 1.053 = 52.65 kW, and 105 percent of that is 55.28, given as
// 55.3. Row 142 repeats identification_line by hand, filled up with blanks.
constexpr char text[text_rows][text_row_bytes] = {
    // 0: heading
    "AM OPERATING POWER                                                  (c) KESTREL ",
    BLANK_ROW,
    // 2: introduction
    "  The FCC requires every AM broadcast station to determine its operating power  ",
    "  by a direct method.  The station license states the antenna resistance (for   ",
    "  a directional antenna, the common point resistance) and the antenna current   ",
    "  at which the station operates.  Section 73.51 of the FCC rules sets out the   ",
    "  two direct methods of determining operating power and, for the times when a   ",
    "  direct method is not possible, the indirect method.                           ",
    BLANK_ROW,
    "  The program telvanix computerizes this requirement.  It serves as well for    ",
    "  periodic checks of the antenna system and the transmitter: a change in the    ",
    "  efficiency factor F, the antenna input power over the DC input power of the   ",
    "  final stage (so that the network and line losses count in it), indicates      ",
    "  need for maintenance.  But first, here's what the FCC rules say on it:        ",
    BLANK_ROW,
    // 15: the rule
    "  ----------------------------------------------------------------------------  ",
    "  Section 73.51  DETERMINING OPERATING POWER.  (47 CFR Ch. 1 (10-1-90 Edition)) ",
    BLANK_ROW,
    // 18: (a) the direct method
    "  (a) Except in the cases of paragraph (d), the operating power is determined   ",
    "  by the direct method, in one of two ways:                                     ",
    "      (1) With a suitable instrument that reads the antenna input power         ",
    "      directly, from the RF voltage, the RF current and the phase angle         ",
    "      between them.                                                             ",
    "      (2) As the licensed antenna resistance at the operating frequency (for    ",
    "      a directional antenna, the licensed common point resistance), times       ",
    "      the square of the unmodulated antenna current at that frequency, read     ",
    "      at the point where the resistance was determined.                         ",
    BLANK_ROW,
    // 28: (b) the authorized antenna input power
    "  (b) The authorized antenna input power of a station is equal to its nominal   ",
    "  power, except in the following cases:                                         ",
    "      (1) A directional antenna with a nominal power of 5 kW or less: the       ",
    "      authorized antenna input power is 8 percent above the nominal power.      ",
    "      (2) A directional antenna with a nominal power of more than 5 kW: the     ",
    "      authorized antenna input power is 5.3 percent above the nominal power.    ",
    "      (3) Where the radiated field of the station must be kept below the        ",
    "      field that its nominal power would produce, the excess power may be       ",
    "      dissipated in the antenna feed circuit, or the transmitter may be         ",
    "      operated below its rated carrier power, or both may be done, provided     ",
    "      that the conditions of paragraph (c) are met:                             ",
    "          (i) Where a dissipative network is used, the authorized antenna       ",
    "          current, antenna resistance and antenna input power are the values    ",
    "          at the input terminals of the dissipative network.                    ",
    "          (ii) Where the authorized antenna input power is less than the        ",
    "          nominal power, the transmitter may be operated at the reduced power   ",
    "          level that is needed to deliver the authorized antenna input power.   ",
    "  Note (this program's, not the rule's text): by (1) and (2), a DA station is   ",
    "  authorized 5.4 kW at 5 kW nominal power, 10.53 kW at 10 kW and 52.65 kW at    ",
    "  50 kW.  The worksheets state this power when the antenna is a DA.             ",
    BLANK_ROW,
    // 49: (c) applications for reduced power
    "  (c) A station that wishes to operate with an antenna input power below its    ",
    "  nominal power, or to use a dissipative network in its antenna feed circuit    ",
    "  (paragraph (b)(3)), applies on FCC Form 302, with the technical data of the   ",
    "  proposed operation and, where they apply, the following:                      ",
    "      (1) Full details of the dissipative network that is to be used.           ",
    "      (2) A showing that the transmitter is type accepted, or notified, for     ",
    "      operation at the reduced output power that is proposed.  Where it is      ",
    "      not, the application shows instead:                                       ",
    "          (i) The means by which the output power of the transmitter will       ",
    "          be reduced.                                                           ",
    "          (ii) Where the output power will be less than 90 percent of the       ",
    "          rated power of the transmitter: measurements showing that the         ",
    "          emissions of the transmitter at the reduced output power stay         ",
    "          within the limits of the rules under all program conditions.          ",
    "          (iii) That the output power of the transmitter can be adjusted        ",
    "          within plus or minus 10 percent, to make up for changes in the line   ",
    "          voltage and for other variations that affect the output.              ",
    "      Where these conditions are met, paragraph (b)(3) applies: with a          ",
    "      dissipative network, the authorized antenna current, resistance and       ",
    "      antenna input power are those at the network's input terminals; where     ",
    "      the authorized antenna input power is below the nominal power, the        ",
    "      transmitter may be operated at the reduced level that delivers it.        ",
    BLANK_ROW,
    // 72: (d) when the indirect method may be used
    "  (d) The indirect method may be used on a temporary basis when, for technical  ",
    "  reasons, it is not possible or not appropriate to determine the operating     ",
    "  power by the direct method.  An entry in the station log then notes the date  ",
    "  and time when the indirect method was first used, and the date and time when  ",
    "  its use ended.                                                                ",
    BLANK_ROW,
    // 78: (e) the indirect method
    "  (e) By the indirect method, the operating power is found from the DC input    ",
    "  power of the final radio stage and an efficiency factor F, by the formula     ",
    "  that follows:                                                                 ",
    BLANK_ROW,
    "                   Antenna input power = Ep * Ip * F                            ",
    "  where:                                                                        ",
    "      Ep = the DC input voltage of the final radio stage;                       ",
    "      Ip = the total DC input current of the final radio stage;                 ",
    "      F  = the efficiency factor.                                               ",
    BLANK_ROW,
    "      (1) Where the design of the final amplifier is such that the formula      ",
    "      above does not fit it, the antenna input power is determined by the       ",
    "      formula and with the parameters that the transmitter's manufacturer       ",
    "      gives for that amplifier.                                                 ",
    "      (2) The value of F is determined for each mode of operation of the        ",
    "      transmitter.  A record of each value, with a note of how it was           ",
    "      determined, is kept with the station records.                             ",
    BLANK_ROW,
    // 96: (f) how F is found
    "  (f) The value of F is determined by one of the following means, in order of   ",
    "  preference:                                                                   ",
    "      (1) Where the station has been operating at its authorized antenna        ",
    "      input power, as set by the direct method: F is the ratio of the           ",
    "      antenna input power found by the direct method to the DC input power      ",
    "      of the final amplifier stage (its DC input voltage times its DC input     ",
    "      current).                                                                 ",
    "      (2) Where (1) cannot be used, because the station has not been            ",
    "      operating regularly at its authorized power, because a new transmitter    ",
    "      has been installed, or because (1) is impracticable for other reasons:    ",
    "          (i) The value of F given in the manufacturer's test report for the    ",
    "          power and the frequency at which the transmitter is operated; or,     ",
    "          (ii) failing that, the value of F from the following table, by the    ",
    "          method of modulation, the maximum rated carrier power and the class   ",
    "          of the final amplifier:                                               ",
    // 111: the F table
    "-----------+-------------+-------------------------+-----------                 ",
    "           |  Method of  |  Maximum rated carrier  |  Class of                  ",
    "Factor (F) | Modulation  |       power             |  amplifier                 ",
    "-----------+-------------+-------------------------+-----------                 ",
    "    0.70   |  Plate..... |  1 kW or less.........  |                            ",
    "     .80   |  Plate..... |  2.5 kW and over......  |                            ",
    "     .35   |  Low level. |  0.25 kW and over.....  |  B.                        ",
    "     .65   |  Low level. |  0.25 kW and over.....  |  BC (1).                   ",
    "     .35   |  Grid...... |  0.25 kW and over.....  |                            ",
    "-----------+-------------+-------------------------+-----------                 ",
    "(1) All linear amplifier operation where efficiency approaches that of class C  ",
    "operation.                                                                      ",
    // 123: end of the rule
    "  ---------------------------------------------------------------------------   ",
    BLANK_ROW,
    // 125: about the program: the main menu
    "ABOUT THE PROGRAM & USING IT:  TELVANIX signs on with a screen that prompts you ",
    "to choose one of three ways of determining the operating power:                 ",
    BLANK_ROW,
    "DETERMINE POWER BY:  <1> DIRECT METHOD using an RF POWER METER to measure it    ",
    "                         and CALCULATE the efficiency factor F.                 ",
    BLANK_ROW,
    "                     <2> DIRECT METHOD using RF CURERENT & RESISTANCE to        ",
    "                         measure it and CALCULATE the efficiency factor F.      ",
    BLANK_ROW,
    "                     <3> INDIRECT METHOD using the F (Efficiency Factor) to     ",
    "                         CALCULATE operating power.                             ",
    BLANK_ROW,
    "Each choice brings up a worksheet screen of its own.  The three worksheets look ",
    "alike, except for the data that each one takes: the operating power read on a   ",
    "power meter (1), the RF current & resistance (2), or the F factor (3).  Here    ",
    "is worksheet 1, with the program's identification line on top:                  ",
    BLANK_ROW,
    // 142: worksheet 1 as the screen shows it
    "TELVANIX  ++ Section 73.51  Determining AM operating power ++  (c) KESTREL      ",
    BLANK_ROW,
    " +++ DETERMINE OPERATING POWER by the DIRECT METHOD using an RF POWER METER +++ ",
    BLANK_ROW,
    "<S>TATION:              <N>OMINAL POWER:          kW  [ ] DA  [ ] NDA <A>NTENNA ",
    "+------------------------------------------------------------------------------+",
    "| <O>PERATNG POWER:          kW     BY POWER <D>EVICE:                         |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <V>OLTAGE :          Volts                                             |",
    "+------------------------------------------------------------------------------+",
    "| INPUT <C>URRENT :          Amperes                                           |",
    "+------------------------------------------------------------------------------+",
    "| DC INPUT POWER  =          kW                                                |",
    "+------------------------------------------------------------------------------+",
    "| DIRECT F factor =                 FOR <T>RANSMITTER:                         |",
    "+------------------------------------------------------------------------------+",
    BLANK_ROW,
    // 159: command-line data entry
    "As with most of the KESTREL programs, this one uses a COMMAND LINE DATA ENTRY   ",
    "method: all data and prompts are on the bottom row, each item selected by its   ",
    "letter, shown in angle brackets and reverse video on the worksheet.  A number   ",
    "may carry its unit (\"10kW\", \"5000 V\").  One outside its limits, or holding a    ",
    "second number, a comma or a second point (\"5,5\", \"1 000\", \"1.5.5\"), brings      ",
    "up \"!!! DATA VALUE TOO BIG or too small !!!\" and is asked for again.            ",
    BLANK_ROW,
    // 166: method <1>
    "METHOD <1>:  DIRECT METHOD using an RF POWER METER                              ",
    BLANK_ROW,
    "The DATA:                                                                       ",
    "  <S>  STATION: the station's call letters, up to 12 characters.                ",
    "  <N>  NOMINAL POWER: the licensed nominal power, in kW (0.01 to 50).           ",
    "  <A>  ANTENNA: <D> for a DA (directional antenna), <N> for an NDA.             ",
    "  <O>  OPERATING POWER: the power read on the RF power meter, kW (0.01 to 60).  ",
    "  <D>  POWER DEVICE: the name or serial number of the power meter used.         ",
    "  <V>  INPUT VOLTAGE: DC input voltage of the final stage, volts (1 to 25000).  ",
    "  <C>  INPUT CURRENT: total DC current of the final stage, amps (0.01 to 1000). ",
    "  <T>  TRANSMITTER: the name or serial number of the transmitter.               ",
    BLANK_ROW,
    "The RESULTS:                                                                    ",
    "  DC INPUT POWER = INPUT VOLTAGE x INPUT CURRENT, in kW; blank if it won't fit. ",
    "  DIRECT F factor = OPERATING POWER / DC INPUT POWER (\"????\" blinks above .99). ",
    BLANK_ROW,
    // 182: method <2>
    "METHOD <2>:  DIRECT METHOD using RF CURRENT & RESISTANCE                        ",
    BLANK_ROW,
    "The DATA:                                                                       ",
    "  <S>, <N> and <A> as in method <1>.                                            ",
    "  <R>  RF CURRENT & RESISTANCE: a prompt of its own takes the two values:       ",
    "       <C>URRENT, the unmodulated RF antenna current, 0.01 to 100 amps, read    ",
    "       where the resistance was determined, and <R>ESISTANCE, the licensed      ",
    "       antenna (or common point) resistance, 0.01 to 1000 ohms, measured as     ",
    "       section 73.54 of the FCC rules tells.  <ENTER> ends it and computes the  ",
    "       OPERATING POWER = current squared x resistance (0.01 to 60 kW accepted). ",
    "  <D>  DATA: the source and date of the resistance value.                       ",
    "  <V>, <C>  INPUT VOLTAGE and INPUT CURRENT, as in method <1>.                  ",
    "  <T>  TRANSMITTER: the name or serial number of the transmitter.               ",
    BLANK_ROW,
    "The RESULTS:                                                                    ",
    "  DC INPUT POWER and DIRECT F factor, as in method <1>, with the OPERATING      ",
    "  POWER that the RF current and resistance give.                                ",
    BLANK_ROW,
    BLANK_ROW,
    // 201: method <3>
    "METHOD <3>:  INDIRECT METHOD using the F (Efficiency Factor)                    ",
    BLANK_ROW,
    "The DATA:                                                                       ",
    "  <S>, <N> and <A> as in method <1>.                                            ",
    "  <D>  DATA: the source of the F factor, in the rule's order of preference:     ",
    "       (f)(1) a determination by method <1> or <2>; (f)(2)(i) the               ",
    "       manufacturer's test report; (f)(2)(ii) the table of the rule.            ",
    "  <V>, <C>  INPUT VOLTAGE and INPUT CURRENT, as in method <1>.                  ",
    "  <F>  F factor: the efficiency factor, 0.01 to 0.99.  An F found by method     ",
    "       <1> or <2> is used until another is entered.                             ",
    "  <T>  TRANSMITTER: the name or serial number of the transmitter.               ",
    BLANK_ROW,
    "The RESULTS:                                                                    ",
    "  OPERATING POWER = F factor x DC INPUT POWER, in kW, shown from 0.01 to 60.    ",
    "  DC INPUT POWER = INPUT VOLTAGE x INPUT CURRENT, in kW, as in method <1>.      ",
    BLANK_ROW,
    // 217: saving a determination
    "SAVING A DETERMINATION:  Print the worksheet with your computer's print-screen  ",
    "key, or answer <Y> to \"DO YOU WANT TO SAVE THE SCREEN?\" as you leave it for     ",
    "the MAIN MENU: the screen is written as a text file for a word processor.       ",
    BLANK_ROW,
    // 221: using it
    "USING IT:  TELVANIX serves first for the formal determination of operating      ",
    "power that the station records need: fill in the worksheet of the method used,  ",
    "then save it or print it for the records.  For a DA the worksheet also states   ",
    "the power the rule requires (52.650 kW for a 50 kW DA).  Keep the operating     ",
    "power as near as practicable to the authorized power, within 90 to 105 percent  ",
    "of it (a band set by 47 CFR 73.1560, not by 73.51): 105 percent of 52.65 kW,    ",
    "55.3 kW, is the most any AM station may run, so operating power is taken up to  ",
    "60 kW.  For routine checks, compare each new F with the last: a drift of F calls",
    "for maintenance (check the final stage and its tuning, and bridge the antenna to",
    "measure its resistance & reactance).   ###                         12/26 KESTREL",
    // 231: the end marker; nothing after it is read
    "\x03",
};

#undef BLANK_ROW

// The literal has 44 characters, and the other 36 bytes of the array are zeros. At most 79
// characters fit, since the terminating zero needs a place too; a longer title does not compile.
// Unlike the rows of the text, the title is not filled up with blanks, and neither of the checks
// below looks at it, so its length may change freely within that limit.
constexpr char title[80] = "+++ Determining DIRECT/INDIRECT AM POWER +++";

namespace {

// The index of the last row, 231 with the present 232 rows. Because it is derived from text_rows,
// both checks move along when the text grows or shrinks: first_malformed_row stops just before
// this row, and marker_row_alone looks at this row alone. Between them every row of the table is
// covered once, and the marker is required at the very end and nowhere earlier.
constexpr int marker_row = text_rows - 1;
// This is 81 - 1 = 80, so the column indexes that must hold text are 0 to 79. Counting the last
// byte as well would make every row fail, because the zero at index 80 is not printable. The rows
// must be exactly this wide and not merely at most this wide: a row of 78 characters would leave
// zeros at 78, 79 and 80, which is two line ends too many, and each later line number would be off
// by two.
constexpr int row_width = text_row_bytes - 1;  // the last byte is the literal's zero
// The value that the last row must start with. The table spells it separately as "\x03", so a
// change to one of the two must be made to the other as well, or marker_row_alone returns false
// and the build stops. It lies below 0x20 and is therefore not printable, which means that it
// cannot stand inside a text row without being caught: the marker row holds the one byte of this
// value in the whole table.
constexpr char end_marker = 3;

// The range is plain ASCII from the blank to the tilde. It leaves out the zero of a short row, the
// end marker, TAB (9) and DEL (0x7F); is_text_char in toolkit/prompt.h is wider by one, as it
// accepts 127. Bytes from 0x80 up fail whether char is signed or not: 0xE9 is -23 in one case,
// below 0x20, and 233 in the other, above 0x7E. An accented letter or a typographic quote in the
// text therefore stops the build, which also keeps one byte equal to one screen column.
constexpr bool printable(char c) { return c >= 0x20 && c <= 0x7E; }

// The first row before the marker that is not 80 printable characters (a short row ends in zeros, and
// a TAB is not printable), or -1. A row longer than 80 characters does not compile at all.
consteval int first_malformed_row() {
    // Rows are searched in order and the search ends at the first bad cell, so with several bad
    // rows the lowest index comes back, and the next one shows only after that row is mended. The
    // index counts from 0 like the line numbers in the table's comments, so it can be looked up
    // there directly. The marker row is left out because its byte 3 would always count as
    // malformed. The function is consteval, so walking the 231 x 80 = 18,480 cells costs time in
    // the build and none in the running program.
    for (int r = 0; r < marker_row; ++r)
        for (int c = 0; c < row_width; ++c)
            if (!printable(text[r][c])) return r;
    // Success needs a value that is no row index. Zero would not do, since a fault in the heading,
    // row 0, returns 0 and would then pass for a clean result. The assertion below compares with
    // exactly this value, so the two must be changed together.
    return -1;
}

// Tells whether the table ends as it must: the marker in the first byte of the last row and
// nothing else in that row. This catches a wrong number of rows, which the width check alone does
// not explain. With one row removed and text_rows unchanged, the marker moves up to row 230 and
// row 231 is filled with zeros; this function then returns false, and first_malformed_row returns
// 230. With one row too many, the initialiser does not fit the array and fails to compile before
// any check.
consteval bool marker_row_alone() {
    // Fails when the last row is all zeros, because the table has fewer rows than text_rows, and
    // also when a line of text stands there in place of the marker. A hexadecimal escape takes in
    // every hexadecimal digit that follows it: "\x03A" would be the single character 0x3A, a
    // colon, and would be refused here.
    if (text[marker_row][0] != end_marker) return false;
    // The loop starts at 1, behind the marker, and runs to the full row size, not to row_width, so
    // bytes 1 to 80 are all covered. The literal "\x03" sets byte 0 and its own zero at byte 1,
    // and the language fills the rest of the row with zeros. Anything typed after the marker in
    // the same literal, even a single blank at index 1, makes the result false; it would be text
    // that is not read.
    for (int c = 1; c < text_row_bytes; ++c)
        if (text[marker_row][c] != 0) return false;
    // Reaching this point means one byte of value 3 followed by 80 zeros. Taken together with a
    // result of -1 from first_malformed_row, it follows that a forward search for the marker
    // through the table stops at row 231 and not before.
    return true;
}

// A row of 79 characters, for example, has a zero at index 79; its index is returned, differs from
// -1 and stops the build. The check covers width and characters only. Two rows exchanged, a wrong
// figure or a line number in the comments that no longer fits all pass, so those need reading by
// eye after an edit. It has to stand after the table and the function, because both must be
// complete before they can be evaluated here.
static_assert(first_malformed_row() == -1, "every text row must hold exactly 80 printable characters");
// This is a separate assertion so that its message points to the end of the table or to text_rows
// rather than to the width of a line. When both assertions fail together, the usual cause is a row
// count that does not agree with text_rows, as the marker then stands among the text rows. When
// only this one fails, look at the last literal itself.
static_assert(marker_row_alone(), "the last row must hold the end marker and zeros only");

}  // namespace
