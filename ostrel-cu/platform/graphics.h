#pragma once
// 2D drawing (CoreGraphics and the AppKit colours a view draws with), rendered by Cairo into a
// bitmap. User space starts in points with y growing upwards, as in an unflipped view.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "image.h"

namespace platform {

// Calibrated and device RGB are taken as the same space here: there is no colour management.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    Color withAlphaComponent(double a) const { return Color{red, green, blue, a}; }
    bool operator==(const Color&) const = default;
};

inline Color colorWithCalibratedRed(double r, double g, double b, double a) { return Color{r, g, b, a}; }
inline Color whiteColor() { return Color{1, 1, 1, 1}; }
inline Color clearColor() { return Color{0, 0, 0, 0}; }
inline Color colorFromRGB(std::uint32_t rgb, double alpha = 1) {
    return Color{((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// CGGradient in the device RGB space: colours at locations from 0 to 1.
struct Gradient {
    std::vector<Color> colors;
    std::vector<double> locations;
};
// None when the two lists differ in length or are empty, as the platform refuses them.
std::optional<Gradient> CGGradientCreateWithColors(std::vector<Color> colors, std::vector<double> locations);

// CGGradientDrawingOptions: extend before the start circle, after the end circle.
inline constexpr unsigned kCGGradientDrawsBeforeStartLocation = 1;
inline constexpr unsigned kCGGradientDrawsAfterEndLocation = 2;

// Drops the drawing library's process-wide caches (fonts above all). Only at the end of the
// process, once no thread draws any more.
void releaseGraphicsCaches();

class GraphicsContext {
public:
    // A transparent bitmap of the given size in pixels; one point is `scale` pixels and y grows
    // upwards from the bottom edge.
    GraphicsContext(int pixelWidth, int pixelHeight, double scale);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // What has been drawn, as unpremultiplied RGBA.
    Image image() const;

    void setShouldAntialias(bool on);
    void saveGState();
    void restoreGState();
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double angle);

    void beginPath();
    void moveToPoint(double x, double y);
    void addLineToPoint(double x, double y);
    void closePath();
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineWidth(double width);
    void setStrokeColor(const Color& color);
    void setFillColor(const Color& color);
    // Both consume the current path.
    void strokePath();
    void fillPath();
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options);
    // Draws an image (unpremultiplied RGBA) into the rectangle, over what is there.
    void drawImage(const Rect& rect, const Image& image);
    void clipToRect(const Rect& rect);
    // One line of text in the fill colour, in a sans-serif face; `origin` is the left end of the
    // baseline. Text is drawn upright whatever the y direction of user space.
    void showText(const std::string& text, Point origin, double fontSize);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
