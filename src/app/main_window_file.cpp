#include "main_window.h"

void TForm1::SetDocumentName(const QString& Name)
{
    CurrentFile = Name;
    setWindowTitle(QStringLiteral("Trazolo : ") + Name);
}

void TForm1::OpenPicture(const QString& FileName)
{
    SetDocumentName(FileName);
}

void TForm1::ConfirmSaveChanges() {}

void TForm1::Nouveau1Click() {}

void TForm1::Ouvrir1Click() {}

void TForm1::Enregistrer1Click() {}

void TForm1::Enregistrersous1Click() {}

void TForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
}
