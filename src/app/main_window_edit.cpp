#include "main_window.h"

#include "application.h"
#include "clipboard.h"
#include "errors.h"
#include "picture_bytes.h"
#include "picture_messages.h"
#include "picture_reading.h"
#include "test_seams.h"
#include "x11_clipboard.h"

#include <algorithm>
#include <chrono>

namespace {

trazolo::ClipboardPort& Clipboard()
{
    static trazolo::SystemClipboard system;
    if (trazolo::ClipboardPort* standIn = trazolo::testSeams().Clipboard)
        return *standIn;
    return system;
}

} // namespace

void TForm1::Annuler1Click()
{
    Undo();
}

void TForm1::Retablir1Click()
{
    Redo();
}

void TForm1::Undo()
{
    Engine.Undo();
    PictureChanged();
}

void TForm1::Redo()
{
    Engine.Redo();
    PictureChanged();
}

void TForm1::Couper1Click()
{
    const trazolo::CommandStep step(Engine);
    trazolo::cutPicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}

void TForm1::Copier1Click()
{
    trazolo::copyPicture(Clipboard(), Engine.Picture);
}

void TForm1::Coller1Click()
{
    // One Paste at a time: asked again while the image is still on its way,
    // the one under way is the answer.
    if (pasting_ || pasteReading_)
        return;
    // Another program's image on X11 is received and then decoded while the
    // scan and a stroke go on; an owner gets 2 s to answer each request.
    auto fetch = trazolo::testSeams().Clipboard
                     ? nullptr
                     : trazolo::X11ClipboardImage::start(std::chrono::seconds(2),
                                                         trazolo::picture::kMaxClipboardBytes);
    if (fetch) {
        pasting_ = std::move(fetch);
        // Queued: the fetch is done with its own signal before it is dropped.
        connect(pasting_.get(), &trazolo::X11ClipboardImage::finished, this, &TForm1::FinishPaste,
                Qt::QueuedConnection);
        return;
    }
    const trazolo::CommandStep step(Engine);
    trazolo::pastePicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}

void TForm1::CancelPaste()
{
    pasting_.reset();
    pasteReading_.reset();
}

void TForm1::FinishPaste()
{
    using Outcome = trazolo::X11ClipboardImage::Outcome;
    if (!pasting_ || pasting_->outcome() == Outcome::Pending)
        return;
    const std::unique_ptr<trazolo::X11ClipboardImage> fetched = std::move(pasting_);
    trazolo::runGuarded([&] {
        switch (fetched->outcome()) {
        case Outcome::NoImage:
        case Outcome::Pending:
            return;
        case Outcome::Failed:
        case Outcome::TooLarge:
            throw trazolo::Exception(trazolo::messages::UnsupportedClipboardFormat);
        case Outcome::Image:
            break;
        }
        // The same process, limits and messages as a picture file. The
        // reading takes its own copy of the descriptor. Of a large image
        // only what can land on the picture comes back.
        const int side = std::max(Engine.Picture.width(), Engine.Picture.height());
        pasteReading_ = std::make_unique<trazolo::PictureReading>(fetched->bytes(),
                                                                  trazolo::PictureKind::ClipboardImage, side);
        connect(pasteReading_.get(), &trazolo::PictureReading::finished, this, &TForm1::FinishPasteDecoding,
                Qt::QueuedConnection);
    });
}

void TForm1::FinishPasteDecoding()
{
    if (!pasteReading_ || !pasteReading_->isFinished())
        return;
    const std::unique_ptr<trazolo::PictureReading> reading = std::move(pasteReading_);
    trazolo::runGuarded([&] {
        const trazolo::Bitmap pasted = reading->take().loaded.Picture;
        const trazolo::CommandStep step(Engine);
        trazolo::pasteBitmap(pasted, Engine.Canvas);
        PictureChanged();
    });
}
