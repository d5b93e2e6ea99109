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

}  // namespace
}  // namespace tarnid
