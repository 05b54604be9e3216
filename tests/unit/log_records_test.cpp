#include "logs/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using logs::record_reader;

namespace {

struct read_record {
    long long line;
    record_reader::fault problem;
    std::vector<std::string> fields;
};

// A pipe written a byte at a time: each read gives one byte.
class trickle_source final : public logs::byte_source {
public:
    explicit trickle_source(std::string_view bytes) : left_(bytes) {}
    long read(char* into, std::size_t room) override {
        if (left_.empty() || room == 0) return 0;
        *into = left_.front();
        left_.remove_prefix(1);
        return 1;
    }

private:
    std::string_view left_;
};

// A file read in pieces of one size, as a pipe fed in blocks gives it.
class chunk_source final : public logs::byte_source {
public:
    chunk_source(std::string_view bytes, std::size_t size) : left_(bytes), size_(size) {}
    long read(char* into, std::size_t room) override {
        std::size_t n = std::min({left_.size(), room, size_});
        std::copy(left_.begin(), left_.begin() + static_cast<long>(n), into);
        left_.remove_prefix(n);
        return static_cast<long>(n);
    }

private:
    std::string_view left_;
    std::size_t size_;
};

// Reads that end where the test says: each read gives the next piece.
class pieces_source final : public logs::byte_source {
public:
    explicit pieces_source(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    long read(char* into, std::size_t room) override {
        if (next_ == pieces_.size()) return 0;
        const std::string& p = pieces_[next_++];
        EXPECT_LE(p.size(), room);
        std::copy(p.begin(), p.end(), into);
        return static_cast<long>(p.size());
    }
    std::size_t reads() const { return next_; }  // the pieces given so far

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
};

std::vector<read_record> read_from(logs::byte_source& source, char delimiter,
                                   std::vector<std::string>* bytes = nullptr) {
    auto reader = std::make_unique<record_reader>(source);
    reader->use_delimiter(delimiter);
    std::vector<read_record> records;
    while (reader->next() == record_reader::got::record) {
        read_record r{reader->line(), reader->problem(), {}};
        for (int i = 0; i < reader->field_count(); ++i) r.fields.emplace_back(reader->field(i));
        records.push_back(r);
        if (bytes) bytes->emplace_back(reader->bytes());
    }
    return records;
}

std::vector<read_record> read_all(std::string_view bytes, char delimiter = logs::any_delimiter,
                                  bool byte_by_byte = false) {
    logs::memory_source whole(bytes);
    trickle_source trickle(bytes);
    return read_from(byte_by_byte ? static_cast<logs::byte_source&>(trickle) : whole, delimiter);
}

bool operator==(const read_record& a, const read_record& b) {
    return a.line == b.line && a.problem == b.problem && a.fields == b.fields;
}

using fields = std::vector<std::string>;

}  // namespace

TEST(log_records, LineEndsOfEveryKindAndLineNumbers) {
    struct case_ {
        const char* name;
        std::string bytes;
    };
    const case_ cases[] = {
        {"LF", "a,b\n1,2\n\n3,4\n"},
        {"CR LF", "a,b\r\n1,2\r\n\r\n3,4"},
        {"CR alone", "a,b\r1,2\r\r3,4\r"},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "a,b\n1,2\n\n3,4\n"},
    };
    // Read whole, and as a pipe written a byte at a time gives them.
    for (const case_& c : cases) {
        for (bool byte_by_byte : {false, true}) {
            auto records = read_all(c.bytes, ',', byte_by_byte);
            const std::string name = std::string(c.name) + (byte_by_byte ? ", a byte at a time" : "");
            ASSERT_EQ(records.size(), 4u) << name;
            EXPECT_EQ(records[0].fields, (fields{"a", "b"})) << name;
            EXPECT_EQ(records[1].fields, (fields{"1", "2"})) << name;
            EXPECT_EQ(records[2].fields, (fields{""})) << name;
            EXPECT_EQ(records[3].fields, (fields{"3", "4"})) << name;
            EXPECT_EQ(records[3].line, 4) << name;
        }
    }
}

