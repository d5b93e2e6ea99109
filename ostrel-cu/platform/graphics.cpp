/*
 * Draws into a Cairo ARGB32 image surface through a CoreGraphics-style interface whose user space
 * the constructor sets up in points with y upwards. Path calls build Cairo's current path
 * directly. Fill and stroke colours are kept in Impl and become Cairo's one source only when a
 * fill, stroke or text draw happens, so saveGState and restoreGState keep a colour stack alongside
 * cairo_save and cairo_restore. Images cross the boundary as unpremultiplied RGBA:
 * surfaceFromImage premultiplies them on the way in and image() unpremultiplies them on the way
 * out.
 */
#include "graphics.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// Under ThreadSanitizer: Cairo is not instrumented, and it hands memory between threads through
// its own pools with atomics the sanitizer cannot see. Each GraphicsContext is used by one thread
// only, so what the sanitizer reports from inside Cairo is noise.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:libcairo.so.2\n"; }
#endif

namespace platform {
namespace {

// Scales a straight channel by alpha / 255 and rounds to nearest, so channel 200 at alpha 128
// gives (25600 + 127) / 255 = 100. The product is at most 65025, which int holds.
std::uint8_t premultiply(std::uint8_t channel, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// This reverses premultiply with rounding. Channels above alpha are clamped to 255, and at alpha 0
// the colour is gone, so black comes back. For example, 100 at alpha 128 gives (25500 + 64) / 128
// = 199, so a round trip can drift by one.
std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha) {
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

// Cairo's ARGB32 is premultiplied, one native-endian word per pixel.
cairo_surface_t* surfaceFromImage(const Image& image) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // Writing the pixel memory directly has to sit between a flush and cairo_surface_mark_dirty.
    // Otherwise Cairo may keep using contents it cached earlier.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (data == nullptr) return surface;
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* from = image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;
        for (int x = 0; x < image.width; ++x, from += 4) {
            const std::uint8_t a = from[3];
            row[x] = static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(premultiply(from[0], a)) << 16 |
                     static_cast<std::uint32_t>(premultiply(from[1], a)) << 8 | premultiply(from[2], a);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Cairo has a single source rather than separate fill and stroke slots, so both colours live here
// until they are used. Both start opaque black.
struct ColorState {
    Color fill{0, 0, 0, 1};
    Color stroke{0, 0, 0, 1};
};

}  // namespace

// Cairo's static data is reset before fontconfig is shut down, because Cairo's font handling is
// built on fontconfig.
void releaseGraphicsCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

// Only the lengths are checked: 3 colours with 2 locations gives none, but locations outside 0 to
// 1 or out of order pass straight through.
std::optional<Gradient> CGGradientCreateWithColors(std::vector<Color> colors, std::vector<double> locations) {
    if (colors.empty() || colors.size() != locations.size()) return std::nullopt;
    return Gradient{std::move(colors), std::move(locations)};
}

// Owns the surface and the context that draws into it. `saved` holds one ColorState for each
// unmatched saveGState, so it stays level with Cairo's own save stack.
struct GraphicsContext::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    ColorState colors;
    std::vector<ColorState> saved;

    void source(const Color& color) { cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha); }
};

// Negative sizes are clamped to zero. The translation is in device pixels because it comes before
// the scale. With height 200 and scale 2, point (0, 0) lands on device row 200, the bottom edge,
// and point (0, 100) lands on row 0.
GraphicsContext::GraphicsContext(int pixelWidth, int pixelHeight, double scale) : impl_(std::make_unique<Impl>()) {
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(pixelWidth, 0), std::max(pixelHeight, 0));
    impl_->cr = cairo_create(impl_->surface);
    // Points, y upwards from the bottom edge.
    cairo_translate(impl_->cr, 0, std::max(pixelHeight, 0));
    cairo_scale(impl_->cr, scale, -scale);
}

GraphicsContext::~GraphicsContext() {
    cairo_destroy(impl_->cr);
    cairo_surface_destroy(impl_->surface);
}

Image GraphicsContext::image() const {
    // Flushing puts any drawing Cairo still holds back into the pixel memory before that memory is
    // read.
    cairo_surface_flush(impl_->surface);
    Image image;
    image.width = cairo_image_surface_get_width(impl_->surface);
    image.height = cairo_image_surface_get_height(impl_->surface);
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    const unsigned char* data = cairo_image_surface_get_data(impl_->surface);
    if (data == nullptr) return image;
    const int stride = cairo_image_surface_get_stride(impl_->surface);
    std::uint8_t* to = image.rgba.data();
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x, to += 4) {
            const std::uint32_t word = row[x];
            const auto a = static_cast<std::uint8_t>(word >> 24);
            to[0] = unpremultiply(static_cast<std::uint8_t>(word >> 16), a);
            to[1] = unpremultiply(static_cast<std::uint8_t>(word >> 8), a);
            to[2] = unpremultiply(static_cast<std::uint8_t>(word), a);
            to[3] = a;
        }
    }
    return image;
}

