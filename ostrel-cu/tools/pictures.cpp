// Renders pictures for people to look at: a strip of overlay frames while the mote glides, the
// screen with the mote on it, and a capture of the simulated desktop (the built-in one, or the
// scenario named by OSTREL_SIM_SCENARIO). Usage: ostrel-cu-pictures OUTPUT_DIRECTORY
#include <cstdio>
#include <fstream>
#include <string>

#include "capture.h"
#include "globals.h"
#include "overlay.h"
#include "platform/dispatch.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "sim/current.h"

namespace {

bool writePng(const std::string& path, const platform::Image& image) {
    const auto png = platform::pngRepresentation(image);
    if (!png) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    std::printf("%s (%d x %d)\n", path.c_str(), image.width, image.height);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel-cu-pictures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    const sim::Environment environment = sim::startFromEnvironment();
    ostrel::resetGlobals();
    ostrel::buildOverlay();
    ostrel::Overlay& mote = *ostrel::overlay;

    // A jump to (300, 300), then a glide to (700, 420): every fourth step of the first 48, side by
    // side on a dark strip.
    mote.move(300, 300);
    mote.move(700, 420);
    constexpr int kFrames = 12;
    platform::Image strip;
    {
        const auto first = [&] {
            mote.window->displayIfNeeded();
            return mote.window->record()->backing;
        }();
        platform::GraphicsContext context(first.width * kFrames, first.height, 1);
        context.setFillColor(platform::colorFromRGB(0x1d2433));
        context.fillRect(platform::makeRect(0, 0, first.width * kFrames, first.height));
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int step = 0; step < 4; ++step) ostrel::stepOverlay(ostrel::overlay);
            mote.window->displayIfNeeded();
            const platform::Image& backing = mote.window->record()->backing;
            context.drawImage(platform::makeRect(frame * backing.width, 0, backing.width, backing.height), backing);
        }
        strip = context.image();
    }
    bool ok = writePng(dir + "/overlay-glide.png", strip);
    {
        // The last frame again, six times larger.
        platform::GraphicsContext large(96 * 6, 96 * 6, 6);
        large.setFillColor(platform::colorFromRGB(0x1d2433));
        large.fillRect(mote.view->bounds());
        mote.view->draw(large, false);
        ok = writePng(dir + "/overlay-large.png", large.image()) && ok;
    }

    // The screen as a person sees it (the mote included), then a capture, which never shows it.
    const auto screens = environment.desktop->screens();
    if (const auto screen = environment.desktop->renderDisplay(screens.empty() ? 0 : *screens.front().screenNumber)) {
        ok = writePng(dir + "/screen-with-overlay.png", *screen) && ok;
    }
    try {
        ok = writePng(dir + "/capture.png", ostrel::captureSC(nlohmann::json::object())) && ok;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "capture: %s\n", error.what());
        ok = false;
    }
    ostrel::overlay.reset();
    platform::globalQueue().stop();
    platform::releaseGraphicsCaches();
    return ok ? 0 : 1;
}
