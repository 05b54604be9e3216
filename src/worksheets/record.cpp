#include "worksheets/record.h"

#include <stdexcept>

#include "toolkit/console.h"
#include "toolkit/identity.h"
#include "toolkit/prompt.h"
#include "toolkit/terminal.h"
#include "worksheets/worksheets.h"

namespace {

// The console's terminal while the record is drawn: nothing is shown and no key is read.
class blank_terminal final : public con::Terminal {
public:
    int read_key(int) override { throw std::logic_error("the record is drawn without a keyboard"); }
    void show(const scrn_char (&)[25][80], int, int) override {}
    void bell() override {}
    void pause(unsigned) override {}
    bool monochrome() const override { return false; }
};

// The terminal attached for a while, the one before it put back afterwards.
class attached_for_now {
public:
    explicit attached_for_now(con::Terminal* terminal) : before_(con::attached()) { con::attach(terminal); }
    ~attached_for_now() { con::attach(before_); }
    attached_for_now(const attached_for_now&) = delete;
    attached_for_now& operator=(const attached_for_now&) = delete;

private:
    con::Terminal* before_;
};

// A text as the screen's entry leaves it: filled out with blanks to its width.
void put_text(char* variable, int width, const char* given) {
    int n = 0;
    for (; given[n]; ++n) variable[n] = given[n];
    blank_fill(variable, n, width);
}

}  // namespace

worksheet_values values_of(const rule::determination& d, const rule::figures& r,
                           const char* const (&texts)[rule::text_count]) {
    using rule::index_of;
    using rule::input;
    worksheet_values v;
    v.nom_power = d.nominal_kw;
    v.ant = d.directional ? 'D' : 'N';
    v.voltage = d.value[index_of(input::voltage)];
    v.current = d.value[index_of(input::current)];
    switch (d.how) {
    case rule::method::meter: v.meas_power = d.value[index_of(input::power)]; break;
    case rule::method::rf:
        v.rf_current = d.value[index_of(input::rf_current)];
        v.rf_resistance = d.value[index_of(input::resistance)];
        v.meas_power = r.operating_kw;  // what the RF sub-prompt computes on its way out
        break;
    case rule::method::indirect: v.f_factor = d.value[index_of(input::f)]; break;
    }
    for (rule::text t : rule::info_of(d.how).texts)
        if (const char* given = texts[static_cast<int>(t)]) put_text(text_of(v, t), text_width(t), given);
    return v;
}

void draw_record(rule::method how, worksheet_values& v, unsigned char (&record)[record_bytes]) {
    blank_terminal nothing_shown;
    attached_for_now off_screen(&nothing_shown);
    con::textattr(con::normal_attr);
    con::clrscr();
    con::printf("%s\n", identification_line);
    draw_worksheet(rule::info_of(how).worksheet, v);
    export_record(record);
}
