#include "main_window.h"

#include "application.h"
#include "clipboard.h"
#include "errors.h"
#include "shell_messages.h"
#include "test_seams.h"
#include "x11_clipboard.h"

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
    // Another program's image on X11 is fetched while the scan and a stroke
    // go on; an owner that does not answer gets 2 s in all.
    auto fetch =
        trazolo::testSeams().Clipboard ? nullptr : trazolo::X11ClipboardImage::start(std::chrono::seconds(2));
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

void TForm1::FinishPaste()
{
    using Outcome = trazolo::X11ClipboardImage::Outcome;
    if (!pasting_ || pasting_->outcome() == Outcome::Pending)
        return;
    const std::unique_ptr<trazolo::X11ClipboardImage> fetched = std::move(pasting_);
    trazolo::runGuarded([&] {
        if (fetched->outcome() == Outcome::NoImage)
            return;
        if (fetched->outcome() == Outcome::Failed)
            throw trazolo::Exception(trazolo::messages::UnsupportedClipboardFormat);
        const trazolo::CommandStep step(Engine);
        trazolo::pasteImage(fetched->image(), Engine.Canvas);
        PictureChanged();
    });
}
