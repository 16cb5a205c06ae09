#include "main_window.h"

#include "clipboard.h"

namespace {

trazolo::SystemClipboard& Clipboard()
{
    static trazolo::SystemClipboard clipboard;
    return clipboard;
}

} // namespace

void TForm1::Couper1Click()
{
    trazolo::CutPicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}

void TForm1::Copier1Click()
{
    trazolo::CopyPicture(Clipboard(), Engine.Picture);
}

void TForm1::Coller1Click()
{
    trazolo::PastePicture(Clipboard(), Engine.Canvas);
    PictureChanged();
}
