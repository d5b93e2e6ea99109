/*
 * Encodes RGBA bytes into an in-memory PNG with libpng. Output is appended to a vector through a
 * custom write function. libpng errors longjmp back to the setjmp in pngRepresentation, which then
 * frees the structures and returns none.
 */
#include "png.h"

#include <png.h>

#include <csetjmp>

namespace platform {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// libpng reports through longjmp; warnings are dropped (nothing goes to standard error).
void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<std::vector<std::uint8_t>> pngRepresentation(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (png == nullptr) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int row = 0; row < image.height; ++row) {
        // libpng's row pointer type is non-const, so each row pointer into the image's buffer is
        // cast to fit.
        rows[static_cast<std::size_t>(row)] = const_cast<png_bytep>(
            image.rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) * 4);
    }
    // The setjmp comes after every C++ object in this frame has been built, so jumping back skips
    // no construction.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace platform
