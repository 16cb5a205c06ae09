#include "dib.h"

#include "decode_work.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstring>

namespace trazolo::picture {

namespace {

Colour paletteColor(const std::vector<Colour>& palette, std::uint32_t index)
{
    // Indices past the palette's end show black.
    return index < palette.size() ? palette[index] : kBlack;
}

// One channel of a bit-field pixel scaled to 0..255, rounded to nearest.
// Channels of up to 16 bits go through a table: a division per channel and
// pixel would make large pictures slow.
class Channel {
public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask >> shift_)
    {
        if (max_ > 0 && max_ <= 0xFFFF) {
            table_.resize(max_ + 1);
            for (std::uint64_t c = 0; c <= max_; ++c)
                table_[c] = scaled(c);
        }
    }
    std::uint8_t operator()(std::uint32_t v) const
    {
        const std::uint64_t c = (v & mask_) >> shift_;
        return table_.empty() ? scaled(c) : table_[c];
    }

private:
    std::uint8_t scaled(std::uint64_t c) const
    {
        if (max_ == 0)
            return 0;
        return static_cast<std::uint8_t>((c * 255 + max_ / 2) / max_);
    }
    std::uint32_t mask_;
    int shift_;
    std::uint64_t max_;
    std::vector<std::uint8_t> table_;
};

std::uint32_t* rowOf(Bitmap& out, std::int64_t storedRow, const DibHeader& h)
{
    return out.row(static_cast<int>(h.topDown ? storedRow : h.height - 1 - storedRow));
}

void decodeIndexedRow(const std::uint8_t* src, std::uint32_t* dst, const DibHeader& h,
                      const std::vector<Colour>& palette)
{
    const int bits = h.bitCount;
    const std::uint32_t valueMask = (1u << bits) - 1;
    for (std::int64_t x = 0; x < h.width; ++x) {
        const std::uint64_t bit = static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(bits);
        const int shift = 8 - bits - static_cast<int>(bit % 8);
        const std::uint32_t index = (std::uint32_t{src[bit / 8]} >> shift) & valueMask;
        dst[x] = Bitmap::stored(paletteColor(palette, index));
    }
}

struct Channels {
    explicit Channels(const DibHeader& h) : r(h.masks[0]), g(h.masks[1]), b(h.masks[2]) {}
    Channel r, g, b;
};

void decodeMaskedRow(const std::uint8_t* src, std::uint32_t* dst, const DibHeader& h, const Channels& c)
{
    const bool plainBytes = h.masks[0] == 0xFF0000 && h.masks[1] == 0x00FF00 && h.masks[2] == 0x0000FF;
    const int bytes = h.bitCount / 8;
    if (plainBytes && bytes >= 3) {
        for (std::int64_t x = 0; x < h.width; ++x, src += bytes)
            dst[x] = Bitmap::stored(rgb(src[2], src[1], src[0]));
        return;
    }
    for (std::int64_t x = 0; x < h.width; ++x, src += bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | src[i];
        dst[x] = Bitmap::stored(rgb(c.r(v), c.g(v), c.b(v)));
    }
}

Bitmap decodeRows(const DibHeader& h, const std::vector<Colour>& palette, Bytes pixels)
{
    const std::uint64_t stride = dibStride(h.width, h.bitCount);
    const Bytes data =
        sliceAt(pixels, 0, stride * static_cast<std::uint64_t>(h.height), "dib: rows past the end");
    Bitmap out = Bitmap::unfilled(static_cast<int>(h.width), static_cast<int>(h.height));
    const Channels channels(h);
    for (std::int64_t row = 0; row < h.height; ++row) {
        const std::uint8_t* src = data.data() + static_cast<std::uint64_t>(row) * stride;
        if (h.bitCount <= 8)
            decodeIndexedRow(src, rowOf(out, row, h), h, palette);
        else
            decodeMaskedRow(src, rowOf(out, row, h), h, channels);
    }
    return out;
}

// Run-length data: pairs (count, value) and escapes 0,0 end of line, 0,1 end
// of picture, 0,2,dx,dy jump, 0,n n literal pixels padded to 16 bits. Rows go
// bottom-up. Pixels a jump or an early end skip keep palette colour 0, as in a
// zero-filled buffer; pixels that would fall outside the picture are dropped.
class RleDecoder {
public:
    RleDecoder(const DibHeader& h, const std::vector<Colour>& palette, Bytes data)
        : h_(h), palette_(palette), data_(data),
          out_(static_cast<int>(h.width), static_cast<int>(h.height),
               h.coding == DibCoding::Rle24 ? kBlack : paletteColor(palette, 0))
    {
    }

