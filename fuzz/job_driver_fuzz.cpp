// The job driver on arbitrary file contents for every language the grammar registry has: the first
// byte picks the language, the rest is the file. Every job gets one whole frame whose head is a
// JSON object carrying the job's id, whose body is whole minhash blocks, and no internal failure.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/context.h"
#include "driver/run_job.h"
#include "byte_streams.h"
#include "cli/job_loop.h"
#include "fuzz_support.h"
#include "lang/path_language.h"
#include "support/frames.h"
#include "tables.h"

using namespace tarnid;
using fuzzsupport::check;

namespace {

struct Target {
    std::string language;
    std::string fileName;  // a name whose path language is `language`, where one is known
};

// Every grammar language ("tsx" is served as "typescript"), or only FUZZ_LANGUAGE when it is set,
// with a file name taken from the sample files of the tests.
std::vector<Target> targets() {
    std::vector<std::string> languages;
    for (const std::string& key : tables().grammarKeys) languages.push_back(key == "tsx" ? "typescript" : key);
    if (const char* only = std::getenv("FUZZ_LANGUAGE")) {
        if (std::find(languages.begin(), languages.end(), only) == languages.end()) {
            std::fprintf(stderr, "FUZZ_LANGUAGE: no grammar named %s\n", only);
            std::exit(2);
        }
        languages.assign(1, only);
    }
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    std::vector<Target> result;
    for (const std::string& language : languages) {
        std::string name = "input." + language;
        for (const auto& sample : std::filesystem::directory_iterator(FUZZ_SAMPLES_DIR)) {
            const std::string candidate = sample.path().filename().string();
            if (path_language("/x/" + candidate, "") == language) name = candidate;
        }
        result.push_back({language, name});
    }
    return result;
}

std::uint32_t lengthAt(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// Each sample file behind the byte that selects its language.
void writeSeeds(const std::vector<Target>& all, const char* dir) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::filesystem::path sample = std::filesystem::path(FUZZ_SAMPLES_DIR) / all[i].fileName;
        if (!std::filesystem::exists(sample)) continue;
        const std::string text = fuzzsupport::readFile(sample);
        fuzzsupport::writeSeed(dir, all[i].language, static_cast<unsigned char>(i), text);
        fuzzsupport::writeSeed(dir, all[i].language + "-docs", static_cast<unsigned char>(i | 0x80), text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = fuzzsupport::seedDirectoryRequested()) {
        writeSeeds(targets(), dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<Target> all = targets();
    static std::unique_ptr<AnalysisContext> context = std::make_unique<AnalysisContext>();
    static std::uint64_t nextId = 1;
    if (size == 0) return -1;
    const Target& target = all[data[0] % all.size()];
    const std::filesystem::path file = fuzzsupport::scratchDirectory() / target.fileName;
    fuzzsupport::writeFile(file, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    const std::uint64_t id = nextId++;
    MemoryLineSource in(testing::job_line(id, file.string(), target.fileName, target.language, data[0] & 0x80));
    MemoryByteSink out;
    fuzzsupport::MemoryFile diagnostics;
    const int status = serve_jobs(in, out, diagnostics.get(), context, run_job);
    const std::string said = diagnostics.take();
    check(status == 0 && said.empty(), "the job did not run cleanly", said);

    const std::string& bytes = out.bytes();
    check(bytes.size() >= 8, "no frame");
    const std::uint32_t headLength = lengthAt(bytes, 0);
    const std::uint32_t bodyLength = lengthAt(bytes, 4);
    check(bytes.size() == 8 + std::size_t{headLength} + bodyLength, "the frame lengths do not add up");
    check(bodyLength % 512 == 0, "the body is not whole minhash blocks");
    const std::string head = bytes.substr(8, headLength);
    const nlohmann::json parsed = nlohmann::json::parse(head, nullptr, false);
    check(parsed.is_object(), "the head is not a JSON object", head);
    check(parsed.value("id", std::uint64_t{0}) == id, "the head carries another id", head);
    const bool declined = parsed.value("declined", false);
    if (declined) {
        check(bodyLength == 0, "a declined frame has a body", head);
        check(parsed.value("error", "") != "the native analysis panicked", "internal failure", head);
    }
    return 0;
}
