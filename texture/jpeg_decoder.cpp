// JPEG maps through libjpeg-turbo's libjpeg API. libjpeg reports errors by
// calling error_exit, which longjmps back into readImage: that frame holds
// only C structures, and what must outlive an error lives in the caller's
// JpegJob.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "texture/map_decode.h"

namespace texture {

namespace {

using Status = DecodedImage::Status;

// A progressive file may hold any number of scans, each a full pass over
// the image: a small file of thousands of scans costs minutes. Real files
// have about ten; one with more than this is taken as not readable.
constexpr int kMaxScans = 256;

struct JpegJob {
    jpeg_error_mgr errors;  // first: libjpeg's error pointer is this job
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool ranOut = false;      // the data ended before the image did
    bool tooManyScans = false;
    const DecodeLimits* limits = nullptr;
    DecodedImage* image = nullptr;
    RowReducer* reducer = nullptr;  // for a reduction beyond what libjpeg scales
};

[[noreturn]] void onError(j_common_ptr info) {
    JpegJob* job = reinterpret_cast<JpegJob*>(info->err);
    std::longjmp(job->jump, 1);
}

// Warnings are taken as they come (many real files have a few stray bytes);
// only the end of the data is noted, where libjpeg fills in the rest.
void onMessage(j_common_ptr info, int level) {
    JpegJob* job = reinterpret_cast<JpegJob*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) job->ranOut = true;
}

void onProgress(j_common_ptr info) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        reinterpret_cast<JpegJob*>(info->err)->tooManyScans = true;
        onError(info);
    }
}

bool makePixels(DecodedImage& image, std::size_t bytes) noexcept {
    try {
        image.pixels.resize(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Adobe's CMYK, stored inverted as nearly every CMYK JPEG is, to RGB, in place.
void cmykToRgb(unsigned char* row, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x) {
        const unsigned k = row[x * 4 + 3];
        for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<unsigned char>((row[x * 4 + c] * k + 127) / 255);
    }
}

// libjpeg-turbo's IDCT scales by 1/2, 1/4 and 1/8 as it decodes, at a
// fraction of the full decode's cost; a larger reduction goes on from 1/8
// with a box filter over its rows.
constexpr std::uint32_t kMaxScaledDecode = 8;

Status readImage(JpegJob* job, const unsigned char* data, std::size_t size, unsigned char* scratchRow) {
    jpeg_decompress_struct info{};  // zeroed: destroying it before it is created is harmless
    info.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = onError;
    job->errors.emit_message = onMessage;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(&info);
        return job->ranOut && !job->tooManyScans ? Status::Truncated : Status::NotReadable;
    }
    jpeg_create_decompress(&info);
    job->progress.progress_monitor = onProgress;
    info.progress = &job->progress;
    // libjpeg's own memory (a progressive image keeps every coefficient until
    // its last scan: two bytes a sample) stays within what the largest image
    // the limits allow needs, whatever the header says.
    info.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(
        job->limits->maxPixels * 3 * sizeof(JCOEF) + (64u << 20), LONG_MAX));
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return Status::NotReadable;
    }
    job->image->width = job->image->sourceWidth = info.image_width;
    job->image->height = job->image->sourceHeight = info.image_height;
    if (!job->limits->allow(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return Status::TooLarge;
    }
    const std::uint32_t factor = job->limits->reduction(info.image_width, info.image_height);
    const std::uint32_t scaled = std::min(factor, kMaxScaledDecode);
    info.scale_num = 1;
    info.scale_denom = scaled;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != (cmyk ? 4 : 3) || info.output_width != reducedSide(info.image_width, scaled) ||
        info.output_height != reducedSide(info.image_height, scaled)) {
        jpeg_destroy_decompress(&info);
        return Status::NotReadable;
    }
    // Beyond 1/8, the scaled rows go through the box filter, top first.
    const bool filtered = factor > scaled;
    const std::size_t stride = std::size_t(info.output_width) * 3;
    const bool pictureMade = filtered ? job->reducer->start(*job->image, info.output_width, info.output_height, 3,
                                                            factor / scaled, true)
                                      : makePixels(*job->image, stride * info.output_height);
    if (!pictureMade) {
        jpeg_destroy_decompress(&info);
        return Status::TooLarge;
    }
    job->image->channels = 3;
    if (!filtered) {
        job->image->width = info.output_width;
        job->image->height = info.output_height;
    }
    while (info.output_scanline < info.output_height) {
        // Bottom row first: the first scan line goes last.
        unsigned char* row = filtered ? nullptr
                                      : job->image->pixels.data() +
                                            stride * (info.output_height - 1 - info.output_scanline);
        JSAMPROW target = cmyk || filtered ? scratchRow : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1) {
            // Not with a memory source, which never runs dry; but the buffer
            // is not zeroed, so rows never written would show whatever it held.
            if (filtered) {
                job->reducer->finish();
            } else {
                std::fill(job->image->pixels.begin(), job->image->pixels.begin() + std::ptrdiff_t(stride) *
                              std::ptrdiff_t(info.output_height - info.output_scanline), 0);
            }
            break;
        }
        if (cmyk) cmykToRgb(scratchRow, info.output_width);
        if (filtered) {
            job->reducer->addRow(scratchRow);
        } else if (cmyk) {
            std::copy(scratchRow, scratchRow + stride, row);
        }
    }
    // Not finished: the markers after the image are not needed.
    jpeg_destroy_decompress(&info);
    return job->ranOut ? Status::PartlyDecoded : Status::Decoded;
}

}  // namespace

DecodedImage decodeJpeg(const unsigned char* data, std::size_t size, const DecodeLimits& limits) {
    DecodedImage image;
    if (size > ULONG_MAX) {  // libjpeg's memory source takes an unsigned long
        image.status = Status::TooLarge;
        return image;
    }
    // One output row, CMYK or reduced on: four bytes a pixel at most.
    std::vector<unsigned char> scratchRow;
    try {
        scratchRow.resize(std::size_t(limits.maxSide) * 4);
    } catch (const std::bad_alloc&) {
        image.status = Status::TooLarge;
        return image;
    }
    RowReducer reducer;
    JpegJob job;
    job.limits = &limits;
    job.image = &image;
    job.reducer = &reducer;
    image.status = readImage(&job, data, size, scratchRow.data());
    if (image.status != Status::Decoded && image.status != Status::PartlyDecoded) {
        image.pixels.clear();
        image.pixels.shrink_to_fit();
    }
    return image;
}

}  // namespace texture
