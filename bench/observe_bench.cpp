// "observe" over generated trees of 2,500 and 3,000 elements on the simulated desktop: the time per
// request (the observation and its reply's text, as the request loop writes it) and per visited
// element, beside the same platform reads made without the program (the platform's share; the rest
// is the program's own).
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "globals.h"
#include "json_writer.h"
#include "observe.h"
#include "platform/accessibility.h"
#include "sim/current.h"

namespace {

// A window with `elements - 1` rows: every element is emitted.
std::shared_ptr<sim::Desktop> treeOf(int elements) {
    const nlohmann::json scenario = {
        {"apps", {{{"pid", 600}, {"bundleId", "com.example.big"}, {"name", "Big"}, {"active", true},
                   {"windows", {{{"number", 11}, {"title", "Rows"}, {"frame", {0, 0, 400, 800}},
                                 {"generate", {{"count", elements - 1},
                                               {"child", {{"id", "row-{i}"}, {"role", "AXRow"}, {"title", "Row {i}"},
                                                          {"frame", {0, 0, 400, 20}}, {"actions", {"AXPress"}}}}}}}}}}}}};
    return sim::Desktop::fromScenario(scenario);
}

// One "depth" member a node.
std::size_t depthMembers(const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = line.find("\"depth\":"); at != std::string::npos; at = line.find("\"depth\":", at + 1)) ++count;
    return count;
}

const ostrel::Json kRequest = {{"op", "observe"}, {"target", {{"kind", "window"}, {"id", "11"}}}};

// One request: the observation and its reply's text, the reply's values freed. Not inlined, so
// that bench/observe_callgrind.py can count its instructions alone.
[[gnu::noinline]] std::string requestOnce() {
    const ostrel::Json result = ostrel::observe(kRequest);
    return ostrel::serializeJSON(result).value();
}

void observeTree(benchmark::State& state) {
    sim::ScopedDesktop desktop(treeOf(static_cast<int>(state.range(0))));
    ostrel::resetGlobals();
    std::string line;
    for (auto _ : state) {
        line = requestOnce();
        benchmark::DoNotOptimize(line);
    }
    const std::size_t nodes = depthMembers(line);
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * nodes),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The platform calls one observation makes per emitted row, without building anything.
void platformReadsOnly(benchmark::State& state) {
    sim::ScopedDesktop desktop(treeOf(static_cast<int>(state.range(0))));
    static const std::vector<std::string> reads = {
        "AXRole", "AXHidden", "AXPosition", "AXSize", "AXSubrole", "AXValue", "AXDescription", "AXTitle",
        "AXEnabled", "AXFocused", "AXSelected", "AXExpanded", "AXURL", "AXPlaceholderValue", "AXHelp"};
    const int budget = std::min<int>(static_cast<int>(state.range(0)), ostrel::kMaxVisits);
    std::size_t visited = 0;
    for (auto _ : state) {
        const auto window = desktop->elementForKey(600, "window-11");
        std::vector<platform::AXUIElement> pending = {*window};
        visited = 0;
        while (!pending.empty() && static_cast<int>(visited) < budget) {
            const platform::AXUIElement element = pending.back();
            pending.pop_back();
            ++visited;
            std::optional<platform::AXAnyValue> value;
            for (const std::string& attribute : reads) platform::AXUIElementCopyAttributeValue(element, attribute, value);
            std::vector<std::string> actions;
            platform::AXUIElementCopyActionNames(element, actions);
            bool settable = false;
            platform::AXUIElementIsAttributeSettable(element, "AXFocused", settable);
            benchmark::DoNotOptimize(platform::CFHash(element));
            platform::AXUIElementCopyAttributeValue(element, "AXChildren", value);
            if (value) {
                if (const auto* children = std::get_if<std::vector<platform::AXUIElement>>(&*value)) {
                    pending.insert(pending.end(), children->rbegin(), children->rend());
                }
            }
        }
    }
    state.counters["nodes"] = static_cast<double>(visited);
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations() * visited),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(observeTree)->Arg(2500)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(platformReadsOnly)->Arg(2500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
