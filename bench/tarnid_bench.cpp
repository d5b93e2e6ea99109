// Digest throughput over a corpus manifest, the parse-only floor over the same files with the same
// grammars and parser, and the time spent in each stage of the analysis.
//
// usage: tarnid_bench MANIFEST   (lines "language<TAB>absolute path", see make_corpus.py)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/context.h"
#include "analysis/parse.h"
#include "driver/run_job.h"
#include "cli/digest.h"
#include "file_read.h"
#include "js/text.h"
#include "lang/path_language.h"
#include "tables.h"
#include "utf8.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountingSink final : public tarnid::ByteSink {
public:
    bool write(std::string_view bytes, std::string&) override {
        lines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        last_ = bytes;
        return true;
    }
    bool flush(std::string&) override { return true; }
    std::size_t lines() const { return lines_; }
    const std::string& last() const { return last_; }

private:
    std::size_t lines_ = 0;
    std::string last_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long peak_rss_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MANIFEST\n", argv[0]);
        return 2;
    }
    const std::string manifest_path = argv[1];
    std::string error;
    const auto manifest = tarnid::read_file_bytes(manifest_path, &error);
    if (!manifest) {
        std::fprintf(stderr, "%s: %s\n", manifest_path.c_str(), error.c_str());
        return 1;
    }
    std::vector<std::string> paths;
    for (std::size_t at = 0; at < manifest->size();) {
        std::size_t end = manifest->find('\n', at);
        if (end == std::string::npos) end = manifest->size();
        const std::string line = manifest->substr(at, end - at);
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos) paths.push_back(line.substr(tab + 1));
        at = end + 1;
    }
    std::uint64_t bytes = 0;
    for (const auto& p : paths) {
        if (const auto b = tarnid::read_file_bytes(p)) bytes += b->size();
    }
    tarnid::tables();  // loaded once, outside both timings

    // The digest mode, exactly as the command runs it (the root does not matter: paths are absolute).
    tarnid::StageTimes stages;
    Clock::duration digest_time;
    std::string totals;
    {
        tarnid::AnalysisContext context;
        context.stage_times = &stages;
        CountingSink sink;
        const auto start = Clock::now();
        tarnid::run_digest(context, "/", manifest_path, sink, stderr, tarnid::run_job);
        digest_time = Clock::now() - start;
        totals = sink.last();
    }
    const long digest_rss = peak_rss_kib();

    // The floor: read, decode, detect the language, index and parse the files the digest parses.
    Clock::duration parse_time{};
    std::size_t parsed = 0;
    {
        tarnid::AnalysisContext context;
        const auto& keys = tarnid::tables().grammarKeys;
        const auto start = Clock::now();
        for (const auto& p : paths) {
            auto raw = tarnid::read_file_bytes(p);
            if (!raw) continue;
            const std::string text = tarnid::decode_utf8_lossy(std::move(*raw));
            if (text.empty() || tarnid::utf16_len(text) >= tarnid::kFirstRefusedLength) continue;
            const std::string language = tarnid::path_language(p, text);
            if (std::find(keys.begin(), keys.end(), tarnid::grammar_key_of(language)) == keys.end()) continue;
            const auto index = tarnid::build_text_index(text);
            if (tarnid::parse_text(context, language, index).tree) ++parsed;
        }
        parse_time = Clock::now() - start;
    }

    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("corpus: %zu files, %.1f MB\n", paths.size(), mb);
    std::printf("digest: %.2f s, %.0f files/s, %.2f MB/s, peak memory %.1f MiB\n  %s", seconds(digest_time),
                static_cast<double>(paths.size()) / seconds(digest_time), mb / seconds(digest_time),
                static_cast<double>(digest_rss) / 1024.0, totals.c_str());
    std::printf("parse only: %.2f s (%zu files parsed), %.2f MB/s\n", seconds(parse_time), parsed,
                mb / seconds(parse_time));
    std::printf("ratio digest / parse only: %.2f\n", seconds(digest_time) / seconds(parse_time));
    std::printf("time per stage (inside the digest run):\n");
    for (std::size_t i = 0; i < stages.total.size(); ++i) {
        const double s = seconds(stages.total[i]);
        std::printf("  %-14s %8.2f s  %5.1f%%\n", std::string(tarnid::kStageNames[i]).c_str(), s,
                    100.0 * s / seconds(digest_time));
    }
    return 0;
}