// Whole lines in the buffer are read in one pass; a line that runs past what was read, or holds a quote,
// a CR or a NUL, byte by byte. Wherever the reads end, both give the same records, fields and bytes.
TEST(log_records, EveryReadSizeGivesTheSameRecordsAsAByteAtATime) {
    const std::string cases[] = {
        "time,volts,amps\r\n2025-01-01T00:00,5000,2.0\r\n,,\r\n\r\nlast,1,2",
        "a;b\tc,d\n1;2\t3,4\n",  // before the delimiter is known, any of them ends a field
        "a,\"b,c\"\n\"x\"\"y\",2\n3,\"two\r\nlines\"\r\n4,5\r6,7\r\r\n8,9\n",
        std::string("n,\0,1\r\nok,2\n", 12),  // the twelve bytes, the NUL among them
        "\xEF\xBB\xBFmark,1\r\n2,3\r\n",
        "cr,at\rthe,end\r",
        "\"open,1\n2,3\n",
    };
    for (const std::string& bytes : cases)
        for (char delimiter : {',', logs::any_delimiter}) {
            trickle_source trickle(bytes);
            std::vector<std::string> want_bytes;
            const auto want = read_from(trickle, delimiter, &want_bytes);
            ASSERT_FALSE(want.empty());
            for (std::size_t size = 2; size <= bytes.size() + 1; ++size) {
                chunk_source chunks(bytes, size);
                std::vector<std::string> got_bytes;
                const auto got = read_from(chunks, delimiter, &got_bytes);
                EXPECT_TRUE(got == want) << "reads of " << size << " bytes: " << bytes;
                EXPECT_EQ(got_bytes, want_bytes) << "reads of " << size << " bytes: " << bytes;
            }
        }
}

// A log longer than the reader's buffer: lines of every length from 1 to 60 bytes stand across every
// place of its end, some with a quote.
TEST(log_records, LinesAcrossTheEndOfTheBufferReadAsAByteAtATime) {
    std::string bytes;
    for (int i = 0; bytes.size() < 200'000; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 60), 'x') + "," + std::to_string(i);
        bytes += i % 97 == 0 ? ",\"q,\"" : "";
        bytes += i % 3 == 0 ? "\n" : "\r\n";
    }
    trickle_source trickle(bytes);
    std::vector<std::string> want_bytes;
    const auto want = read_from(trickle, ',', &want_bytes);
    for (std::size_t size : {std::size_t{7}, std::size_t{4096}, std::size_t{65535}, bytes.size()}) {
        chunk_source chunks(bytes, size);
        std::vector<std::string> got_bytes;
        const auto got = read_from(chunks, ',', &got_bytes);
        EXPECT_TRUE(got == want) << "reads of " << size << " bytes";
        EXPECT_EQ(got_bytes, want_bytes) << "reads of " << size << " bytes";
    }
}

TEST(log_records, QuotedFieldsHoldDelimitersLineEndsAndQuotes) {
    auto records = read_all("\"PA Volts, (kV)\";\"say \"\"on\"\"\";\"two\nlines\"\nnext;1\n", ';');
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, (fields{"PA Volts, (kV)", "say \"on\"", "two\nlines"}));
    EXPECT_EQ(records[1].line, 3);  // the quoted line end counts as a line
    EXPECT_EQ(records[1].fields, (fields{"next", "1"}));
}

TEST(log_records, TheDelimiterChosenLaterSplitsTheSameRecordAgain) {
    logs::memory_source source("Date;Time;PA Volts (kV)\n");
    auto reader = std::make_unique<record_reader>(source);
    ASSERT_EQ(reader->next(), record_reader::got::record);
    reader->use_delimiter(',');
    EXPECT_EQ(reader->field_count(), 1);
    reader->use_delimiter(';');
    ASSERT_EQ(reader->field_count(), 3);
    EXPECT_EQ(reader->field(2), "PA Volts (kV)");
    reader->use_delimiter('\t');
    EXPECT_EQ(reader->field_count(), 1);
}