void GraphicsContext::setShouldAntialias(bool on) {
    cairo_set_antialias(impl_->cr, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Colours sit outside Cairo's state, so they are pushed here beside cairo_save.
void GraphicsContext::saveGState() {
    cairo_save(impl_->cr);
    impl_->saved.push_back(impl_->colors);
}

void GraphicsContext::restoreGState() {
    // An unbalanced restore is dropped before it reaches cairo_restore, which would put the
    // context into an error state and stop all later drawing.
    if (impl_->saved.empty()) return;
    cairo_restore(impl_->cr);
    impl_->colors = impl_->saved.back();
    impl_->saved.pop_back();
}

void GraphicsContext::translateCTM(double tx, double ty) { cairo_translate(impl_->cr, tx, ty); }
void GraphicsContext::scaleCTM(double sx, double sy) { cairo_scale(impl_->cr, sx, sy); }
void GraphicsContext::rotateCTM(double angle) { cairo_rotate(impl_->cr, angle); }

void GraphicsContext::beginPath() { cairo_new_path(impl_->cr); }
void GraphicsContext::moveToPoint(double x, double y) { cairo_move_to(impl_->cr, x, y); }
void GraphicsContext::addLineToPoint(double x, double y) { cairo_line_to(impl_->cr, x, y); }
void GraphicsContext::closePath() { cairo_close_path(impl_->cr); }

void GraphicsContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(impl_->cr, cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                  : cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                           : CAIRO_LINE_CAP_BUTT);
}

void GraphicsContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(impl_->cr, join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                   : join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                             : CAIRO_LINE_JOIN_MITER);
}

void GraphicsContext::setLineWidth(double width) { cairo_set_line_width(impl_->cr, width); }
void GraphicsContext::setStrokeColor(const Color& color) { impl_->colors.stroke = color; }
void GraphicsContext::setFillColor(const Color& color) { impl_->colors.fill = color; }

// The stroke colour is applied only now, so a colour set after the path was built still takes
// effect.
void GraphicsContext::strokePath() {
    impl_->source(impl_->colors.stroke);
    cairo_stroke(impl_->cr);
}

void GraphicsContext::fillPath() {
    impl_->source(impl_->colors.fill);
    cairo_fill(impl_->cr);
}

// A fresh path is started so that nothing built earlier gets filled along with the rectangle.
void GraphicsContext::fillRect(const Rect& rect) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    fillPath();
}

void GraphicsContext::strokeRect(const Rect& rect) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    strokePath();
}

void GraphicsContext::fillEllipseInRect(const Rect& rect) {
    cairo_new_path(impl_->cr);
    if (rect.width() <= 0 || rect.height() <= 0) return;
    cairo_save(impl_->cr);
    cairo_translate(impl_->cr, rect.minX() + rect.width() / 2, rect.minY() + rect.height() / 2);
    cairo_scale(impl_->cr, rect.width() / 2, rect.height() / 2);
    cairo_arc(impl_->cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    // The arc was built under the stretch, and restoring before the fill keeps that stretch in the
    // path only. For example, rect (10, 20, 40, 20) gives centre (30, 30) with radii 20 and 10.
    cairo_restore(impl_->cr);
    fillPath();
}

void GraphicsContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius,
                                         Point endCenter, double endRadius, unsigned options) {
    // The circles are read in the current user space. Stops are added only up to the shorter of
    // the two lists.
    cairo_pattern_t* pattern =
        cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    for (std::size_t i = 0; i < gradient.colors.size() && i < gradient.locations.size(); ++i) {
        const Color& c = gradient.colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, gradient.locations[i], c.red, c.green, c.blue, c.alpha);
    }
    // Cairo extends both ends or neither; one-sided extension is taken as both.
    cairo_pattern_set_extend(pattern, options == 0 ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    // cairo_paint covers the whole clip, and where the gradient is not extended it leaves pixels
    // as they were. The save keeps the pattern from staying the source after the call.
    cairo_save(impl_->cr);
    cairo_set_source(impl_->cr, pattern);
    cairo_paint(impl_->cr);
    cairo_restore(impl_->cr);
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const Rect& rect, const Image& image) {
    if (image.width <= 0 || image.height <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
    cairo_surface_t* surface = surfaceFromImage(image);
    cairo_save(impl_->cr);
    // The image's first row goes to the top edge, whichever way user space counts y.
    double dx = 0;
    double dy = 1;
    // The user-space vector (0, 1) is mapped to device space to find which way y runs. Under the
    // constructor's transform it comes out as (0, -scale).
    cairo_user_to_device_distance(impl_->cr, &dx, &dy);
    const bool yDown = dy > 0;
    // For example, in y-up space, rect (0, 0, 100, 50) with a 200 by 100 image gives origin (0,
    // 50) and scale (0.5, -0.5), which puts row 0 at maxY.
    cairo_translate(impl_->cr, rect.minX(), yDown ? rect.minY() : rect.maxY());
    cairo_scale(impl_->cr, rect.width() / image.width, (yDown ? 1 : -1) * rect.height() / image.height);
    cairo_set_source_surface(impl_->cr, surface, 0, 0);
    cairo_paint(impl_->cr);
    cairo_restore(impl_->cr);
    cairo_surface_destroy(surface);
}

// The clip intersects any clip already set and uses up the path. It is part of Cairo's state, so
// restoreGState is what widens it again.
void GraphicsContext::clipToRect(const Rect& rect) {
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(impl_->cr);
}

void GraphicsContext::showText(const std::string& text, Point origin, double fontSize) {
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, origin.x, origin.y);
    // Glyphs are drawn with y downwards; turn them upright in a y-up space.
    double dx = 0;
    double dy = 1;
    cairo_user_to_device_distance(cr, &dx, &dy);
    if (dy < 0) cairo_scale(cr, 1, -1);
    // "sans-serif" is a generic family name that fontconfig resolves to an installed face.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontSize);
    impl_->source(impl_->colors.fill);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

}  // namespace platform