    Bitmap run()
    {
        while (y_ < h_.height) {
            const std::uint32_t count = next();
            const std::uint32_t value = next();
            if (count > 0) {
                encodedRun(count, value);
            } else if (value == 0) {
                x_ = 0;
                ++y_;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                x_ += next();
                y_ += next();
            } else {
                literalRun(value);
            }
        }
        return std::move(out_);
    }

private:
    std::uint32_t next()
    {
        // Data that stops before the picture is complete is a short file.
        if (pos_ >= data_.size())
            truncated("dib: rle data past the end");
        return data_[pos_++];
    }

    std::uint32_t nextTriple()
    {
        const std::uint32_t b = next(), g = next(), r = next();
        return rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
    }

    void put(Colour c)
    {
        if (x_ < h_.width && y_ < h_.height)
            out_.row(static_cast<int>(h_.height - 1 - y_))[x_] = Bitmap::stored(c);
        ++x_;
    }

    // The pixels of a run of `count` from the current position that land in
    // the picture; the rest only move the position, at no cost per pixel,
    // so that a file of runs past the edge reads as fast as its bytes.
    std::uint32_t insideCount(std::uint32_t count) const
    {
        if (y_ >= h_.height || x_ >= h_.width)
            return 0;
        return static_cast<std::uint32_t>(std::min<std::int64_t>(count, h_.width - x_));
    }

    void encodedRun(std::uint32_t count, std::uint32_t value)
    {
        const std::uint32_t inside = insideCount(count);
        decodeWork().pixelSteps += inside;
        if (h_.coding == DibCoding::Rle24) {
            pos_ -= 1;
            const Colour c = nextTriple();
            for (std::uint32_t i = 0; i < inside; ++i)
                put(c);
        } else {
            for (std::uint32_t i = 0; i < inside; ++i) {
                const std::uint32_t index =
                    h_.coding == DibCoding::Rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
                put(paletteColor(palette_, index));
            }
        }
        x_ += count - inside;
    }

    void literalRun(std::uint32_t count)
    {
        const std::size_t start = pos_;
        std::uint32_t byte = 0;
        decodeWork().pixelSteps += count; // each step reads its own bytes
        for (std::uint32_t i = 0; i < count; ++i) {
            if (h_.coding == DibCoding::Rle24) {
                put(nextTriple());
            } else if (h_.coding == DibCoding::Rle4) {
                if (i % 2 == 0)
                    byte = next();
                put(paletteColor(palette_, i % 2 == 0 ? byte >> 4 : byte & 15));
            } else {
                put(paletteColor(palette_, next()));
            }
        }
        if ((pos_ - start) % 2 != 0)
            next();
    }

    const DibHeader& h_;
    const std::vector<Colour>& palette_;
    Bytes data_;
    Bitmap out_;
    std::size_t pos_ = 0;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
};

// JPEG or PNG data carried whole inside the bitmap: Qt decodes it, and its
// size must be the one the header announced (already within budget).
Bitmap decodeEmbedded(const DibHeader& h, Bytes pixels)
{
    const std::size_t size = h.imageSize ? h.imageSize : pixels.size();
    const Bytes data = sliceAt(pixels, 0, size, "dib: embedded image past the end");
    QImage image;
    if (!image.loadFromData(data.data(), static_cast<int>(data.size()),
                            h.coding == DibCoding::Jpeg ? "JPEG" : "PNG") ||
        image.width() != h.width || image.height() != h.height)
        invalid("dib: embedded image");
    image = image.convertToFormat(QImage::Format_RGBX8888);
    Bitmap out = Bitmap::unfilled(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out.row(y), image.constScanLine(y), static_cast<std::size_t>(out.bytesPerLine()));
    return out;
}

} // namespace

Bitmap decodeDibPixels(const DibHeader& h, const std::vector<Colour>& palette, Bytes pixels)
{
    switch (h.coding) {
    case DibCoding::Rle4:
    case DibCoding::Rle8:
    case DibCoding::Rle24:
        return RleDecoder(h, palette, pixels).run();
    case DibCoding::Jpeg:
    case DibCoding::Png:
        return decodeEmbedded(h, pixels);
    default:
        return decodeRows(h, palette, pixels);
    }
}

} // namespace trazolo::picture
