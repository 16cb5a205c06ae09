#include "window/main_window.h"

#include "document/picture_reading.h"
#include "errors.h"
#include "picture_bytes.h"
#include "picture_messages.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/test_seams.h"
#include "platform/x11_clipboard.h"

#include <algorithm>
#include <chrono>

namespace {

trazolo::ClipboardPort& clipboard()
{
    static trazolo::SystemClipboard system;
    if (trazolo::ClipboardPort* standIn = trazolo::testSeams().clipboard)
        return *standIn;
    return system;
}

} // namespace

void MainWindow::undo()
{
    engine.undo();
    pictureChanged();
}

void MainWindow::redo()
{
    engine.redo();
    pictureChanged();
}

void MainWindow::cut()
{
    const trazolo::CommandStep step(engine);
    trazolo::cutPicture(clipboard(), engine.canvas);
    pictureChanged();
}

void MainWindow::copy()
{
    trazolo::copyPicture(clipboard(), engine.picture);
}

void MainWindow::paste()
{
    // One Paste at a time: asked again while the image is still on its way,
    // the one under way is the answer.
    if (pasting_ || pasteReading_)
        return;
    // Another program's image on X11 is received and then decoded while the
    // scan and a stroke go on; an owner gets 2 s to answer each request.
    auto fetch = trazolo::testSeams().clipboard
                     ? nullptr
                     : trazolo::X11ClipboardImage::start(std::chrono::seconds(2),
                                                         trazolo::picture::kMaxClipboardBytes);
    if (fetch) {
        pasting_ = std::move(fetch);
        // Queued: the fetch is done with its own signal before it is dropped.
        connect(pasting_.get(), &trazolo::X11ClipboardImage::finished, this, &MainWindow::finishPaste,
                Qt::QueuedConnection);
        return;
    }
    const trazolo::CommandStep step(engine);
    trazolo::pastePicture(clipboard(), engine.canvas);
    pictureChanged();
}

void MainWindow::cancelPaste()
{
    pasting_.reset();
    pasteReading_.reset();
}

void MainWindow::finishPaste()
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
            throw trazolo::Exception(trazolo::messages::kUnsupportedClipboardFormat);
        case Outcome::Image:
            break;
        }
        // The same process, limits and messages as a picture file. The
        // reading takes its own copy of the descriptor. Of a large image
        // only what can land on the picture comes back.
        const int side = std::max(engine.picture.width(), engine.picture.height());
        pasteReading_ = std::make_unique<trazolo::PictureReading>(fetched->bytes(),
                                                                  trazolo::PictureKind::ClipboardImage, side);
        connect(pasteReading_.get(), &trazolo::PictureReading::finished, this,
                &MainWindow::finishPasteDecoding, Qt::QueuedConnection);
    });
}

void MainWindow::finishPasteDecoding()
{
    if (!pasteReading_ || !pasteReading_->isFinished())
        return;
    const std::unique_ptr<trazolo::PictureReading> reading = std::move(pasteReading_);
    trazolo::runGuarded([&] {
        const trazolo::Bitmap pasted = reading->take().loaded.picture;
        const trazolo::CommandStep step(engine);
        trazolo::pasteBitmap(pasted, engine.canvas);
        pictureChanged();
    });
}