TEST(log_records, FaultsOfARecordAndTheRecordsAfterIt) {
    std::string too_long(logs::max_record_bytes + 1, 'x');
    std::string exactly(logs::max_record_bytes, 'y');
    std::string many_fields(logs::max_fields, ',');  // one field more than the limit
    std::string bytes = too_long + "\n" + exactly + "\r\n" + many_fields + "\n" +
                        std::string(
                            "50\0"
                            "00,1\n",
                            8) +
                        "ok,1\n\"open";
    auto records = read_all(bytes, ',');
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].problem, record_reader::fault::too_long);
    EXPECT_EQ(records[1].problem, record_reader::fault::none);  // the limit counts a row without its line end
    EXPECT_EQ(records[2].problem, record_reader::fault::too_many_fields);
    EXPECT_EQ(records[3].problem, record_reader::fault::nul);
    EXPECT_EQ(records[4].problem, record_reader::fault::none);
    EXPECT_EQ(records[4].fields, (fields{"ok", "1"}));
    EXPECT_EQ(records[4].line, 5);
    EXPECT_EQ(records[5].problem, record_reader::fault::open_quote);
}

// Records at the most fields a record may have, one below and one above, among plain lines: read from
// the buffer whole and a byte at a time, the same records and faults.
TEST(log_records, TheFieldLimitIsTheSameWhereverALineIsRead) {
    std::string bytes = "a,b\n";
    for (int n : {logs::max_fields - 1, logs::max_fields, logs::max_fields + 1}) {
        for (int i = 0; i < n; ++i) bytes += (i ? "," : "") + std::to_string(i % 10);
        bytes += n % 2 ? "\r\n" : "\n";
    }
    bytes += "c,d\n";
    const auto whole = read_all(bytes, ',');
    const auto by_byte = read_all(bytes, ',', true);
    ASSERT_EQ(whole.size(), 5u);
    EXPECT_TRUE(whole == by_byte);
    EXPECT_EQ(whole[1].fields.size(), static_cast<std::size_t>(logs::max_fields - 1));
    EXPECT_EQ(whole[2].fields.size(), static_cast<std::size_t>(logs::max_fields));
    EXPECT_EQ(whole[2].fields.back(), std::to_string((logs::max_fields - 1) % 10));
    EXPECT_EQ(whole[2].problem, record_reader::fault::none);
    EXPECT_EQ(whole[3].problem, record_reader::fault::too_many_fields);
    EXPECT_EQ(whole[4].fields, (fields{"c", "d"}));
    EXPECT_EQ(whole[4].line, 5);
}

// A pipe gives a row as soon as it is written: the reader does not wait to fill its buffer.
TEST(log_records, LiveInputIsTakenAsItArrives) {
    pieces_source source({"a,b\n1,", "2\n", "3,4\n"});
    auto reader = std::make_unique<record_reader>(source);
    reader->use_delimiter(',');
    ASSERT_EQ(reader->next(), record_reader::got::record);
    ASSERT_EQ(reader->next(), record_reader::got::record);
    EXPECT_EQ(reader->field(1), "2");
    EXPECT_EQ(source.reads(), 2u);  // the third piece was not waited for
    EXPECT_FALSE(reader->pending());
}

// Most lines are taken whole from the buffer; a line the byte reader must take instead (a lone CR, a
// quote, a CR LF split by an earlier record) is handed over, and the line ends stay where they were.
TEST(log_records, LinesTheByteReaderTakesOverFromTheWholeLineReader) {
    struct case_ {
        const char* name;
        std::string bytes;
        std::vector<fields> records;
        std::vector<long long> lines;
    };
    const case_ cases[] = {
        // The LF found first lies past a lone CR: the CR ends the record before it.
        {"a lone CR after an LF line", "a,b\n1,2\r3,4\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, {1, 2, 3}},
        {"a lone CR before the last LF",
         "a,b\n1,2,3,4,5,6\r7\n",
         {{"a", "b"}, {"1", "2", "3", "4", "5", "6"}, {"7"}},
         {1, 2, 3}},
        // A quoted record ends at its CR; the LF after it is the same line end, not a blank line.
        {"CR LF after a quoted record", "\"x\",1\r\n2,3\r\n", {{"x", "1"}, {"2", "3"}}, {1, 2}},
        // A lone CR ends the quoted record; the blank line after the next one is a blank line.
        {"a lone CR, a line, a blank line",
         "\"x\"\r1,2\n\n3,4\n",
         {{"x"}, {"1", "2"}, {""}, {"3", "4"}},
         {1, 2, 3, 4}},
    };
    for (const case_& c : cases) {
        auto records = read_all(c.bytes, ',');
        ASSERT_EQ(records.size(), c.records.size()) << c.name;
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(records[k].fields, c.records[k]) << c.name << ", record " << k;
            EXPECT_EQ(records[k].line, c.lines[k]) << c.name << ", record " << k;
            EXPECT_EQ(records[k].problem, record_reader::fault::none) << c.name << ", record " << k;
        }
    }
}

