#include "main_window.h"

#include "clipboard.h"

namespace {

trazolo::SystemClipboard& Clipboard()
{
    static trazolo::SystemClipboard clipboard;
    return clipboard;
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
    trazolo::CutPicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}

void TForm1::Copier1Click()
{
    trazolo::CopyPicture(Clipboard(), Engine.Picture);
}

void TForm1::Coller1Click()
{
    const trazolo::CommandStep step(Engine);
    trazolo::PastePicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}
