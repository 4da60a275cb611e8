// PNG maps through libpng. libpng reports errors by longjmp: the frame that
// calls setjmp (readImage) holds no object with a destructor, and everything
// that must outlive an error lives in the caller's PngJob.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "texture/map_decode.h"

namespace texture {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

using Status = DecodedImage::Status;

// Everything readImage shares with the caller and with libpng's callbacks.
struct PngJob {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
    bool ranOut = false;  // a read asked for bytes past the end
    const DecodeLimits* limits = nullptr;
    DecodedImage* image = nullptr;
    std::vector<png_bytep>* rows = nullptr;
    RowReducer* reducer = nullptr;  // for an image read row by row into a reduced picture
    PixelBytes* row = nullptr;      // the one row then held
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    PngJob& job = *static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job.size - job.at) {
        job.ranOut = true;
        png_error(png, "truncated");
    }
    std::memcpy(out, job.data + job.at, count);
    job.at += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// The pixel buffer and the row pointers into it, bottom row first. False
// when there is no memory for them.
bool makeRows(PngJob& job, std::uint32_t width, std::uint32_t height, int channels) noexcept {
    try {
        const std::size_t stride = std::size_t(width) * std::size_t(channels);
        job.image->pixels.resize(stride * height);
        job.rows->resize(height);
        for (std::uint32_t y = 0; y < height; ++y) (*job.rows)[y] = job.image->pixels.data() + stride * (height - 1 - y);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool makeRow(PixelBytes& row, std::size_t bytes) noexcept {
    try {
        row.resize(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Status readImage(PngJob* job) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
    if (png == nullptr) return Status::TooLarge;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Status::TooLarge;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return job->ranOut ? Status::Truncated : Status::NotReadable;
    }
    png_set_read_fn(png, job, readBytes);
    png_set_user_limits(png, job->limits->maxSide, job->limits->maxSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    job->image->width = width;
    job->image->height = height;
    if (!job->limits->allow(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::TooLarge;
    }
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) || png_get_rowbytes(png, info) != std::size_t(width) * channels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::NotReadable;
    }
    job->image->channels = channels;
    // Rows one at a time into the reduced picture: the image at its own size
    // is never held. An interlaced image comes in passes over the whole of
    // it, so it is read whole and reduced afterwards.
    const std::uint32_t factor = job->limits->reduction(width, height);
    if (factor > 1 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
        if (!job->reducer->start(*job->image, width, height, channels, factor, true) ||
            !makeRow(*job->row, std::size_t(width) * std::size_t(channels))) {
            png_destroy_read_struct(&png, &info, nullptr);
            return Status::TooLarge;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job->row->data(), nullptr);
            job->reducer->addRow(job->row->data());
        }
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::Decoded;
    }
    if (!makeRows(*job, width, height, channels)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Status::TooLarge;
    }
    png_read_image(png, job->rows->data());
    // The chunks after the image data are not needed: a file cut after its
    // last image byte still gives the whole image.
    png_destroy_read_struct(&png, &info, nullptr);
    return Status::Decoded;
}

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

DecodedImage decodePng(const unsigned char* data, std::size_t size, const DecodeLimits& limits) {
    DecodedImage image;
    // The size stands in the header chunk, which must come first: judged
    // here, before libpng sets anything up. (libpng's own limits say the same.)
    if (size < 24 || std::memcmp(data, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0) {
        // Cut inside the signature or the header chunk: the bytes there are a PNG's so far.
        const std::size_t signature = size < sizeof kSignature ? size : sizeof kSignature;
        image.status = size < 24 && std::memcmp(data, kSignature, signature) == 0 ? Status::Truncated
                                                                                 : Status::NotReadable;
        return image;
    }
    image.width = image.sourceWidth = bigEndian32(data + 16);
    image.height = image.sourceHeight = bigEndian32(data + 20);
    if (!limits.allow(image.width, image.height)) {
        image.status = Status::TooLarge;
        return image;
    }
    std::vector<png_bytep> rows;
    RowReducer reducer;
    PixelBytes row;
    PngJob job;
    job.data = data;
    job.size = size;
    job.limits = &limits;
    job.image = &image;
    job.rows = &rows;
    job.reducer = &reducer;
    job.row = &row;
    image.status = readImage(&job);
    if (image.status != Status::Decoded) {
        image.pixels.clear();
        image.pixels.shrink_to_fit();
    }
    reduceToFit(image, limits);  // an interlaced image, read whole
    return image;
}

ContentKind contentKind(const unsigned char* data, std::size_t size) {
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0) return ContentKind::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ContentKind::Jpeg;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ContentKind::Bmp;
    return ContentKind::Unknown;
}

}  // namespace texture
