// Reducing a map's picture to what the GL and the model's budget allow: the
// factor, and a box filter over rows as they come. No GL.
#include <algorithm>
#include <new>

#include "texture/map_decode.h"

namespace texture {

std::uint64_t uploadedSide(std::uint64_t side) {
    std::uint64_t power = 1;
    while (power < side) power *= 2;
    // The lower power when it is nearer; halfway goes up, as in the upload.
    if (power > side && side - power / 2 < power - side) power /= 2;
    return power;
}

std::uint32_t DecodeLimits::reduction(std::uint32_t width, std::uint32_t height) const {
    const std::uint64_t longer = std::max({width, height, 1u});
    std::uint64_t factor = 1;
    while (factor < longer && factor < (1ull << 31)) {
        const std::uint64_t w = (width + factor - 1) / factor;
        const std::uint64_t h = (height + factor - 1) / factor;
        if (w <= fitSide && h <= fitSide && uploadedSide(w) * uploadedSide(h) <= fitPixels) break;
        factor *= 2;
    }
    // Sides of 2^31 and more are refused by `allow` long before this.
    return static_cast<std::uint32_t>(factor);
}

bool RowReducer::start(DecodedImage& image, std::uint32_t width, std::uint32_t height, int channels,
                       std::uint32_t factor, bool topFirst) {
    image_ = &image;
    width_ = width;
    height_ = height;
    channels_ = channels;
    factor_ = factor;
    topFirst_ = topFirst;
    rowsIn_ = blockRows_ = 0;
    image.width = reducedSide(width, factor);
    image.height = reducedSide(height, factor);
    image.channels = channels;
    try {
        sums_.assign(std::size_t(image.width) * std::size_t(channels), 0);
        image.pixels.resize(std::size_t(image.width) * image.height * std::size_t(channels));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::uint32_t RowReducer::blockOf(std::uint32_t row) const {
    return (topFirst_ ? row : height_ - 1 - row) / factor_;
}

void RowReducer::addRow(const unsigned char* row) {
    if (rowsIn_ >= height_) return;
    // Blocks are counted from the top row whichever way the rows come.
    if (blockRows_ > 0 && blockOf(rowsIn_) != blockOf(rowsIn_ - 1)) flush(blockOf(rowsIn_ - 1));
    const auto c = static_cast<std::size_t>(channels_);
    for (std::uint32_t x = 0; x < width_; ++x) {
        std::uint64_t* sum = sums_.data() + std::size_t(x / factor_) * c;
        const unsigned char* pixel = row + std::size_t(x) * c;
        for (std::size_t k = 0; k < c; ++k) sum[k] += pixel[k];
    }
    ++blockRows_;
    if (++rowsIn_ == height_) flush(blockOf(rowsIn_ - 1));
}

void RowReducer::flush(std::uint32_t block) {
    const std::uint32_t outRow = image_->height - 1 - block;  // the picture is stored bottom row first
    const auto c = static_cast<std::size_t>(channels_);
    unsigned char* out = image_->pixels.data() + std::size_t(outRow) * image_->width * c;
    for (std::uint32_t x = 0; x < image_->width; ++x) {
        const std::uint64_t columns = std::min<std::uint64_t>(factor_, width_ - std::uint64_t(x) * factor_);
        const std::uint64_t count = columns * blockRows_;
        for (std::size_t k = 0; k < c; ++k) {
            std::uint64_t& sum = sums_[std::size_t(x) * c + k];
            out[std::size_t(x) * c + k] = static_cast<unsigned char>((sum + count / 2) / count);
            sum = 0;
        }
    }
    blockRows_ = 0;
}

void RowReducer::finish() {
    if (rowsIn_ >= height_) return;
    // Black rows up to the end of the image keep every reduced row written.
    std::vector<unsigned char> black(std::size_t(width_) * std::size_t(channels_), 0);
    while (rowsIn_ < height_) addRow(black.data());
}

void reduceToFit(DecodedImage& image, const DecodeLimits& limits) {
    using Status = DecodedImage::Status;
    if (image.sourceWidth == 0 && image.sourceHeight == 0) {
        image.sourceWidth = image.width;
        image.sourceHeight = image.height;
    }
    if (image.status != Status::Decoded && image.status != Status::PartlyDecoded) return;
    const std::uint32_t factor = limits.reduction(image.width, image.height);
    if (factor == 1) return;
    DecodedImage reduced;
    reduced.status = image.status;
    reduced.sourceWidth = image.sourceWidth;
    reduced.sourceHeight = image.sourceHeight;
    RowReducer reducer;
    if (!reducer.start(reduced, image.width, image.height, image.channels, factor, false)) {
        image.status = Status::TooLarge;
        image.pixels.clear();
        image.pixels.shrink_to_fit();
        return;
    }
    const std::size_t stride = std::size_t(image.width) * std::size_t(image.channels);
    for (std::uint32_t y = 0; y < image.height; ++y) reducer.addRow(image.pixels.data() + stride * y);
    image = std::move(reduced);
}

}  // namespace texture
