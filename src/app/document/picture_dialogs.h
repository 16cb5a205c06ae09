#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QFileDialog;
class QLabel;

namespace trazolo {

// The dialogs' file types, in the order shown; the second is selected first.
QStringList pictureNameFilters();

class PictureReading;

// The panel beside the file list: the selected picture scaled down to fit and
// its size in pixels. A file that cannot be read leaves the panel empty.
// Pictures are decoded in the background by the decoding process, the one
// under way dropped when the selection moves on; what a file gave (a picture
// or a refusal) is remembered while the file is unchanged, so it is never
// decoded twice for the previews.
class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);
    ~PicturePreview() override;

    void showFile(const QString& path);
    QString sizeText() const;
    bool hasPicture() const;
    // True while the file shown is being decoded.
    bool isBusy() const;

private:
    void showDecoded();

    QLabel* image_;
    QLabel* size_;
    std::unique_ptr<PictureReading> reading_;
    QString readingKey_;
};

// The open or the save picture dialog. One object stands for one dialog of
// the program: it keeps the file name and the file type of its last confirmed
// choice and proposes them the next time it is shown. The dialog itself is
// built once and shown again each time: building a new one for every showing
// left the program a little larger after each.
class PictureDialog {
public:
    enum class Purpose { Open, Save };

    explicit PictureDialog(Purpose purpose) : purpose_(purpose) {}
    ~PictureDialog();
    PictureDialog(const PictureDialog&) = delete;
    PictureDialog& operator=(const PictureDialog&) = delete;

    // A new dialog as it is about to be shown: starting in `folder`,
    // proposing `proposed` (a full path) when given, else the last confirmed
    // choice.
    std::unique_ptr<QFileDialog> create(QWidget* parent, const QString& folder,
                                        const QString& proposed = {}) const;

    // Shows the dialog modally; the chosen full path, empty when cancelled.
    // Tests stand in for the modal run (TestSeams::pictureDialog).
    QString exec(QWidget* parent, const QString& folder, const QString& proposed = {});

    QString fileName() const { return fileName_; }
    QString nameFilter() const { return nameFilter_; }

private:
    std::unique_ptr<QFileDialog> build(QWidget* parent) const;
    void prepare(QFileDialog& dialog, const QString& folder, const QString& proposed) const;

    Purpose purpose_;
    QString fileName_;
    QString nameFilter_;
    // Owned by its parent window when it has one, so it may be gone first.
    QPointer<QFileDialog> shown_;
};

} // namespace trazolo
