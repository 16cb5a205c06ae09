#pragma once

#include "errors.h"
#include "printer.h"

#include <functional>
#include <string>

// A printer that records what the Print command asks of it and fails on
// purpose at the step named in FailAt, with the message "panne: <step>".
class FakePrinter : public trazolo::PrintDevice {
public:
    enum Step { None, ReadOrientation, SetLandscape, Measure, Begin, DrawPage, End, AbortJob, Restore };

    Step FailAt = None;
    bool AbortFailsToo = false;
    trazolo::PageOrientation Current = trazolo::PageOrientation::Portrait;
    trazolo::PageMetrics Page{990, 720, 30, 25};
    std::function<void()> WhileDrawing;

    int Begun = 0;
    int Ended = 0;
    int Aborted = 0;
    trazolo::TRect Drawn{};
    trazolo::Bitmap DrawnImage;

    static std::string MessageOf(Step step) { return "panne: " + std::to_string(step); }

    trazolo::PageOrientation Orientation() override
    {
        FailIf(ReadOrientation);
        return Current;
    }
    void SetOrientation(trazolo::PageOrientation o) override
    {
        FailIf(o == trazolo::PageOrientation::Landscape ? SetLandscape : Restore);
        Current = o;
    }
    trazolo::PageMetrics Metrics() override
    {
        FailIf(Measure);
        return Page;
    }
    void BeginDoc() override
    {
        FailIf(Begin);
        open_ = true;
        ++Begun;
    }
    bool Printing() const override { return open_; }
    void Draw(int x, int y, const trazolo::Bitmap& image) override
    {
        if (WhileDrawing)
            WhileDrawing();
        FailIf(DrawPage);
        Drawn = {x, y, x + image.width(), y + image.height()};
        DrawnImage = image;
    }
    void EndDoc() override
    {
        FailIf(End);
        open_ = false;
        ++Ended;
    }
    void Abort() override
    {
        ++Aborted;
        open_ = false;
        if (AbortFailsToo)
            throw trazolo::Exception(MessageOf(AbortJob));
    }

private:
    void FailIf(Step step) const
    {
        if (FailAt == step)
            throw trazolo::Exception(MessageOf(step));
    }
    bool open_ = false;
};
