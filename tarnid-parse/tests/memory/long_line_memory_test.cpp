// A one-line file of a few thousand declarations, or of one list of a hundred thousand names: the
// digest and a job of it keep their answer and their peak memory stays within a fixed allowance
// over a bare parse of the same file (read, UTF-16, parse, free), each measured as the peak of a
// process of its own. Memory that grows with the records of a line times its length (a copy of the
// line per record) shows up here as hundreds of megabytes; several copies and records of each
// name of a wide list as a hundred.
//
// The hashes were pinned with the program as it was before that memory was cut; the answers must
// not change. Under sanitizers peak memory says nothing, so only the answers are checked there.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/bare_parse.h"
#include "support/frames.h"
#include "support/no_budget.h"
#include "support/run_process.h"
#include "support/temp_dir.h"
#include "wyhash.h"

namespace tarnid {
namespace {

using testing::job_line;
using testing::parse_frames;
using testing::run_process;
using testing::run_tarnid;
using testing::TempDir;

// The allowance over the bare parse. The program as it was took 330 to 540 MB over it for these
// files (a bare parse takes 9 to 17 MB).
constexpr long kAllowanceKiB = 64'000'000 / 1024;  // 64 MB
constexpr int kDeclarations = 3000;

std::string one_line(std::string (*declaration)(int)) {
    std::string text;
    for (int i = 0; i < kDeclarations; ++i) text += declaration(i) + ' ';
    text.back() = '\n';
    return text;
}

struct Case {
    const char* file;
    const char* language;
    std::string (*declaration)(int);
    const char* hash;  // of the answer to job 0 of the file, doc summaries on
};

const Case kCases[] = {
    {"exported_functions.ts", "typescript",
     [](int i) {
         const std::string n = std::to_string(i);
         return "export function f" + n + "(x: number): number { return x + " + n + "; }";
     },
     "b96d29880d1d1a72"},
    {"functions.c", "c",
     [](int i) {
         const std::string n = std::to_string(i);
         return "int f" + n + "(int x) { return x + " + n + "; }";
     },
     "0c8332a46c30f6a5"},
    {"rules.css", "css",
     [](int i) {
         const std::string n = std::to_string(i);
         return ".r" + n + " { color: red; margin: " + n + "px; }";
     },
     "2039c4f08f7520ad"},
};

std::string hex16(std::uint64_t v) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

void expect_within_allowance(const char* what, long peak_kib, long bare_kib) {
    std::printf("[ memory ] %s peak %ld KiB, bare parse %ld KiB, over it %ld KiB (allowance %ld KiB)\n", what,
                peak_kib, bare_kib, peak_kib - bare_kib, kAllowanceKiB);
#ifdef TARNID_SANITIZED
    std::printf("[ memory ] not compared in a build with sanitizers\n");
#else
    EXPECT_GT(bare_kib, 0);
    EXPECT_LE(peak_kib, bare_kib + kAllowanceKiB) << what;
#endif
}

// The digest and a job of one file: the answer is the pinned one, the peaks within the allowance.
void expect_answer_within_allowance(const char* file, const char* language, const std::string& text,
                                    const char* hash) {
    SCOPED_TRACE(file);
    TempDir dir;
    const std::string path = dir.write(file, text);

    const auto bare = run_process({"/proc/self/exe", "--bare-parse", path});
    ASSERT_EQ(bare.status, 0) << bare.err;

    const std::string manifest = dir.write("manifest.tsv", std::string(language) + '\t' + file + '\n');
    const auto digest = run_tarnid({"--digest", dir.path().string(), manifest});
    EXPECT_EQ(digest.status, 0) << digest.err;
    EXPECT_EQ(digest.out, std::string(hash) + ' ' + file + "\ntotal 1 answered, 0 declined, digest " + hash + '\n');
    expect_within_allowance("digest", digest.peak_kib, bare.peak_kib);

    const auto job = run_tarnid({}, job_line(0, path, file, language, true));
    EXPECT_EQ(job.status, 0) << job.err;
    const auto frames = parse_frames(job.out);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(hex16(wyhash_bytes(frames[0].head + frames[0].body)), hash);
    expect_within_allowance("job", job.peak_kib, bare.peak_kib);
}

TEST(LongLineMemory, DigestAndJobKeepTheAnswerWithinTheAllowance) {
    for (const Case& c : kCases) expect_answer_within_allowance(c.file, c.language, one_line(c.declaration), c.hash);
}

// "{prefix}a0,a1,...{suffix}" with `count` names.
std::string wide_list(const char* prefix, int count, const char* suffix) {
    std::string text = prefix;
    for (int i = 0; i < count; ++i) text += (i ? ",a" : "a") + std::to_string(i);
    return text + suffix;
}

// Each exported name becomes an export entry, a symbol record and a tuple of the symbols text, and
// a re-exported one an import specifier too. The program as it was took 105 and 85 MB over the
// bare parse for these files.
TEST(LongLineMemory, WideExportListsWithinTheAllowance) {
    expect_answer_within_allowance("reexports.js", "javascript", wide_list("export {", 135000, "} from \"m\"\n"),
                                   "90c57cc8839fc3fa");
    expect_answer_within_allowance("module_exports.js", "javascript",
                                   wide_list("module.exports = {", 135000, "}\n"), "8591a56b2674c5e5");
}

}  // namespace
}  // namespace tarnid

// With "--bare-parse FILE" the binary is the bare parse the peaks are compared with, so that it
// runs as a process of its own, as the program under test does.
int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--bare-parse") {
        const auto parsed = tarnid::testing::bare_parse(argv[2], tarnid::testing::kUnreachableBudget);
        if (!parsed.error.empty()) std::fprintf(stderr, "%s: %s\n", argv[2], parsed.error.c_str());
        return parsed.error.empty() ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
