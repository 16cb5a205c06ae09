#include "emf_budget.h"

#include "decode_work.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace trazolo::picture {

namespace {

// Budgets. Records: the shared test data has at most a few thousand; a
// million take the library about a second. Images: 16 Mpixel (one 4096 x 4096
// picture), decoded, re-encoded and decoded again, take about three seconds.
// Saved states: the clip-path points the library copies, about 80 bytes and
// a microsecond each.
constexpr std::int64_t kMaxRecords = 1'000'000;
constexpr std::int64_t kMaxImagePixels = 16LL * 1024 * 1024;
constexpr std::int64_t kMaxStateCopies = 1'000'000;
// Text: each record becomes an element whose font the picture's renderer
// looks up, each character is converted, written out and laid out again.
// Measured on a busy machine: 80,000 characters in 20 records took 2.2 s,
// 2000 records of 10 characters 1.7 s; at the budgets, 5 records of 4000
// characters open in 0.2 s, 1000 records of 20 in 0.5 s. The test data has
// at most 176 text records and 3083 characters.
constexpr std::int64_t kMaxCharacters = 20'000;
constexpr std::int64_t kMaxFontLookups = 1'000;

// Record types.
constexpr std::uint32_t kPolyBezier = 2;
constexpr std::uint32_t kPolyLineTo = 6;
constexpr std::uint32_t kPolyPolyline = 7;
constexpr std::uint32_t kPolyPolygon = 8;
constexpr std::uint32_t kExcludeClipRect = 29;
constexpr std::uint32_t kIntersectClipRect = 30;
constexpr std::uint32_t kSaveDc = 33;
constexpr std::uint32_t kRestoreDc = 34;
constexpr std::uint32_t kPolyDraw = 56;
constexpr std::uint32_t kBeginPath = 59;
constexpr std::uint32_t kEndPath = 60;
constexpr std::uint32_t kSelectClipPath = 67;
constexpr std::uint32_t kAbortPath = 68;
constexpr std::uint32_t kExtSelectClipRgn = 75;
constexpr std::uint32_t kBitBlt = 76;
constexpr std::uint32_t kStretchBlt = 77;
constexpr std::uint32_t kMaskBlt = 78;
constexpr std::uint32_t kPlgBlt = 79;
constexpr std::uint32_t kSetDiBitsToDevice = 80;
constexpr std::uint32_t kStretchDiBits = 81;
constexpr std::uint32_t kPolyBezier16 = 85;
constexpr std::uint32_t kPolyLineTo16 = 89;
constexpr std::uint32_t kPolyPolyline16 = 90;
constexpr std::uint32_t kPolyPolygon16 = 91;
constexpr std::uint32_t kPolyDraw16 = 92;
constexpr std::uint32_t kCreateMonoBrush = 93;
constexpr std::uint32_t kCreateDibPatternBrush = 94;
constexpr std::uint32_t kExtTextOutA = 83;
constexpr std::uint32_t kExtTextOutW = 84;
constexpr std::uint32_t kPolyTextOutA = 96;
constexpr std::uint32_t kPolyTextOutW = 97;
constexpr std::uint32_t kSmallTextOut = 108;
constexpr std::uint32_t kAlphaBlend = 114;
constexpr std::uint32_t kTransparentBlt = 116;
constexpr std::uint32_t kRgnCopy = 5, kEof = 14;

// Pixels of the device-independent bitmap whose header the record places at
// the offset stored at `offsetAt` (from the record's start); none if absent.
std::int64_t dibPixels(Bytes record, std::size_t offsetAt)
{
    if (offsetAt + 8 > record.size())
        return 0;
    const std::size_t at = u32At(record, offsetAt), size = u32At(record, offsetAt + 4);
    if (size < 12 || at > record.size() || record.size() - at < 12)
        return 0;
    if (u32At(record, at) == 12)
        return std::int64_t{u16At(record, at + 4)} * u16At(record, at + 6);
    return std::llabs(std::int64_t{s32At(record, at + 4)}) * std::llabs(std::int64_t{s32At(record, at + 8)});
}

// Where each image record keeps the offsets of its bitmap headers.
std::int64_t imagePixels(std::uint32_t type, Bytes record)
{
    switch (type) {
    case kBitBlt:
    case kStretchBlt:
    case kAlphaBlend:
    case kTransparentBlt:
        return dibPixels(record, 84);
    case kMaskBlt:
        return dibPixels(record, 84) + dibPixels(record, 112);
    case kPlgBlt:
        return dibPixels(record, 96) + dibPixels(record, 124);
    case kSetDiBitsToDevice:
    case kStretchDiBits:
        return dibPixels(record, 48);
    case kCreateMonoBrush:
    case kCreateDibPatternBrush:
        return dibPixels(record, 16);
    default:
        return 0;
    }
}

// Counts the characters and font look-ups of a text record (none for other
// records). A text record has its characters after a 36-byte head; one
// that writes several strings has a 40-byte description of each.
void countText(std::uint32_t type, Bytes record, DecodeWork& work)
{
    if ((type == kExtTextOutA || type == kExtTextOutW) && record.size() >= 48) {
        work.characters += u32At(record, 44);
        ++work.fontLookups;
    } else if ((type == kPolyTextOutA || type == kPolyTextOutW) && record.size() >= 40) {
        const std::size_t strings = u32At(record, 36);
        for (std::size_t i = 0; i < strings && 40 + 40 * i + 12 <= record.size(); ++i)
            work.characters += u32At(record, 40 + 40 * i + 8);
        work.fontLookups += static_cast<std::int64_t>(strings);
    } else if (type == kSmallTextOut && record.size() >= 20) {
        work.characters += u32At(record, 16);
        ++work.fontLookups;
    }
}

// Points a record adds to the path being built.
std::int64_t pathPoints(std::uint32_t type, Bytes record)
{
    const bool poly = (type >= kPolyBezier && type <= kPolyLineTo) ||
                      (type >= kPolyBezier16 && type <= kPolyLineTo16) || type == kPolyDraw ||
                      type == kPolyDraw16;
    const bool polyPoly =
        type == kPolyPolyline || type == kPolyPolygon || type == kPolyPolyline16 || type == kPolyPolygon16;
    if (poly && record.size() >= 28)
        return u32At(record, 24);
    if (polyPoly && record.size() >= 32)
        return u32At(record, 28);
    return 4; // a move, a line, a figure: a few points at most
}

// The clip as the library keeps it: its size in points, and the sizes saved.
class ClipModel {
public:
    void record(std::uint32_t type, Bytes r)
    {
        switch (type) {
        case kBeginPath:
            inPath_ = true;
            path_ = 0;
            return;
        case kEndPath:
            inPath_ = false;
            return;
        case kAbortPath:
            inPath_ = false;
            path_ = 0;
            return;
        case kSelectClipPath:
            clip_ = (r.size() >= 12 && u32At(r, 8) == kRgnCopy ? 0 : clip_) + path_;
            return;
        case kIntersectClipRect:
        case kExcludeClipRect:
            clip_ += 5;
            return;
        case kExtSelectClipRgn:
            if (r.size() >= 16)
                clip_ = (u32At(r, 12) == kRgnCopy ? 0 : clip_) + 5 * (u32At(r, 8) / 16);
            return;
        case kSaveDc:
            saved_.push_back(clip_);
            copy(clip_);
            return;
        case kRestoreDc:
            restore(r.size() >= 12 ? s32At(r, 8) : -1);
            return;
        default:
            if (inPath_)
                path_ += pathPoints(type, r);
        }
    }

private:
    // The library never drops a saved state; it walks back to the one asked
    // for and copies its clip.
    void restore(std::int32_t which)
    {
        const auto depth = static_cast<std::int64_t>(saved_.size());
        const std::int64_t back = which < 0 ? -static_cast<std::int64_t>(which) : depth - which + 1;
        if (back < 1 || back > depth)
            return;
        decodeWork().stateCopies += back;
        clip_ = saved_[static_cast<std::size_t>(depth - back)];
        copy(clip_);
    }
    void copy(std::int64_t points) { decodeWork().stateCopies += 1 + points; }

    bool inPath_ = false;
    std::int64_t path_ = 0, clip_ = 0;
    std::vector<std::int64_t> saved_;
};

} // namespace

void checkEmfWork(Bytes file)
{
    DecodeWork& work = decodeWork();
    ClipModel clip;
    for (std::size_t at = 0; at < file.size();) {
        const std::uint32_t type = u32At(file, at), size = u32At(file, at + 4);
        const Bytes record = sliceAt(file, at, size, "emf budget: record past the end");
        ++work.records;
        work.imagePixels += imagePixels(type, record);
        clip.record(type, record);
        countText(type, record, work);
        if (work.records > kMaxRecords)
            invalid("emf budget: records");
        if (work.imagePixels > kMaxImagePixels)
            invalid("emf budget: image pixels");
        if (work.stateCopies > kMaxStateCopies)
            invalid("emf budget: state copies");
        if (work.characters > kMaxCharacters)
            invalid("emf budget: characters");
        if (work.fontLookups > kMaxFontLookups)
            invalid("emf budget: font look-ups");
        if (type == kEof)
            return;
        at += size;
    }
}

} // namespace trazolo::picture
