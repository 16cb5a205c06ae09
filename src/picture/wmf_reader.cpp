#include "wmf_reader.h"

#include "decode_work.h"
#include "wmf_calls.h"
#include "wmf_painter.h"

#include <libwmf/api.h>
#include <libwmf/ipa.h>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace trazolo::picture {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22, kHeaderSize = 18;
constexpr std::uint32_t kSaveDc = 0x001E, kRestoreDc = 0x0127, kTextOut = 0x0521, kExtTextOut = 0x0A32;

// The player keeps every saved state in a list that it searches on each
// allocation, so its work grows with the square of the states kept: 100,000
// took 48 s. Drawings nest a handful; a thousand cost a few milliseconds.
// A million records (6 MB of the smallest) play in about a second.
constexpr std::int64_t kMaxSavedStates = 1024;
constexpr std::int64_t kMaxRecords = 1'000'000;
// Its list of allocations also keeps growing with every state made, even
// when restore-state records free them: rounds of 1000 saves each undone
// by one restore never nest deep, yet 10 rounds took 1.4 s and 30 rounds
// 8.4 s. Each state made or freed counts the states made before it (the
// player's search): 10 million steps are about 4500 states; two rounds of
// 1000 (5 million) play in 0.05 s. The test data needs 20,000.
constexpr std::int64_t kMaxStateSteps = 10'000'000;
// Text: every string is measured with its font (a look-up) and drawn
// character by character, cheaper than the enhanced metafiles' route
// through SVG; the test data has at most 144 strings and 2385 characters.
constexpr std::int64_t kMaxCharacters = 50'000;
constexpr std::int64_t kMaxFontLookups = 5'000;

// Saved states kept after a restore-state record: a negative argument goes
// back that many, a positive one to that state (the first is 1).
std::int64_t restoredDepth(std::int64_t depth, std::int32_t which)
{
    if (which < 0)
        return std::max<std::int64_t>(0, depth + which);
    return which > 0 && which <= depth ? which - 1 : depth;
}

void mapFont(wmfAPI*, wmfFont*)
{
}

// Width of `text` in points at a 1-point size, as the player needs for text
// boxes and alignment.
float stringWidth(wmfAPI*, wmfFont* font, char* text)
{
    if (!text)
        return 0;
    if (!QGuiApplication::instance())
        return 0.5f * static_cast<float>(std::strlen(text));
    QFont f = wmfBaseFont(font);
    f.setPixelSize(100);
    return static_cast<float>(QFontMetricsF(f).horizontalAdvance(QString::fromLatin1(text)) / 100.0);
}

// Called by wmf_lite_create: memory from wmf_malloc is released by wmf_lite_destroy.
void installDevice(wmfAPI* api)
{
    auto* calls = static_cast<wmfFunctionReference*>(wmf_malloc(api, sizeof(wmfFunctionReference)));
    auto* fonts = static_cast<wmfFontData*>(wmf_malloc(api, sizeof(wmfFontData)));
    if (!calls || !fonts)
        return;
    setWmfCallbacks(*calls);
    fonts->map = mapFont;
    fonts->stringwidth = stringWidth;
    fonts->user_data = nullptr;
    api->function_reference = calls;
    api->font_data = fonts;
    api->device_data = nullptr;
}

struct ApiDeleter {
    void operator()(wmfAPI* api) const
    {
        api->device_data = nullptr;
        wmf_lite_destroy(api);
    }
};
using Player = std::unique_ptr<wmfAPI, ApiDeleter>;

Player createPlayer()
{
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = installDevice;
    wmfAPI* api = nullptr;
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_lite_create(&api, flags, &options) != wmf_E_None || !api) {
        if (api)
            wmf_lite_destroy(api);
        throw std::bad_alloc();
    }
    Player player(api);
    if (!api->function_reference || !api->font_data)
        throw std::bad_alloc();
    return player;
}

struct Size {
    int width = 0, height = 0;
};

Size allowed(std::int64_t w, std::int64_t h)
{
    requireAllowedSize(w, h);
    return {static_cast<int>(w), static_cast<int>(h)};
}

// With the placeable header: its bounding box (metafile units) at 96 pixels
// per inch, the drawing placed in it from its own window (see WmfCanvas);
// known, and checked against the budget, before the player runs.
Size placeableFrame(Bytes file, WmfFrame& frame)
{
    frame.placeable = true;
    frame.boxLeft = s16At(file, 6);
    frame.boxTop = s16At(file, 8);
    frame.boxRight = s16At(file, 10);
    frame.boxBottom = s16At(file, 12);
    const std::uint32_t inch = u16At(file, 14);
    if (inch == 0)
        invalid("wmf placeable: zero inch");
    return allowed(std::llround(std::fabs(frame.boxRight - frame.boxLeft) * 96.0 / inch),
                   std::llround(std::fabs(frame.boxBottom - frame.boxTop) * 96.0 / inch));
}

