// ostrel-cu input costs: the tap callback per injected user event (idle, inside the take-over
// window, with recording on) and the round trip of an "act" click on the semantic and the
// coordinate path. The program's output lines go to /dev/null; the figures to standard output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "dispatcher.h"
#include "event_tap.h"
#include "globals.h"
#include "sim/current.h"

namespace {

// The click point (40, 20) used below falls inside the OK button's frame, which spans x 10 to 90
// and y 10 to 40.
constexpr const char* kScenario = R"({
  "displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "scale": 2, "main": true}],
  "apps": [{"pid": 600, "bundleId": "com.example.editor", "name": "Editor", "active": true, "windows": [
    {"number": 11, "title": "Form", "frame": [0, 0, 600, 400], "children": [
      {"id": "ok", "role": "AXButton", "title": "OK", "frame": [10, 10, 80, 30], "actions": ["AXPress"]},
      {"id": "name", "role": "AXTextField", "value": "", "frame": [10, 60, 300, 30], "focused": true}]}]}]
})";

// `desktop` is declared before `scope`, so the scope is built from a desktop that already exists.
// The globals are reset after both, so each benchmark starts with fresh shared state.
struct Desk {
    Desk() : desktop(sim::Desktop::fromScenario(nlohmann::json::parse(kScenario))), scope(desktop) {
        ostrel::resetGlobals();
    }
    std::shared_ptr<sim::Desktop> desktop;
    sim::ScopedDesktop scope;
};

// Every test event is a left-button mouse event at (40, 20), inside the OK button.
platform::CGEventRef userEvent(platform::CGEventType type) {
    auto event = platform::CGEventCreateMouseEvent(type, {40, 20}, platform::kCGMouseButtonLeft);
    return event;
}

// The take-over and recording flags are set under `stateLock` before the loop, so every callback
// sees the same state. The one event is built once and reused on every iteration.
void tapCallbackCost(benchmark::State& state, platform::CGEventType type, bool inAct, bool recordingOn) {
    Desk desk;
    {
        std::lock_guard lock(ostrel::stateLock);
        ostrel::actInFlight = inAct;
        ostrel::recording = recordingOn;
    }
    const auto event = userEvent(type);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::tapCallback({}, type, event, nullptr));
    }
    // Each iteration passes exactly one event, so the items count equals the iteration count.
    state.SetItemsProcessed(state.iterations());
}

void BM_TapCallback_MoveIdle(benchmark::State& state) { tapCallbackCost(state, platform::kCGEventMouseMoved, false, false); }
void BM_TapCallback_MoveDuringAct(benchmark::State& state) { tapCallbackCost(state, platform::kCGEventMouseMoved, true, false); }
void BM_TapCallback_MoveRecording(benchmark::State& state) { tapCallbackCost(state, platform::kCGEventMouseMoved, false, true); }
void BM_TapCallback_ClickRecording(benchmark::State& state) { tapCallbackCost(state, platform::kCGEventLeftMouseDown, false, true); }

void BM_TapCallback_OwnEvent(benchmark::State& state) {
    Desk desk;
    const auto event = userEvent(platform::kCGEventMouseMoved);
    // The event carries `ostrel::marker` in its source user data field, which is the case this
    // benchmark's name calls the program's own event.
    platform::CGEventSetIntegerValueField(event, platform::kCGEventSourceUserData, ostrel::marker);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::tapCallback({}, platform::kCGEventMouseMoved, event, nullptr));
    }
}

void actClick(benchmark::State& state, bool semantic) {
    Desk desk;
    // Only the semantic case maps "ok" to the button under the app's key. Desk has just reset the
    // globals, so in the coordinate case the map has no such entry and the request falls to its
    // "at" point.
    if (semantic) ostrel::elementMaps["app:com.example.editor"].insert_or_assign("ok", *desk.desktop->elementForKey(600, "ok"));
    const ostrel::Json request = {{"op", "act"},
                                  {"target", {{"kind", "app"}, {"id", "com.example.editor"}}},
                                  {"element", "ok"},
                                  {"action", {{"type", "click"}, {"at", {{"x", 40}, {"y", 20}}}}}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ostrel::dispatch(request));
    }
}

void BM_ActClick_Semantic(benchmark::State& state) { actClick(state, true); }
void BM_ActClick_Coordinate(benchmark::State& state) { actClick(state, false); }

// Each semantic click and each posted event is journalled in memory: bounded iteration counts.
BENCHMARK(BM_TapCallback_OwnEvent);
BENCHMARK(BM_TapCallback_MoveIdle);
BENCHMARK(BM_TapCallback_MoveDuringAct);
BENCHMARK(BM_TapCallback_MoveRecording);
// Recorded clicks and semantic clicks run a fixed 20000 iterations rather than an automatic count.
BENCHMARK(BM_TapCallback_ClickRecording)->Iterations(20000);
BENCHMARK(BM_ActClick_Semantic)->Iterations(20000);
// The coordinate round trip is reported in milliseconds over only 50 iterations.
BENCHMARK(BM_ActClick_Coordinate)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The program's own lines (take-overs, recorded clicks) would mix with the figures.
    const int figures = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    // The descriptor opened on /dev/null can be closed here because descriptor 1 now refers to it.
    close(null);
    // The saved descriptor is reopened as a stream through Linux's /proc/self/fd path, so only the
    // reporter writes to the real output.
    std::ofstream out("/proc/self/fd/" + std::to_string(figures));
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&out);
    // The reporter's errors go to the same saved stream as its figures, rather than to stderr.
    reporter.SetErrorStream(&out);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
