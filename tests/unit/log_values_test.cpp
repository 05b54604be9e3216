/*
 * Table tests for reading one field of a log. read_value sorts a field into number, gap or
 * not_a_number, and for a number also hands back the value and the unit behind it. split_unit does
 * the like for a column header, parting the name from a bracketed unit. The two trimming functions
 * are run on the same fields and must give the same view. The decimal mark is an argument of
 * read_value, so the same text can be a number under one mark and not under the other.
 */
#include "logs/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using logs::value_kind;

TEST(log_values, NumbersWithTheirUnitReadWhole) {
    struct case_ {
        const char* field;
        char decimal;
        double number;
        const char* unit;
    };
    // The unit is what remains once the number has ended and the blanks are cut. In "5 e" no
    // digits follow the e, so it is no exponent and becomes the unit, while "1.5e3" is read whole
    // as 1500.
    const case_ cases[] = {
        {"14.95", '.', 14.95, ""},
        {" 14.95 kV ", '.', 14.95, "kV"},
        {"14,95", ',', 14.95, ""},
        {"4100mA", '.', 4100, "mA"},
        {"52.6 kW", '.', 52.6, "kW"},
        {"1.5e3", '.', 1500, ""},
        {"-3", '.', -3, ""},
        {".5", '.', 0.5, ""},
        {"50 \u03a9", '.', 50, "\u03a9"},
        {"5 e", '.', 5, "e"},
    };
    // Long numbers are read to their last digit.
    const std::string long_power = "52.6" + std::string(200, '0') + "e-3",
                      long_voltage = std::string(61, '0') + "5000",
                      long_comma = "14,95" + std::string(300, '0') + " kV";
    // These rows only borrow the characters of the three strings above, and so do their copies in
    // the vector, so the strings must outlive the loop. In long_power the 200 zeros add nothing
    // and the exponent after them still counts: 52.6e-3 is 0.0526.
    const case_ long_cases[] = {{long_power.c_str(), '.', 0.0526, ""},
                                {long_voltage.c_str(), '.', 5000, ""},
                                {long_comma.c_str(), ',', 14.95, "kV"}};
    std::vector<case_> all(std::begin(cases), std::end(cases));
    all.insert(all.end(), std::begin(long_cases), std::end(long_cases));
    for (const case_& c : all) {
        double number = 0;
        std::string_view unit;
        // An assertion that ends the test, because number and unit mean nothing if the field was
        // not taken as a number.
        ASSERT_EQ(logs::read_value(c.field, c.decimal, number, unit), value_kind::number) << c.field;
        EXPECT_DOUBLE_EQ(number, c.number) << c.field;
        EXPECT_EQ(unit, c.unit) << c.field;
    }
}

TEST(log_values, GapMarkersAndWhatIsNoNumber) {
    struct case_ {
        std::string field;
        char decimal;
        value_kind kind;
    };
    // A gap mark wins over digits beside it, so "*14.95" is a gap and not 14.95. The word nan
    // counts only as the whole field: "nano" is no gap. What follows a number is not accepted as a
    // unit if it goes on like a number, which is why "1 000" and "5,5" are refused instead of
    // giving 1 and 5.
    const case_ cases[] = {
        {"", '.', value_kind::gap},
        {"   ", '.', value_kind::gap},
        {"NULL", '.', value_kind::gap},
        {"null", '.', value_kind::gap},
        {"N/A", '.', value_kind::gap},
        {"--.---", '.', value_kind::gap},
        {"---", '.', value_kind::gap},
        {"-", '.', value_kind::gap},
        {"*14.95", '.', value_kind::gap},
        {"14.95#", '.', value_kind::gap},
        {"#", '.', value_kind::gap},
        {"5,5", '.', value_kind::not_a_number},
        {"5.5", ',', value_kind::not_a_number},
        {"1 000", '.', value_kind::not_a_number},
        {"1.234,5", ',', value_kind::not_a_number},
        {"kV", '.', value_kind::not_a_number},
        {"nan", '.', value_kind::gap},
        {"NAN", '.', value_kind::gap},
        {"NaN", '.', value_kind::gap},
        {"#N/A", '.', value_kind::gap},
        {"nano", '.', value_kind::not_a_number},
        {"inf", '.', value_kind::not_a_number},
        {"1.5.5", '.', value_kind::not_a_number},
        // Points without a dash are no gap mark, and no number either.
        {".", '.', value_kind::not_a_number},
        {"...", '.', value_kind::not_a_number},
        {"-.", '.', value_kind::gap},
    };
    for (const case_& c : cases) {
        double number = 0;
        std::string_view unit;
        EXPECT_EQ(logs::read_value(c.field, c.decimal, number, unit), c.kind) << c.field;
    }
}

TEST(log_values, HeaderNamesWithTheirUnits) {
    struct case_ {
        const char* header;
        const char* name;
        const char* unit;
    };
    // Round and square brackets both hold a unit, and blanks are cut outside and inside them. A
    // closing bracket with no opening one belongs to the name, so "odd)" stays whole with an empty
    // unit.
    const case_ cases[] = {
        {"PA Volts (kV)", "PA Volts", "kV"},
        {" Fwd Pwr [W] ", "Fwd Pwr", "W"},
        {"PA Current", "PA Current", ""},
        {"Chan 3 ( mA )", "Chan 3", "mA"},
        {"odd)", "odd)", ""},
    };
    for (const case_& c : cases) {
        std::string_view name, unit;
        logs::split_unit(c.header, name, unit);
        EXPECT_EQ(name, c.name) << c.header;
        EXPECT_EQ(unit, c.unit) << c.header;
    }
}

// A field with no blank at either end is answered as it stands, any other as the blanks are cut: the
// same view of the field either way.
TEST(log_values, TrimmedAsTheBlanksAroundAreCut) {
    struct case_ {
        const char* field;
        // Where the kept part begins in the field, and its length. For a field of blanks only,
        // from is the field's full length: "  \t " gives 4 and 0, an empty view at the end.
        std::size_t from, size;
    };
    // Only spaces and tabs are cut. A carriage return is kept, so "\r5\r" stays three characters
    // long, and blanks between other characters stay too.
    const case_ cases[] = {{"", 0, 0},      {" ", 1, 0},      {"\t", 1, 0},       {"  \t ", 4, 0},
                           {"a", 0, 1},     {" a", 1, 1},     {"a ", 0, 1},       {"\ta\t", 1, 1},
                           {"a b", 0, 3},   {" a b ", 1, 3},  {"\t a b", 2, 3},   {"5 kV \t", 0, 4},
                           {"\r5\r", 0, 3}, {"x \t y", 0, 5}, {" \t x \t ", 3, 1}};
    for (const case_& c : cases) {
        const std::string_view text = c.field;
        for (std::string_view cut : {logs::trimmed(text), logs::trimmed_around(text)}) {
            // The address is compared, not the text, since two empty views at different ends of
            // the field would pass as equal text.
            EXPECT_EQ(cut.data(), text.data() + c.from) << '"' << c.field << '"';
            EXPECT_EQ(cut.size(), c.size) << '"' << c.field << '"';
        }
    }
}
