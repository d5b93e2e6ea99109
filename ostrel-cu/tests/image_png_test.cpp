// Cropping, PNG encoding and the simulated desktop's screenshots.
#include <gtest/gtest.h>

#include "platform/png.h"
#include "platform/screen_capture.h"
#include "png_decode.h"
#include "sim_fixture.h"

namespace {

using namespace platform;

// Packs the first three channels as 0xRRGGBB and ignores alpha; rows are width * 4 bytes long.
std::uint32_t pixel(const Image& image, int x, int y) {
    const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Channel 0 holds x, channel 1 holds y and channel 2 is 7, so for sizes up to 256 each pixel tells
// where it came from and crops and round trips can be checked by value.
Image gradient(int width, int height) {
    Image image = makeImage(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
        }
    }
    return image;
}

TEST(Image, CropKeepsThePartInsideTheImage) {
    const Image image = gradient(100, 50);
    // The crop widens to whole pixels: x 10.5 to 30.5 becomes 10 to 31 (21 wide) and y 5 to 15.2
    // becomes 5 to 16 (11 high).
    const auto inside = CGImageCreateWithImageInRect(image, makeRect(10.5, 5, 20, 10.2));
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width, 21);  // integral: 10..31
    EXPECT_EQ(inside->height, 11);
    EXPECT_EQ(pixel(*inside, 0, 0), pixel(image, 10, 5));
    // A rect running past the edge is clipped: x 90 to 140 in 100 columns leaves 10, y 40 to 90 in
    // 50 rows leaves 10; rects wholly outside give nullopt.
    const auto edge = CGImageCreateWithImageInRect(image, makeRect(90, 40, 50, 50));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->width, 10);
    EXPECT_EQ(edge->height, 10);
    EXPECT_EQ(CGImageCreateWithImageInRect(image, makeRect(200, 0, 10, 10)), std::nullopt);
    EXPECT_EQ(CGImageCreateWithImageInRect(image, makeRect(-20, -20, 10, 10)), std::nullopt);
}

TEST(Png, EncodesPixelsThatDecodeBackTheSame) {
    const Image image = gradient(17, 9);
    const auto png = pngRepresentation(image);
    ASSERT_TRUE(png);
    const auto decoded = testsupport::decodePng(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 17);
    EXPECT_EQ(decoded->height, 9);
    EXPECT_EQ(decoded->rgba, image.rgba);
    // An image with no pixels has no PNG form.
    EXPECT_EQ(pngRepresentation(Image{}), std::nullopt);
}

class SimCapture : public testsupport::SimTest {};

TEST_F(SimCapture, ShootsWindowsAsColouredRectangles) {
    use(testsupport::desktopFrom(R"({
      "displays": [{"id": 3, "bounds": [0, 0, 200, 100], "scale": 2}],
      "apps": [{"pid": 5, "bundleId": "com.example.c", "name": "C", "active": true, "windows": [
        {"number": 8, "frame": [10, 10, 50, 20], "color": "#ff0000"},
        {"number": 9, "frame": [40, 20, 50, 50], "color": "#00ff00"},
        {"number": 10, "frame": [0, 0, 20, 20], "color": "#0000ff", "sharable": false}]}]})"));
    // The results come through callbacks, so each is awaited on the semaphore, which every capture
    // below reuses.
    Semaphore done;
    std::optional<capture::SCShareableContent> content;
    capture::getShareableContent(false, true, [&](auto found, auto) {
        content = found;
        done.signal();
    });
    ASSERT_TRUE(done.waitFor(std::chrono::seconds(5)));
    ASSERT_TRUE(content);
    ASSERT_EQ(content->displays.size(), 1u);
    EXPECT_EQ(content->windows.size(), 2u);  // the unsharable window is not offered

    const auto shoot = [&](const capture::SCContentFilter& filter, int width, int height) {
        std::optional<Image> image;
        capture::captureImage(filter, capture::SCStreamConfiguration{false, width, height}, [&](auto shot, auto) {
            image = shot;
            done.signal();
        });
        EXPECT_TRUE(done.waitFor(std::chrono::seconds(5)));
        return image.value_or(Image{});
    };
    // The 200 by 100 point display at scale 2 is shot at 400 by 200, leaving out windows[1], which
    // the checks below expect to be window 9.
    const Image display = shoot(capture::filterWithDisplay(content->displays[0], {content->windows[1]}), 400, 200);
    ASSERT_EQ(display.width, 400);
    // Pixel (30,30) is point (15,15), inside window 8's frame from 10 to 60 across and 10 to 30
    // down.
    EXPECT_EQ(pixel(display, 30, 30), 0xff0000u);  // window 8 at twice the scale
    EXPECT_EQ(pixel(display, 2, 2), 0x1d2433u);    // the unsharable window is not drawn
    // Pixel (170,120) is point (85,60), inside window 9's frame and outside window 8's, so it
    // shows only what lies under the windows.
    EXPECT_EQ(pixel(display, 170, 120), 0x1d2433u);  // window 9 is left out of this shot
    // A shot of windows[1] alone, whose centre is expected in its green colour.
    const Image window = shoot(capture::filterWithDesktopIndependentWindow(content->windows[1]), 100, 100);
    EXPECT_EQ(pixel(window, 50, 50), 0x00ff00u);
}

}  // namespace
