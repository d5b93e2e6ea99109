// Job mode end to end: job lines in through a pipe, frames out, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/frames.h"
#include "support/run_process.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

namespace tarnid {
namespace {

using testing::Frame;
using testing::job_line;
using testing::parse_frames;
using testing::run_tarnid;
using testing::special_paths;
using testing::TempDir;

// The exact head of a declined frame. The reason is spliced in without escaping, and none of the
// reasons used here need it.
std::string declined(std::uint64_t id, const std::string& reason) {
    return "{\"id\":" + std::to_string(id) + ",\"ok\":false,\"declined\":true,\"error\":\"" + reason + "\"}";
}

// Head of a successful answer with no outline. Every outline field is empty or false, and only
// relPath, language, lineCount and identifiersJson vary.
std::string answer_without_outline(std::uint64_t id, const std::string& rel_path, const std::string& language,
                                   std::uint64_t line_count, const std::string& identifiers = "[]") {
    return "{\"id\":" + std::to_string(id) + ",\"ok\":true,\"analysis\":{\"relPath\":\"" + rel_path +
           "\",\"readFailed\":null,\"language\":\"" + language + "\",\"lineCount\":" + std::to_string(line_count) +
           ",\"outlined\":false,\"symbolCount\":0,\"symbolsJson\":\"[]\",\"imports\":[],\"callsJson\":\"[]\","
           "\"isBarrel\":false,\"shapesJson\":\"[]\",\"tokenSignatures\":[],\"identifiersJson\":\"" + identifiers +
           "\",\"docSummaries\":[],\"notes\":[]}}";
}

TEST(JobMode, DeclinedFrameBytes) {
    const auto r = run_tarnid({}, job_line(7, "/nonexistent/file.c", "file.c", "c"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string head = declined(7, "the file could not be read");
    ASSERT_EQ(head.size(), 72u);
    // The frame is eight prefix bytes and then the head. The first prefix byte is 0x48, which is
    // 72, the asserted head length, and the other seven are zero. The empty body adds nothing.
    EXPECT_EQ(r.out, std::string("\x48\0\0\0\0\0\0\0", 8) + head);
}

TEST(JobMode, EveryReachableDeclineReason) {
    TempDir dir;
    const std::string separators = dir.write("sep.js", "// a\xE2\x80\xA8 b\nlet x = 1;\n");
    const std::string text_file = dir.write("notes.txt", "plain words\n");
    const std::string ql_file = dir.write("query.ql", "predicate p() { any() }\n");
    std::string slow;  // nested template-argument ambiguity: far beyond the five-second budget
    // 499,999 pairs plus the newline make a file of 999,999 bytes.
    for (int i = 0; i < 499'999; ++i) slow += "a<";
    slow += "\n";
    const std::string slow_file = dir.write("slow.cpp", slow);
    struct Case {
        std::string path;
        std::string language;
        std::string reason;
    };
    // Both property-name rows show the match ignores letter case and accepts backslash paths. A
    // trailing slash and the directory itself count as unreadable.
    const std::vector<Case> cases = {
        {"/src/Constructor", "javascript", "the file name shadows an object property"},
        {"C:\\src\\__PROTO__", "javascript", "the file name shadows an object property"},
        {dir.path().string() + "/missing.py", "python", "the file could not be read"},
        {dir.path().string() + "/", "python", "the file could not be read"},
        {dir.path().string(), "python", "the file could not be read"},
        {separators, "javascript", "the file has Unicode line separators"},
        {text_file, "python", "the regex outline is not native"},
        {ql_file, "ql", "no native grammar for the language"},
        {slow_file, "cpp", "the parse ran over its budget"},
    };
    std::string input;
    // Job ids are the row indexes starting from 0, so frame i is checked against row i's reason.
    for (std::size_t i = 0; i < cases.size(); ++i) input += job_line(i, cases[i].path, "rel", cases[i].language);
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    bool complete = false;
    const auto frames = parse_frames(r.out, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(frames.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(frames[i].head, declined(i, cases[i].reason)) << cases[i].path;
        EXPECT_EQ(frames[i].body, "");
    }
}

// Only an ordinary file is read: nothing else a job names may block the loop, read without end,
// swallow the job stream or read a file the job did not name; links to ordinary files still work.
TEST(JobMode, OnlyOrdinaryFilesAreRead) {
    TempDir dir;
    const std::string plain = dir.write("plain", "x = 1\n");
    const std::string link = (dir.path() / "link.py").string();
    std::filesystem::create_symlink(plain, link);
    const auto specials = special_paths(dir, plain);
    std::string input;
    for (std::size_t i = 0; i < specials.size(); ++i) input += job_line(i, specials[i].path, "r.py", "python");
    const std::uint64_t last = specials.size();
    // The symlink job comes last, with an id equal to the number of special paths, and it is the
    // only job expected to succeed.
    input += job_line(last, link, "link.py", "python");
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), specials.size() + 1);
    for (std::size_t i = 0; i < specials.size(); ++i) {
        EXPECT_EQ(frames[i].head, declined(i, "the file could not be read")) << specials[i].what;
    }
    EXPECT_NE(frames[last].head.find("\"ok\":true"), std::string::npos) << frames[last].head;
}

TEST(JobMode, AnswersWithoutAnOutline) {
    TempDir dir;
    const std::string empty = dir.write("empty.py", "");
    const std::string text_file = dir.write("notes.txt", "plain words\r\nmore\n");
    const std::string constructor_js = dir.write("constructor.txt", "");
    const std::string input = job_line(1, empty, "empty.py", "python") +
                              job_line(2, text_file, "notes.txt", "markdown") +
                              job_line(3, constructor_js, "constructor.txt", "javascript");
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.status, 0);
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), 3u);
    // An empty file still counts one line. In notes.txt, the CRLF and the final LF give three
    // lines. constructor.txt has an extension and is served, not declined.
    EXPECT_EQ(frames[0].head, answer_without_outline(1, "empty.py", "python", 1));
    EXPECT_EQ(frames[1].head, answer_without_outline(2, "notes.txt", "markdown", 3));
    EXPECT_EQ(frames[2].head, answer_without_outline(3, "constructor.txt", "javascript", 1));
    for (const auto& f : frames) EXPECT_EQ(f.body, "");
}

TEST(JobMode, SizeLimitInUtf16Units) {
    TempDir dir;
    // A Python comment: "#", filler, line feed; the "é" makes UTF-8 and UTF-16 lengths differ.
    auto file_of_units = [&](const std::string& name, std::size_t units) {
        std::string text = "#\xC3\xA9";
        text.append(units - 3, 'x');
        text += '\n';
        return dir.write(name, text);
    };
    // Exactly 1,048,576 units is accepted. One more unit is declined for Python but still answered
    // for JSON, with lineCount 2 because the text ends in a newline.
    const std::string fits = file_of_units("fits.py", 1'048'576);
    const std::string over = file_of_units("over.py", 1'048'577);
    const std::string input = job_line(1, fits, "fits.py", "python") + job_line(2, over, "over.py", "python") +
                              job_line(3, over, "over.py", "json");
    const auto r = run_tarnid({}, input);
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(frames[0].head.find("\"ok\":true"), std::string::npos);
    EXPECT_EQ(frames[1].head, declined(2, "the regex outline is not native"));
    EXPECT_EQ(frames[2].head, answer_without_outline(3, "over.py", "json", 2));
}

TEST(JobMode, LineHandling) {
    TempDir dir;
    const std::string missing = dir.path().string() + "/missing.c";
    const std::string job = job_line(5, missing, "m.c", "c");
    const std::string bare = job.substr(0, job.size() - 1);  // without its line feed
    // The lines in order are: empty, carriage returns only, the job after a space, uppercase J, an
    // unknown prefix, j plus spaces ending in two carriage returns, and the job with no final line
    // feed.
    const std::string input = "\n" + std::string("\r\r\n") + " " + bare + "\n" + "J" + bare.substr(1) + "\n" +
                              "x whatever\n" + "j  " + bare.substr(1) + " \r\r\n" + bare;
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), 2u);  // the blank-prefixed job and the last line without a line feed
    for (const auto& f : frames) EXPECT_EQ(f.head, declined(5, "the file could not be read"));
}

