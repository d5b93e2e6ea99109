// The job driver in-process: gates, line counting and the two languages of a job.
#include "driver/run_job.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tarnid {
namespace {

using testing::TempDir;

std::string member(const std::string& head, const std::string& key) {
    const std::string marker = "\"" + key + "\":";
    const std::size_t at = head.find(marker);
    if (at == std::string::npos) return "<absent>";
    const std::size_t start = at + marker.size();
    std::size_t end = start;
    if (head[start] == '"') {
        end = start + 1;
        while (head[end] != '"') end += head[end] == '\\' ? 2 : 1;
        ++end;
    } else {
        while (end < head.size() && head[end] != ',' && head[end] != '}') ++end;
    }
    return head.substr(start, end - start);
}

JobOutcome run(AnalysisContext& context, const std::string& path, const std::string& language) {
    Job job;
    job.id = 9;
    job.absPath = path;
    job.relPath = "rel";
    job.language = language;
    return run_job(context, job);
}

TEST(RunJob, LineCounts) {
    TempDir dir;
    AnalysisContext context;
    struct Case {
        std::string text;
        std::string count;
    };
    for (const Case& c : {Case{"a\nb\n", "3"}, Case{"a\r\nb", "2"}, Case{"", "1"}, Case{"\r", "1"},
                          Case{"x\n\n\n", "4"}}) {
        const JobOutcome o = run(context, dir.write("f.py", c.text), "python");
        ASSERT_EQ(o.kind, JobOutcome::Kind::answered) << c.text;
        EXPECT_EQ(member(o.head, "lineCount"), c.count) << c.text;
    }
}

TEST(RunJob, PathLanguageGatesTheParseAndJobLanguageTheIdentifiers) {
    TempDir dir;
    AnalysisContext context;
    const std::string py = dir.write("m.py", "def compute_total(items):\n    return items\n");
    const std::string txt = dir.write("m.txt", "def compute_total(items):\n");
    const std::string ts = dir.write("m.ts", "let value: number = 1;\n");

    // A non-code job language on a Python path: parsed, but no identifiers.
    const JobOutcome markdown = run(context, py, "markdown");
    ASSERT_EQ(markdown.kind, JobOutcome::Kind::answered);
    EXPECT_EQ(member(markdown.head, "identifiersJson"), "\"[]\"");
    EXPECT_TRUE(context.grammars.count("python"));

    const JobOutcome python = run(context, py, "python");
    ASSERT_EQ(python.kind, JobOutcome::Kind::answered);
    EXPECT_NE(member(python.head, "identifiersJson").find("compute_total"), std::string::npos);

    EXPECT_EQ(run(context, txt, "python").reason, "the regex outline is not native");
    EXPECT_EQ(run(context, txt, "markdown").kind, JobOutcome::Kind::answered);

    // ".ts" passes the gate through the grammar key "tsx" and parses as "typescript".
    EXPECT_EQ(run(context, ts, "typescript").kind, JobOutcome::Kind::answered);
    EXPECT_TRUE(context.grammars.count("typescript"));
}

TEST(RunJob, InvalidBytesAreReplacedButLineSeparatorsDecline) {
    TempDir dir;
    AnalysisContext context;
    const JobOutcome replaced = run(context, dir.write("a.py", "name = 'a\xFF'\n"), "python");
    EXPECT_EQ(replaced.kind, JobOutcome::Kind::answered);
    EXPECT_EQ(run(context, dir.write("b.py", "# \xE2\x80\xA9\nx = 1\n"), "python").reason,
              "the file has Unicode line separators");
    // The base-name guard needs no file at all, and only whole names count.
    EXPECT_EQ(run(context, "/no/such/dir/__proto__", "python").reason, "the file name shadows an object property");
    EXPECT_EQ(run(context, "/no/such/dir/constructor.js", "javascript").reason, "the file could not be read");
}

// The stages that read the tree run before the symbol records, but a decline of theirs still comes
// after the declines of the symbol records and the doc summaries.
TEST(RunJob, DeclinesInTheOrderOfTheStages) {
    TempDir dir;
    AnalysisContext context;
    const std::string grin = "\xF0\x9F\x98\x80";  // two UTF-16 units
    const std::string body = "    a = 1\n    b = 2\n    c = 3\n    d = 4\n    return a\n";
    // A Python path gives no regex literal spans, which a "typescript" job needs for the
    // six-line function's token signature.
    struct Case {
        const char* what;
        std::string text;
        std::string_view reason;
    };
    const Case cases[] = {
        {"token signatures alone", "def f():\n" + body, "regex literal spans are missing"},
        {"doc summary cut", "def f():\n    \"\"\"" + std::string(76, 'a') + grin + "bbbb\"\"\"\n" + body,
         "a cut would split a surrogate pair"},
        {"signature cut", "def f(" + std::string(110, 'a') + grin + std::string(10, 'b') + "):\n" + body,
         "a cut would split a surrogate pair"},
    };
    for (const Case& c : cases) {
        Job job;
        job.absPath = dir.write("m.py", c.text);
        job.relPath = "m.py";
        job.language = "typescript";
        job.wantDocSummaries = true;
        const JobOutcome o = run_job(context, job);
        EXPECT_EQ(o.kind, JobOutcome::Kind::declined) << c.what;
        EXPECT_EQ(o.reason, c.reason) << c.what;
    }
}

}  // namespace
}  // namespace tarnid
