// A whole job over a real file of every available grammar.
#include <gtest/gtest.h>


#include "driver/run_job.h"
#include "support/samples.h"

namespace tarnid {
namespace {

// Each sample file runs through one context, so whatever that context keeps from an earlier
// grammar is still in place when the next sample runs.
TEST(Samples, EveryGrammarGivesAnOutlinedAnswerWithItsMinhashBlocks) {
    AnalysisContext context;
    for (const testing::SampleFile& s : testing::kSampleFiles) {
        Job job;
        job.id = 1;
        job.absPath = testing::sample_path(s);
        job.relPath = s.file;
        job.language = s.language;
        job.wantDocSummaries = true;
        const JobOutcome o = run_job(context, job);
        ASSERT_EQ(o.kind, JobOutcome::Kind::answered) << s.file << ": " << o.reason;
        EXPECT_NE(o.head.find("\"outlined\":true"), std::string::npos) << s.file;
        // Minhash blocks must lie back to back in the body. Each head entry "minhash":[offset,512]
        // has to start where the one before it ended, giving offsets 0, 512, 1024 and so on, and
        // together their lengths must equal the body size.
        std::uint64_t expected_offset = 0;
        const std::string marker = "\"minhash\":[";
        // The search restarts at at + 1, past the marker just found, so each occurrence is visited
        // once. A head with no marker leaves the expected body size at zero.
        for (std::size_t at = o.head.find(marker); at != std::string::npos; at = o.head.find(marker, at + 1)) {
            const std::size_t start = at + marker.size();
            const std::size_t comma = o.head.find(',', start);
            const std::size_t close = o.head.find(']', comma);
            EXPECT_EQ(o.head.substr(start, comma - start), std::to_string(expected_offset)) << s.file;
            EXPECT_EQ(o.head.substr(comma + 1, close - comma - 1), "512") << s.file;
            expected_offset += 512;
        }
        EXPECT_EQ(o.body.size(), expected_offset) << s.file;
    }
}

}  // namespace
}  // namespace tarnid
