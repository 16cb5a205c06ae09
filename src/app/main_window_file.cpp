// The picture as a document: its file name and the caption, the save-changes
// question, New, Open, Save, Save as and the close query.
#include "main_window.h"

#include "app_paths.h"
#include "application.h"
#include "document_names.h"
#include "errors.h"
#include "message_boxes.h"
#include "picture_reading.h"
#include "recovery.h"
#include "shell_messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <memory>
#include <string>

using namespace trazolo;

namespace {

// The name of a picture without a file. Compared exactly, case included.
const QString Untitled = QStringLiteral("Sans titre");

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Writes the picture under `path`, the way its file stored it when it came
// from a bitmap file, as 24 bits otherwise, and clears the modified mark.
// On failure it throws and nothing of the document changes.
void writePicture(TForm1& form, const QString& path)
{
    const bool keepsFormat = form.Document.Kind == PictureKind::Bitmap;
    writeBitmapFile(localPath(path), form.Engine.Picture, keepsFormat ? form.Document.Format : std::nullopt);
    form.Engine.PictureSaved();
    if (form.Recovery)
        form.Recovery->PictureMayHaveChanged();
}

// Save as; `proposed` (a full path) is offered in the dialog when given.
// Answers whether the picture was written: a cancelled dialog or a refused
// overwrite write nothing and raise nothing.
bool savePictureAs(TForm1& form, const QString& proposed)
{
    const QString chosen = form.Document.SavePictureDialog1.exec(&form, picturesFolder(), proposed);
    if (chosen.isEmpty())
        return false;
    if (!fileNameAllowed(chosen))
        throw Exception(messages::BadFileName);
    const QString path = bitmapFileName(chosen);
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        if (askConfirmation(&form, messages::overwriteQuestion(path)) != Answer::Oui)
            return false;
    }
    writePicture(form, path);
    form.SetDocumentName(path);
    // The file now holds bitmap data: a later Save rewrites it directly.
    form.Document.Kind = PictureKind::Bitmap;
    return true;
}

// Save; answers whether the picture was written.
bool savePicture(TForm1& form)
{
    if (form.CurrentFile == Untitled)
        return savePictureAs(form, {});
    // Bitmap data must never replace the icon or metafile that was opened.
    if (form.Document.Kind != PictureKind::Bitmap)
        return savePictureAs(form, bitmapFileName(form.CurrentFile));
    writePicture(form, form.CurrentFile);
    return true;
}

} // namespace

void TForm1::SetDocumentName(const QString& Name)
{
    CurrentFile = Name;
    setWindowTitle(documentCaption(Name));
}

void TForm1::ConfirmSaveChanges()
{
    if (!Engine.Picture.Modified)
        return;
    switch (askConfirmation(this, messages::saveChangesQuestion(CurrentFile))) {
    case Answer::Annuler:
        throw EAbort();
    case Answer::Oui:
        // A save that wrote nothing (dialog cancelled, overwrite refused)
        // must not let the caller throw the drawing away.
        if (!savePicture(*this))
            throw EAbort();
        return;
    case Answer::Non:
        return;
    }
}

void TForm1::Nouveau1Click()
{
    ConfirmSaveChanges();
    CancelOpen();
    CancelPaste();
    // The frame along the edges of a 561 x 417 picture stays: whitened are
    // columns 1..558 and rows 1..414 (right and bottom edges excluded). A
    // larger picture keeps its size and its pixels outside that rectangle.
    const TRect inside{1, 1, PictureWidth - 2, PictureHeight - 2};
    {
        // Undoing New brings the drawing back, as a picture with no name.
        const CommandStep step(Engine);
        Engine.Canvas.CopyMode = cmWhiteness;
        Engine.Canvas.CopyRect(inside, Engine.Picture, inside);
        Engine.Canvas.CopyMode = cmSrcCopy;
    }
    SetDocumentName(Untitled);
    Document.Kind = PictureKind::Bitmap;
    Document.Format.reset();
    Engine.PictureSaved();
    PictureChanged();
}

void TForm1::Ouvrir1Click()
{
    ConfirmSaveChanges();
    const QString path = Document.OpenPictureDialog1.exec(this, picturesFolder());
    if (path.isEmpty())
        return;
    OpenPicture(path);
}

void TForm1::OpenNamedFile(const QString& path)
{
    ConfirmSaveChanges();
    // The dialog hands over a clean full path: the caption and the messages
    // name the file the same way.
    OpenPicture(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void TForm1::OpenPicture(const QString& FileName)
{
    // Decoded in a process of its own while the scan, a stroke in progress
    // and the window go on; the busy pointer says so. A picture drawn on
    // meanwhile is replaced as one changed behind the dialog would be.
    auto reading = std::make_unique<PictureReading>(FileName, 0);
    CancelOpen();
    CancelPaste();
    opening_ = std::move(reading);
    // Queued: the reading is done with its own signal before it is dropped.
    connect(opening_.get(), &PictureReading::finished, this, &TForm1::FinishOpen, Qt::QueuedConnection);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

bool TForm1::OpenPending() const
{
    return opening_ != nullptr;
}

void TForm1::CancelOpen()
{
    if (!opening_)
        return;
    opening_.reset();
    QApplication::restoreOverrideCursor();
}

void TForm1::FinishOpen()
{
    if (!opening_ || !opening_->isFinished())
        return;
    const std::unique_ptr<PictureReading> reading = std::move(opening_);
    QApplication::restoreOverrideCursor();
    runGuarded([&] {
        // Whole or not at all: a failure leaves the picture, the name and
        // the mark as they were.
        LoadedPicture loaded = reading->take().loaded;
        Engine.Picture = std::move(loaded.Picture);
        SetDocumentName(reading->path());
        Document.Kind = loaded.Kind;
        Document.Format = std::move(loaded.Format);
        Engine.PictureOpened();
        PictureChanged();
    });
}

void TForm1::Enregistrer1Click()
{
    savePicture(*this);
}

void TForm1::Enregistrersous1Click()
{
    savePictureAs(*this, {});
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    try {
        ConfirmSaveChanges();
    } catch (const EAbort&) {
        CanClose = false;
    } catch (const std::exception& e) {
        // The window stays open with the drawing; a save that failed says why,
        // or the person would not know what kept the program running.
        CanClose = false;
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        CanClose = false;
    }
}