TEST(JobMode, UnreadableJobLines) {
    const std::string good = "{\"id\":1,\"absPath\":\"/nonexistent\",\"relPath\":\"r\",\"language\":\"c\",\"wantDocSummaries\":false}";
    struct Case {
        std::string text;  // after the "j"
        std::string message;
    };
    // Columns count within the text after the j. The array form needs exactly five elements, so
    // four is too short and six leaves a trailing character. Two good objects in a row fail at the
    // first byte of the second.
    const std::vector<Case> cases = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{}", "missing field `id` at line 1 column 2"},
        {"{\"id\":1,\"relPath\":\"r\",\"language\":\"c\",\"wantDocSummaries\":true}",
         "missing field `absPath` at line 1 column 61"},
        {"{\"id\":1,\"id\":2}", "duplicate field `id` at line 1 column 12"},
        {"[1,\"a\",\"b\",\"c\"]", "invalid length 4, expected struct Job with 5 elements at line 1 column 15"},
        {"[1,\"a\",\"b\",\"c\",true,5]", "trailing characters at line 1 column 21"},
        {good + good, "trailing characters at line 1 column " + std::to_string(good.size() + 1)},
        {"5", "invalid type: integer `5`, expected struct Job at line 1 column 1"},
        {"\"x\"", "invalid type: string \"x\", expected struct Job at line 1 column 3"},
    };
    std::string input;
    std::string expected_err;
    for (const auto& c : cases) {
        input += "j" + c.text + "\n";
        expected_err += "tarnid-parse: unreadable job line: " + c.message + "\n";
    }
    input += "j" + good + "\n";  // the loop goes on after unreadable lines
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, expected_err);
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].head, declined(1, "the file could not be read"));
}

TEST(JobMode, ArrayFormAndExtraKeysAreServed) {
    // The positional form follows field order. The object form reorders its keys, carries an
    // unknown nested key that is ignored, and uses the largest 64-bit id.
    const std::string input =
        "j[3,\"/nonexistent\",\"r\",\"c\",false]\n"
        "j{\"extra\":{\"deep\":[1,2,{}]},\"wantDocSummaries\":true,\"language\":\"c\",\"relPath\":\"r\",\"absPath\":\"/nonexistent\",\"id\":18446744073709551615}\n";
    const auto r = run_tarnid({}, input);
    EXPECT_EQ(r.err, "");
    const auto frames = parse_frames(r.out);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].head, declined(3, "the file could not be read"));
    EXPECT_EQ(frames[1].head, declined(18446744073709551615ull, "the file could not be read"));
}

TEST(JobMode, InvalidUtf8EndsTheLoopWithStatusOne) {
    const std::string job = job_line(1, "/nonexistent", "r", "c");
    // The invalid byte sits on a line that would otherwise be ignored, yet it stops the loop with
    // status 1 before the second job is read.
    const auto r = run_tarnid({}, job + "x\xFF\n" + job);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnid-parse: input failed: stream did not contain valid UTF-8\n");
    EXPECT_EQ(parse_frames(r.out).size(), 1u);  // frames written before stay written
}

TEST(JobMode, EmptyInput) {
    // No lines at all: status 0 and nothing on either stream.
    const auto r = run_tarnid({}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace tarnid
