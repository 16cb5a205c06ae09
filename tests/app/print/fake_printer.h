/*
 * Plays the part of a print device in memory. Apart from abort(), the calls that can fail check
 * failAt before they record anything. A document is open from beginDocument() until endDocument()
 * or abort() closes it.
 */
#pragma once

#include "errors.h"
#include "platform/printer.h"

#include <functional>
#include <string>

// A printer that records what the Print command asks of it and fails on
// purpose at the step named in failAt, with the message "panne: <step>".
class FakePrinter : public trazolo::PrintDevice {
public:
    enum class Step { None, ReadOrientation, SetLandscape, Measure, Begin, DrawPage, End, AbortJob, Restore };

    Step failAt = Step::None;
    bool abortFailsToo = false;
    trazolo::PageOrientation current = trazolo::PageOrientation::Portrait;
    trazolo::PageMetrics page{990, 720, 30, 25};
    std::function<void()> whileDrawing;

    int begun = 0;
    int ended = 0;
    int aborted = 0;
    trazolo::PixelBox drawn{};
    trazolo::Bitmap drawnImage;

    // The step appears as its position in the enum: SetLandscape gives "panne: 2".
    static std::string messageOf(Step step) { return "panne: " + std::to_string(static_cast<int>(step)); }

    trazolo::PageOrientation orientation() override
    {
        failIf(Step::ReadOrientation);
        return current;
    }
    void setOrientation(trazolo::PageOrientation o) override
    {
        // Turning to portrait counts as the Restore step, even when it is the first call.
        failIf(o == trazolo::PageOrientation::Landscape ? Step::SetLandscape : Step::Restore);
        current = o;
    }
    trazolo::PageMetrics metrics() override
    {
        failIf(Step::Measure);
        return page;
    }
    void beginDocument() override
    {
        failIf(Step::Begin);
        open_ = true;
        ++begun;
    }
    bool printing() const override { return open_; }
    void draw(int x, int y, const trazolo::Bitmap& image) override
    {
        if (whileDrawing)
            whileDrawing();
        failIf(Step::DrawPage);
        // The box ends one past the last pixel: x 10 and width 5 give a right edge of 15.
        drawn = {x, y, x + image.width(), y + image.height()};
        drawnImage = image;
    }
    void endDocument() override
    {
        // A failed end leaves the document open, so printing() still answers true.
        failIf(Step::End);
        open_ = false;
        ++ended;
    }
    void abort() override
    {
        ++aborted;
        open_ = false;
        // The job is already closed and counted when this throws.
        if (abortFailsToo)
            throw trazolo::Exception(messageOf(Step::AbortJob));
    }

private:
    void failIf(Step step) const
    {
        if (failAt == step)
            throw trazolo::Exception(messageOf(step));
    }
    bool open_ = false;
};
