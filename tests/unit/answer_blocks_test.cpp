// The answers of a run over a log on their way out: in blocks from regular files, before each read
// that may wait from anything else.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/output.h"

namespace {

// A stream whose bytes can be counted at any time: what the program has sent is there, what it holds
// is not.
struct counted_stream {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    ~counted_stream() {
        std::fclose(out);
        std::free(bytes);
    }
    std::size_t sent() const { return size; }
};

TEST(answer_blocks, a_regular_file_answered_in_blocks_a_live_input_before_each_wait) {
    const std::string line(100, 'x');
    {
        counted_stream s;
        cli::answer_blocks answers(s.out, true);
        std::size_t added = 0;
        while (added + line.size() < cli::answer_blocks::block_bytes) {
            ASSERT_TRUE(answers.add(line));
            added += line.size();
            ASSERT_TRUE(answers.before_read(false));  // a regular file's read does not wait
        }
        EXPECT_EQ(s.sent(), 0u);
        ASSERT_TRUE(answers.add(line));
        EXPECT_EQ(s.sent(), added + line.size());  // the block is full: it goes
        ASSERT_TRUE(answers.add(line));
        ASSERT_TRUE(answers.send());
        EXPECT_EQ(s.sent(), added + 2 * line.size());
    }
    {
        counted_stream s;
        cli::answer_blocks answers(s.out, false);
        ASSERT_TRUE(answers.add(line));
        ASSERT_TRUE(answers.before_read(true));  // more bytes read and waiting: no wait yet
        EXPECT_EQ(s.sent(), 0u);
        ASSERT_TRUE(answers.before_read(false));  // the next read may wait: the row is answered now
        EXPECT_EQ(s.sent(), line.size());
    }
}

// Lines written in place and lines added, of every size to past a block and the room after it, come
// out as they went in, in order.
TEST(answer_blocks, lines_written_in_place_or_added_come_out_byte_for_byte) {
    counted_stream s;
    std::string want;
    {
        cli::answer_blocks answers(s.out, true);
        const std::size_t sizes[] = {1, 100, 60'000, 9'000, 30'000, 200'000, 0, 70'000, 5};
        int k = 0;
        for (std::size_t size : sizes) {
            std::string line(size, static_cast<char>('a' + k % 26));
            if (!line.empty()) line.back() = '\n';
            want += line;
            if (k++ % 2 == 0) {
                ASSERT_TRUE(answers.add(line));
            } else {
                char* at = answers.room(size + 10);  // asked for more than the line takes
                line.copy(at, size);
                ASSERT_TRUE(answers.took(size));
            }
        }
        ASSERT_TRUE(answers.send());
    }
    std::fflush(s.out);
    ASSERT_EQ(s.size, want.size());
    EXPECT_TRUE(std::string(s.bytes, s.size) == want);
}

TEST(answer_blocks, only_regular_files_are_read_in_blocks) {
    char dir_template[] = "/tmp/answer_blocks_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template, file = dir + "/log.csv";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    std::FILE* from_pipe = fdopen(pipe_ends[0], "r");
    std::FILE* from_file = std::fopen(file.c_str(), "r");
    EXPECT_TRUE(cli::only_regular_files({file}, from_pipe));
    EXPECT_TRUE(cli::only_regular_files({file, "-"}, from_file));
    EXPECT_FALSE(cli::only_regular_files({file, "-"}, from_pipe));
    EXPECT_FALSE(cli::only_regular_files({dir}, from_file));
    EXPECT_FALSE(cli::only_regular_files({dir + "/none"}, from_file));
    EXPECT_FALSE(cli::only_regular_files({"/dev/null"}, from_file));
    std::fclose(from_pipe);
    std::fclose(from_file);
    close(pipe_ends[1]);
    std::remove(file.c_str());
    rmdir(dir.c_str());
}

}  // namespace
