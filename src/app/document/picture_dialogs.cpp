#include "document/picture_dialogs.h"

#include "bitmap_image.h"
#include "document/picture_reading.h"
#include "picture_file.h"
#include "platform/test_seams.h"
#include "widgets/widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCache>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <exception>
#include <memory>

namespace trazolo {

namespace {

constexpr int kPreviewSide = 160; // pixels of the square the picture is fitted into

// What the preview of one file showed: its picture fitted to the square
// and its size, or nothing (a null image) for a file that was refused.
struct Preview {
    QImage image;
    QString sizeText;
};

// Previews of the files met in this session, up to about 4 MB of pictures;
// the oldest go first.
QCache<QString, Preview>& previews()
{
    static QCache<QString, Preview> cache(4 * 1024 * 1024);
    return cache;
}

// The file as it is now, for the memory of previews: its path and what
// writing to it or replacing it changes. Empty for anything but a regular
// file: opening a pipe or a device would block or never end.
QString fileIdentity(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QStringLiteral("%1\n%2:%3:%4:%5.%6:%7.%8")
        .arg(path)
        .arg(st.st_dev)
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(st.st_ctim.tv_sec)
        .arg(st.st_ctim.tv_nsec);
}

} // namespace

QStringList pictureNameFilters()
{
    return {
        QStringLiteral("Tout (*.bmp *.ico *.emf *.wmf)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Icônes (*.ico)"),
        QStringLiteral("MétaFichiers améliorés (*.emf)"),
        QStringLiteral("MetaFichiers (*.wmf)"),
    };
}

PicturePreview::PicturePreview(QWidget* parent)
    : QWidget(parent), image_(new QLabel(this)), size_(new QLabel(this))
{
    // Fixed widths: an empty label asks for the font's average character
    // width, which the program's bitmap-derived font gives as hundreds of
    // pixels, and the dialog would grow by that much.
    image_->setFixedSize(kPreviewSide + 4, kPreviewSide + 4);
    image_->setAlignment(Qt::AlignCenter);
    image_->setFrameShape(QFrame::StyledPanel);
    image_->setFrameShadow(QFrame::Sunken);
    size_->setFixedWidth(kPreviewSide + 4);
    size_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(image_);
    layout->addWidget(size_);
    layout->addStretch();
}

PicturePreview::~PicturePreview() = default;

void PicturePreview::showFile(const QString& path)
{
    reading_.reset();
    image_->clear();
    size_->clear();
    const QString key = fileIdentity(path);
    if (key.isEmpty())
        return;
    if (const Preview* known = previews().object(key)) {
        if (!known->image.isNull())
            image_->setPixmap(QPixmap::fromImage(known->image));
        size_->setText(known->sizeText);
        return;
    }
    try {
        reading_ = std::make_unique<PictureReading>(path, kPreviewSide);
    } catch (const std::exception&) {
        // Not a picture file (or nothing to decode it with): nothing to show.
        return;
    }
    readingKey_ = key;
    // Queued: the reading is done with its own signal before it is dropped.
    connect(reading_.get(), &PictureReading::finished, this, &PicturePreview::showDecoded,
            Qt::QueuedConnection);
}

void PicturePreview::showDecoded()
{
    if (!reading_ || !reading_->isFinished())
        return;
    const std::unique_ptr<PictureReading> reading = std::move(reading_);
    auto preview = std::make_unique<Preview>();
    try {
        const picture::DecodedPicture decoded = reading->take();
        preview->image = copyOf(decoded.loaded.picture);
        preview->sizeText = QStringLiteral("%1 x %2 pixels").arg(decoded.fullWidth).arg(decoded.fullHeight);
        image_->setPixmap(QPixmap::fromImage(preview->image));
        size_->setText(preview->sizeText);
    } catch (const std::exception&) {
        // A file that is no picture simply shows nothing; opening it says why.
    }
    const qsizetype cost = preview->image.sizeInBytes() + 256;
    previews().insert(readingKey_, preview.release(), cost);
}

QString PicturePreview::sizeText() const
{
    return size_->text();
}

bool PicturePreview::hasPicture() const
{
    return !image_->pixmap().isNull();
}

bool PicturePreview::isBusy() const
{
    return reading_ != nullptr;
}

PictureDialog::~PictureDialog()
{
    delete shown_.data();
}

std::unique_ptr<QFileDialog> PictureDialog::build(QWidget* parent) const
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Qt's own dialog: the preview needs it, and the program asks its own
    // overwrite question after the choice.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    if (purpose_ == Purpose::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name that does not exist goes through, so opening it reports
        // the program's own message.
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
    }
    dialog->setDefaultSuffix(QStringLiteral("bmp"));
    dialog->setNameFilters(pictureNameFilters());

    auto* preview = new PicturePreview(dialog.get());
    preview->setObjectName(QStringLiteral("picturePreview"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        // Beside the file list; the list, not the preview, takes spare width.
        const int column = grid->columnCount();
        grid->addWidget(preview, 1, column, 1, 1);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(column, 0);
    }
    QObject::connect(dialog.get(), &QFileDialog::currentChanged, preview, &PicturePreview::showFile);
    return dialog;
}

void PictureDialog::prepare(QFileDialog& dialog, const QString& folder, const QString& proposed) const
{
    // The file type goes first: in a save dialog choosing a type rewrites the
    // extension of the name already in the name field.
    dialog.selectNameFilter(nameFilter_.isEmpty() ? pictureNameFilters().at(1) : nameFilter_);
    dialog.setDirectory(folder);
    // What was typed or pointed at in an earlier showing is not proposed
    // again; a file left current in the list would not answer a click on it.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->selectionModel())
            view->selectionModel()->clear();
    }
    if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->clear();
    const QString name = proposed.isEmpty() ? fileName_ : proposed;
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (auto* preview = dialog.findChild<PicturePreview*>())
        preview->showFile(name);
}

std::unique_ptr<QFileDialog> PictureDialog::create(QWidget* parent, const QString& folder,
                                                   const QString& proposed) const
{
    std::unique_ptr<QFileDialog> dialog = build(parent);
    prepare(*dialog, folder, proposed);
    return dialog;
}

QString PictureDialog::exec(QWidget* parent, const QString& folder, const QString& proposed)
{
    if (!shown_)
        shown_ = build(parent).release();
    else if (shown_->parentWidget() != parent)
        shown_->setParent(parent, shown_->windowFlags());
    QFileDialog& dialog = *shown_;
    prepare(dialog, folder, proposed);
    const bool confirmed =
        testSeams().pictureDialog ? testSeams().pictureDialog(dialog) : dialog.exec() == QDialog::Accepted;
    const QStringList chosen = dialog.selectedFiles();
    const QString filter = dialog.selectedNameFilter();
    // Nobody sees the preview of a hidden dialog: its decoding stops.
    if (auto* preview = dialog.findChild<PicturePreview*>())
        preview->showFile({});
    // The name field's completion list outlives the hidden dialog; left over
    // the main window, it would swallow the next switch press.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    // The style keeps every piece of the dialog it drew (header sections,
    // rows, scroll bars, combo boxes, at each size met) in the shared pixmap
    // cache, up to 10 MB, long after the dialog is hidden: a session left
    // scanning for hours would carry them all. The main window redraws its
    // own few pieces in a moment.
    QPixmapCache::clear();
    if (!confirmed || chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    fileName_ = QFileInfo(chosen.first()).absoluteFilePath();
    nameFilter_ = filter;
    return fileName_;
}

} // namespace trazolo
