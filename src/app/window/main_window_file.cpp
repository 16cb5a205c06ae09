// The picture as a document: its file name and the caption, the save-changes
// question, New, Open, Save, Save as and the close query.
#include "window/main_window.h"

#include "document/document_names.h"
#include "document/message_boxes.h"
#include "document/picture_reading.h"
#include "errors.h"
#include "platform/app_paths.h"
#include "platform/application.h"
#include "platform/shell_messages.h"
#include "recovery/recovery.h"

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
const QString kUntitled = QStringLiteral("Sans titre");

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Writes the picture under `path`, the way its file stored it when it came
// from a bitmap file, as 24 bits otherwise, and clears the modified mark.
// On failure it throws and nothing of the document changes.
void writePicture(MainWindow& form, const QString& path)
{
    const bool keepsFormat = form.document.kind == PictureKind::Bitmap;
    writeBitmapFile(localPath(path), form.engine.picture, keepsFormat ? form.document.format : std::nullopt);
    form.engine.pictureSaved();
    if (form.recovery)
        form.recovery->pictureMayHaveChanged();
}

// Save as; `proposed` (a full path) is offered in the dialog when given.
// Answers whether the picture was written: a cancelled dialog or a refused
// overwrite write nothing and raise nothing.
bool savePictureAs(MainWindow& form, const QString& proposed)
{
    const QString chosen = form.document.saveDialog.exec(&form, picturesFolder(), proposed);
    if (chosen.isEmpty())
        return false;
    if (!fileNameAllowed(chosen))
        throw Exception(messages::kBadFileName);
    const QString path = bitmapFileName(chosen);
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        if (askConfirmation(&form, messages::overwriteQuestion(path)) != Answer::Oui)
            return false;
    }
    writePicture(form, path);
    form.setDocumentName(path);
    // The file now holds bitmap data: a later Save rewrites it directly.
    form.document.kind = PictureKind::Bitmap;
    return true;
}

// Save; answers whether the picture was written.
bool savePicture(MainWindow& form)
{
    if (form.currentFile == kUntitled)
        return savePictureAs(form, {});
    // Bitmap data must never replace the icon or metafile that was opened.
    if (form.document.kind != PictureKind::Bitmap)
        return savePictureAs(form, bitmapFileName(form.currentFile));
    writePicture(form, form.currentFile);
    return true;
}

} // namespace

void MainWindow::setDocumentName(const QString& name)
{
    currentFile = name;
    setWindowTitle(documentCaption(name));
}

void MainWindow::confirmSaveChanges()
{
    if (!engine.picture.modified)
        return;
    switch (askConfirmation(this, messages::saveChangesQuestion(currentFile))) {
    case Answer::Annuler:
        throw SilentAbort();
    case Answer::Oui:
        // A save that wrote nothing (dialog cancelled, overwrite refused)
        // must not let the caller throw the drawing away.
        if (!savePicture(*this))
            throw SilentAbort();
        return;
    case Answer::Non:
        return;
    }
}

void MainWindow::newPicture()
{
    confirmSaveChanges();
    cancelOpen();
    cancelPaste();
    // The frame along the edges of a 561 x 417 picture stays: whitened are
    // columns 1..558 and rows 1..414 (right and bottom edges excluded). A
    // larger picture keeps its size and its pixels outside that rectangle.
    const PixelBox inside{1, 1, kPictureWidth - 2, kPictureHeight - 2};
    {
        // Undoing New brings the drawing back, as a picture with no name.
        const CommandStep step(engine);
        engine.canvas.copyMode = CopyMode::Whiteness;
        engine.canvas.copyRect(inside, engine.picture, inside);
        engine.canvas.copyMode = CopyMode::SourceCopy;
    }
    setDocumentName(kUntitled);
    document.kind = PictureKind::Bitmap;
    document.format.reset();
    engine.pictureSaved();
    pictureChanged();
}

void MainWindow::open()
{
    confirmSaveChanges();
    const QString path = document.openDialog.exec(this, picturesFolder());
    if (path.isEmpty())
        return;
    openPicture(path);
}

void MainWindow::openNamedFile(const QString& path)
{
    confirmSaveChanges();
    // The dialog hands over a clean full path: the caption and the messages
    // name the file the same way.
    openPicture(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void MainWindow::openPicture(const QString& fileName)
{
    // Decoded in a process of its own while the scan, a stroke in progress
    // and the window go on; the busy pointer says so. A picture drawn on
    // meanwhile is replaced as one changed behind the dialog would be.
    auto reading = std::make_unique<PictureReading>(fileName, 0);
    cancelOpen();
    cancelPaste();
    opening_ = std::move(reading);
    // Queued: the reading is done with its own signal before it is dropped.
    connect(opening_.get(), &PictureReading::finished, this, &MainWindow::finishOpen, Qt::QueuedConnection);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

bool MainWindow::openPending() const
{
    return opening_ != nullptr;
}

void MainWindow::cancelOpen()
{
    if (!opening_)
        return;
    opening_.reset();
    QApplication::restoreOverrideCursor();
}

void MainWindow::finishOpen()
{
    if (!opening_ || !opening_->isFinished())
        return;
    const std::unique_ptr<PictureReading> reading = std::move(opening_);
    QApplication::restoreOverrideCursor();
    runGuarded([&] {
        // Whole or not at all: a failure leaves the picture, the name and
        // the mark as they were.
        LoadedPicture loaded = reading->take().loaded;
        engine.picture = std::move(loaded.picture);
        setDocumentName(reading->path());
        document.kind = loaded.kind;
        document.format = std::move(loaded.format);
        engine.pictureOpened();
        pictureChanged();
    });
}

void MainWindow::save()
{
    savePicture(*this);
}

void MainWindow::saveAs()
{
    savePictureAs(*this, {});
}

void MainWindow::askToClose(bool& canClose)
{
    try {
        confirmSaveChanges();
    } catch (const SilentAbort&) {
        canClose = false;
    } catch (const std::exception& e) {
        // The window stays open with the drawing; a save that failed says why,
        // or the person would not know what kept the program running.
        canClose = false;
        showFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        canClose = false;
    }
}