// Before the log's delimiter is known, any of them ends a field, with quotes or without.
TEST(log_records, AnyDelimiterEndsAFieldUntilOneIsChosen) {
    EXPECT_EQ(read_all("a;b,c\td\n")[0].fields, (fields{"a", "b", "c", "d"}));
    EXPECT_EQ(read_all("\"a;b\",c\td\n")[0].fields, (fields{"a;b", "c", "d"}));
}

// A live log's row is answered before the next is waited for, whatever ends its lines: once a row is
// taken, nothing is pending that would keep its answer back (the LF of a CR LF included).
TEST(log_records, NothingIsPendingAfterALiveRowForEveryLineEnd) {
    for (std::string end : {"\n", "\r\n", "\r"}) {
        const std::vector<std::string> rows = {"t,p" + end, "1,2" + end, "3,4" + end};
        pieces_source source(rows);
        record_reader reader(source);
        reader.use_delimiter(',');
        for (std::size_t row = 1; row <= rows.size(); ++row) {
            ASSERT_EQ(reader.next(), record_reader::got::record);
            EXPECT_EQ(source.reads(), row) << "line end "
                                           << (end == "\n"   ? "LF"
                                               : end == "\r" ? "CR"
                                                             : "CR LF");
            EXPECT_FALSE(reader.pending()) << "row " << row << ", line end "
                                           << (end == "\n"   ? "LF"
                                               : end == "\r" ? "CR"
                                                             : "CR LF");
        }
        EXPECT_EQ(reader.next(), record_reader::got::end);
    }
}

// A read that ends on a CR, or on the byte order mark, leaves bytes of a longer read before it in the
// buffer past its end: they are no part of the log.
TEST(log_records, AReadEndingOnACrOrTheMarkLooksNoFurther) {
    struct case_ {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<fields> records;
        std::vector<long long> lines;
    };
    const case_ cases[] = {
        // The byte after the CR in the buffer is the LF of the first, longer read.
        {"a CR at the end of a read",
         {"a,b,c,de\n", "3,4\n5,6\r", "7,8\n"},
         {{"a", "b", "c", "de"}, {"3", "4"}, {"5", "6"}, {"7", "8"}},
         {1, 2, 3, 4}},
        {"a CR LF split between reads",
         {"a,bc\n", "3,4\r", "\n5,6\n"},
         {{"a", "bc"}, {"3", "4"}, {"5", "6"}},
         {1, 2, 3}},
        {"the mark alone in the first read", {"\xEF\xBB\xBF", "a,b\n"}, {{"a", "b"}}, {1}},
        // The start of a mark and then the end of the log: those bytes are the log's one line.
        {"the log ends inside the mark", {"\xEF", "\xBB"}, {{"\xEF\xBB"}}, {1}},
    };
    for (const case_& c : cases) {
        for (char delimiter : {',', logs::any_delimiter}) {
            SCOPED_TRACE(testing::Message() << c.name << (delimiter == ',' ? "" : ", any delimiter"));
            pieces_source source(c.pieces);
            auto records = read_from(source, delimiter);
            ASSERT_EQ(records.size(), c.records.size());
            for (std::size_t k = 0; k < records.size(); ++k) {
                EXPECT_EQ(records[k].fields, c.records[k]) << "record " << k;
                EXPECT_EQ(records[k].line, c.lines[k]) << "record " << k;
                EXPECT_EQ(records[k].problem, record_reader::fault::none) << "record " << k;
            }
        }
    }
}