// Without it: the player's own size of the ink at 96 dpi, the ink stretched over it.
Size inkFrame(wmfAPI* api, const wmfD_Rect& ink, WmfFrame& frame)
{
    unsigned int w = 0, h = 0;
    if (wmf_display_size(api, &w, &h, 96, 96) != wmf_E_None)
        invalid("wmf: no display size");
    frame.inkLeft = ink.TL.x;
    frame.inkTop = ink.TL.y;
    frame.inkWidth = ink.BR.x - ink.TL.x;
    frame.inkHeight = ink.BR.y - ink.TL.y;
    if (!(frame.inkWidth > 0) || !(frame.inkHeight > 0))
        invalid("wmf: empty ink box");
    return allowed(w, h);
}

std::size_t headerAt(Bytes file)
{
    return file.size() >= 4 && u32At(file, 0) == kPlaceableKey ? kPlaceableSize : 0;
}

void checkHeader(Bytes file)
{
    const std::size_t at = headerAt(file);
    if (file.size() < at + kHeaderSize) {
        if (at > 0)
            truncated("wmf header cut");
        invalid("wmf header missing");
    }
    const std::uint32_t type = u16At(file, at), headerWords = u16At(file, at + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        invalid("wmf header type");
}

// The characters of a text record (the record at `at`, `words` long): its
// count is the first field of TEXTOUT and the third of EXTTEXTOUT.
void countText(Bytes file, std::size_t at, std::uint32_t words, std::uint32_t function, DecodeWork& work)
{
    if (function == kTextOut && words >= 4) {
        work.characters += u16At(file, at + 6);
        ++work.fontLookups;
    } else if (function == kExtTextOut && words >= 6) {
        work.characters += u16At(file, at + 10);
        ++work.fontLookups;
    }
}

void put32(std::vector<unsigned char>& copy, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        copy[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// The player sizes its record buffer from the header's largest-record field
// and trusts the record sizes: every record is checked here (at least three
// words, inside the file), and the copy handed to the player gets the true
// file size and largest record. Some writers count the placeable header in
// the file size, so a larger claim alone is no fault. The records and the
// deepest nesting of saved states are counted against their budgets.
std::vector<unsigned char> checkedCopy(Bytes file)
{
    const std::size_t header = headerAt(file);
    std::size_t at = header + kHeaderSize;
    std::uint32_t largest = 3;
    DecodeWork& work = decodeWork();
    std::int64_t depth = 0, made = 0;
    while (at + 6 <= file.size()) {
        const std::uint32_t words = u32At(file, at);
        const std::uint32_t function = u16At(file, at + 4);
        if (words < 3)
            invalid("wmf record size");
        if (words > (file.size() - at) / 2) {
            if (u32At(file, header + 6) > file.size() / 2)
                truncated("wmf records past the end");
            invalid("wmf record past the end");
        }
        largest = std::max(largest, words);
        if (function == kSaveDc) {
            work.stateSteps += made++;
            ++depth;
        }
        if (function == kRestoreDc && words >= 4) {
            const std::int64_t kept = restoredDepth(depth, s16At(file, at + 6));
            work.stateSteps += (depth - kept) * made;
            depth = kept;
        }
        countText(file, at, words, function, work);
        work.stateCopies = std::max(work.stateCopies, depth);
        if (++work.records > kMaxRecords)
            invalid("wmf budget: records");
        if (depth > kMaxSavedStates)
            invalid("wmf budget: saved states");
        if (work.stateSteps > kMaxStateSteps)
            invalid("wmf budget: saved state steps");
        if (work.characters > kMaxCharacters)
            invalid("wmf budget: characters");
        if (work.fontLookups > kMaxFontLookups)
            invalid("wmf budget: font look-ups");
        at += std::size_t{words} * 2;
        if (function == 0)
            break;
    }
    std::vector<unsigned char> copy(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    put32(copy, header + 6, static_cast<std::uint32_t>((at - header) / 2));
    put32(copy, header + 12, largest);
    return copy;
}

} // namespace

LoadedPicture decodeWmfFile(Bytes file)
{
    checkHeader(file);
    WmfFrame frame;
    Size size;
    const bool placeable = u32At(file, 0) == kPlaceableKey;
    if (placeable)
        size = placeableFrame(file, frame);
    decodeWork() = {};
    std::vector<unsigned char> copy = checkedCopy(file);
    const Player player = createPlayer();
    wmfAPI* api = player.get();
    wmfD_Rect ink{};
    if (wmf_mem_open(api, copy.data(), static_cast<long>(copy.size())) != wmf_E_None ||
        wmf_scan(api, 0, &ink) != wmf_E_None)
        invalid("wmf player: scan");
    if (!placeable)
        size = inkFrame(api, ink, frame);
    LoadedPicture loaded;
    loaded.picture = Bitmap(size.width, size.height, kWhite);
    {
        WmfCanvas canvas(loaded.picture, frame);
        api->device_data = &canvas;
        // Asked after every record: a canvas whose budget of filling is
        // spent ends the play.
        wmf_status_function(api, &canvas,
                            [](void* c, float) { return static_cast<WmfCanvas*>(c)->spent() ? 1 : 0; });
        const wmf_error_t played = wmf_play(api, 0, &ink);
        api->device_data = nullptr;
        if (played != wmf_E_None)
            invalid(canvas.spent() ? "wmf budget: filled pixels" : "wmf player: play");
    }
    loaded.kind = PictureKind::Metafile;
    return loaded;
}

} // namespace trazolo::picture
