#include "capture.h"

#include <memory>
#include <optional>

#include "base64.h"
#include "error.h"
#include "overlay_window.h"
#include "target.h"
#include "values.h"
#include "platform/capture_access.h"
#include "platform/dispatch.h"
#include "platform/png.h"
#include "platform/screen_capture.h"
#include "platform/screens.h"
#include "platform/system.h"

namespace ostrel {

std::atomic<std::uint32_t> overlayWindowNumber{0};

namespace {

using platform::Image;
using platform::PlatformErrorDescription;
namespace sc = platform::capture;

constexpr auto kCaptureDeadline = std::chrono::seconds(3);

// A failure as plain values: the request queue makes the error object of it, so that no exception
// object is shared with the handlers' threads.
struct Failure {
    int code = 0;  // 0: the capture service's own error
    std::string message;
};

// Shared by the request queue and the two completion handlers. A handler fills it, then signals;
// the request queue reads it only after a successful wait, so it needs no lock of its own.
struct CaptureBox {
    std::optional<Image> image;
    std::optional<Failure> failure;
    platform::Semaphore done;

    void fail(int code, std::string message) {
        failure = Failure{code, std::move(message)};
        done.signal();
    }
};

void storeCapturedImage(const std::shared_ptr<CaptureBox>& box, std::optional<Image> image,
                        std::optional<PlatformErrorDescription> error) {
    if (image) {
        box->image = std::move(image);
        box->done.signal();
    } else if (error) {
        box->fail(0, std::move(error->localizedDescription));
    } else {
        box->fail(10, "capture failed");
    }
}

void captureWithContent(const std::shared_ptr<CaptureBox>& box, const Target& target,
                        std::optional<sc::SCShareableContent> content, std::optional<PlatformErrorDescription> error) {
    if (error) return box->fail(0, std::move(error->localizedDescription));
    if (!content) return box->fail(9, "no shareable content");
    const std::optional<std::uint32_t> number = parseWindowNumber(target.id);
    std::optional<sc::SCContentFilter> filter;
    if (target.kind == "window" && number) {
        for (const sc::SCWindow& window : content->windows) {
            if (window.windowID == *number) {
                filter = sc::filterWithDesktopIndependentWindow(window);
                break;
            }
        }
    }
    if (!filter) {
        const sc::SCDisplay* display = nullptr;
        if (number) {
            for (const sc::SCDisplay& candidate : content->displays) {
                if (candidate.displayID == *number) {
                    display = &candidate;
                    break;
                }
            }
        }
        if (display == nullptr && !content->displays.empty()) display = &content->displays.front();
        // Content without a single display leaves nothing to shoot.
        if (display == nullptr) return box->fail(9, "no shareable content");
        std::vector<sc::SCWindow> excluded;
        const std::uint32_t overlayNumber = overlayWindowNumber.load();
        for (const sc::SCWindow& window : content->windows) {
            if (overlayNumber != 0 && window.windowID == overlayNumber) excluded.push_back(window);
        }
        filter = sc::filterWithDisplay(*display, std::move(excluded));
    }
    sc::SCStreamConfiguration configuration;
    configuration.showsCursor = false;
    const auto mainScreen = platform::screens::mainScreen();
    const double factor = mainScreen ? mainScreen->backingScaleFactor : 1;
    const platform::Rect rect = filter->contentRect();
    configuration.width = static_cast<int>(rect.width() * factor);
    configuration.height = static_cast<int>(rect.height() * factor);
    sc::captureImage(*filter, configuration, [box](std::optional<Image> image, std::optional<PlatformErrorDescription> failure) {
        storeCapturedImage(box, std::move(image), std::move(failure));
    });
}

// The region's rectangle in the image's pixels, when all four members are numbers.
std::optional<platform::Rect> regionInPixels(const Json& request, const Image& image) {
    const Json& region = dict(member(request, "region"));
    const auto x = number(member(region, "x"));
    const auto y = number(member(region, "y"));
    const auto w = number(member(region, "w"));
    const auto h = number(member(region, "h"));
    if (!x || !y || !w || !h) return std::nullopt;
    double scale = 1;
    if (const auto screen = platform::screens::mainScreen(); screen && screen->frame.width() > 0) {
        scale = image.width / screen->frame.width();
    }
    return platform::CGRectIntegral(platform::makeRect(*x * scale, *y * scale, *w * scale, *h * scale));
}

}  // namespace

Image captureSC(const Json& request) {
    auto box = std::make_shared<CaptureBox>();
    const Target target = readTarget(dict(member(request, "target")));
    sc::getShareableContent(false, true,
                            [box, target](std::optional<sc::SCShareableContent> content,
                                          std::optional<PlatformErrorDescription> error) {
                                captureWithContent(box, target, std::move(content), std::move(error));
                            });
    // One deadline for the content query and the screenshot together.
    if (!box->done.wait(platform::Clock::now() + kCaptureDeadline)) throw OstrelError(11, "capture timed out");
    if (box->failure) {
        if (box->failure->code == 0) throw PlatformError(box->failure->message);
        throw OstrelError(box->failure->code, box->failure->message);
    }
    if (!box->image) throw OstrelError(11, "capture timed out");
    Image image = std::move(*box->image);
    if (const auto rect = regionInPixels(request, image)) {
        if (auto crop = platform::CGImageCreateWithImageInRect(image, *rect)) return std::move(*crop);
    }
    return image;
}

Json capture(const Json& request) {
    if (!platform::system::isOperatingSystemAtLeast({14, 0, 0})) {
        throw OstrelError(12, "ScreenCaptureKit screenshot capture requires macOS 14 or later");
    }
    if (!platform::CGPreflightScreenCaptureAccess()) {
        throw OstrelError(14,
                          "Screen Recording is not granted to this helper. Grant it in Settings \u2192 Computer use; a "
                          "screenshot never asks macOS on its own.");
    }
    const Image image = captureSC(request);
    const auto png = platform::pngRepresentation(image);
    if (!png) throw OstrelError(13, "PNG encoding failed");
    return Json{{"png", base64Encode(*png)}, {"width", image.width}, {"height", image.height}};
}

}  // namespace ostrel
