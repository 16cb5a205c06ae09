#include "main_window.h"

#include "recovery_file.h"

void TForm1::TakeBackPicture(trazolo::RecoveryCopy copy)
{
    CancelPaste();
    Engine.Picture = std::move(copy.Picture);
    SetDocumentName(QString::fromStdString(copy.Name));
    Document.Kind = copy.Kind;
    Document.Format = std::move(copy.Format);
    Engine.PictureOpened();
    // The file, if any, does not hold this drawing: the save question must come.
    Engine.Picture.Modified = true;
    PictureChanged();
}
