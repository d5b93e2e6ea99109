// "show" in process: the first front test runs at once.
#include <gtest/gtest.h>

#include "show.h"
#include "sim_fixture.h"

namespace {

using namespace testsupport;

class Show : public SimTest {};

TEST_F(Show, AnApplicationAlreadyInFrontAnswersWithoutWaiting) {
    use(desktopFromFile("show.json"));
    const ostrel::Json target = {{"kind", "app"}, {"id", "com.example.editor"}};
    // With a poll interval before the first test, ten shows would take at least 500 ms.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) ostrel::show(target);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

}  // namespace
