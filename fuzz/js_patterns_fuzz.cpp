// JavaScript-syntax patterns: every built-in pattern over any subject text, and the translation of
// any pattern text. No crash, spans that lie inside the text on code-point boundaries, and no
// super-linear time: a run over its time bound is reported as a failure.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "js/patterns.h"
#include "js/regex.h"
#include "panic.h"
#include "support/processor_time.h"
#include "utf8.h"

using namespace tarnid;
using fuzzsupport::check;

namespace {

bool onBoundary(std::string_view text, std::size_t at) {
    return at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

void checkSpan(std::string_view text, const RegexSpan& span, std::string_view pattern) {
    check(span.start <= span.end && span.end <= text.size(), "a span outside the text", pattern);
    check(onBoundary(text, span.start) && onBoundary(text, span.end), "a span inside a code point", pattern);
}

void exercise(const JsRegex& re, std::string_view text) {
    const std::string& name = re.js_pattern();
    std::size_t matches = 0;
    std::size_t lastEnd = 0;
    for (const RegexSpan span : re.find_iter(text)) {
        checkSpan(text, span, name);
        check(span.start >= lastEnd, "matches overlap", name);
        lastEnd = span.end;
        ++matches;
    }
    check(re.is_match(text) == (matches > 0), "is_match disagrees with the matches", name);
    if (const auto groups = re.captures(text)) {
        check(groups->size() == re.group_count() && (*groups)[0].has_value(), "wrong capture slots", name);
        for (const auto& group : *groups) {
            if (group) checkSpan(text, *group, name);
        }
    }
    check(re.split(text).size() == matches + 1, "split disagrees with the matches", name);
    (void)re.replace_all(text, "$1");
}

// All patterns over 16 KiB take about 60 ms in the sanitizer build; the bound is linear in the
// size with a wide margin, so only work that grows faster than the text trips it.
std::chrono::nanoseconds timeBound(std::size_t size) {
    return std::chrono::milliseconds(250) + std::chrono::microseconds(50) * size;
}

// The sample files as subjects, and the built-in patterns as pattern texts.
void writeSeeds(const char* dir) {
    for (const auto& sample : std::filesystem::directory_iterator(FUZZ_SAMPLES_DIR)) {
        fuzzsupport::writeSeed(dir, "subject-" + sample.path().filename().string(), 0,
                               fuzzsupport::readFile(sample.path()));
    }
    for (const BuiltinPattern& pattern : builtin_patterns()) {
        const unsigned char selector = pattern.regex->multiline() ? 3 : 1;
        fuzzsupport::writeSeed(dir, "pattern-" + std::string(pattern.name), selector, pattern.regex->js_pattern());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = fuzzsupport::seedDirectoryRequested()) {
        writeSeeds(dir);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<BuiltinPattern> builtins = builtin_patterns();
    if (size == 0) return -1;
    const std::string text = decode_utf8_lossy(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto started = tarnid::testing::thread_processor_time();
    if (data[0] & 1) {
        // The rest is a pattern: translated always, and searched in itself when it compiles.
        check(!translate_js_regex(text).empty() || text.empty(), "an empty translation");
        try {
            const JsRegex re = data[0] & 2 ? compile_js_regex_multiline(text) : compile_js_regex(text);
            exercise(re, text);
        } catch (const InternalFailure&) {
            // A pattern that does not compile is refused; the built-in ones all compile.
        }
    } else {
        for (const BuiltinPattern& pattern : builtins) {
            check(pattern.regex != nullptr, "a built-in pattern does not compile", pattern.name);
            exercise(*pattern.regex, text);
        }
    }
    check(tarnid::testing::thread_processor_time() - started < timeBound(size), "over the time bound");
    return 0;
}
