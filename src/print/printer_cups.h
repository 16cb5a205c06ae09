#pragma once

#include "platform/printer.h"

#include <QMarginsF>
#include <QPainter>
#include <QPoint>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSizeF>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <string>

namespace trazolo {

// A printer of CUPS, the desktop's print system, through Qt PrintSupport.
//
// Qt draws the page into a PDF spool file of our own and we hand that file to
// CUPS ourselves: Qt's own hand-over ignores CUPS's answer and cannot abandon
// a job once started, so a refused job would pass for printed and an aborted
// one would still be printed.
class CupsPrintDevice final : public PrintDevice {
public:
    explicit CupsPrintDevice(const QPrinterInfo& info);
    ~CupsPrintDevice() override;
    CupsPrintDevice(const CupsPrintDevice&) = delete;
    CupsPrintDevice& operator=(const CupsPrintDevice&) = delete;

    PageOrientation orientation() override;
    void setOrientation(PageOrientation orientation) override;
    PageMetrics metrics() override;
    void beginDocument() override;
    bool printing() const override { return spool_ != nullptr; }
    void draw(int x, int y, const Bitmap& image) override;
    void endDocument() override;
    void abort() override;

    const QString& name() const { return name_; }

private:
    void checkReachable() const;
    void submit(const QString& file);

    QString name_;
    QPrinter printer_;
    QMarginsF sheetMargins_; // of the upright sheet, in points
    QPoint printableOrigin_; // the printable area's corner on the sheet, device pixels
    std::unique_ptr<QTemporaryFile> spool_;
    QPainter painter_;
};

// Device pixels per inch for a sheet of `paperInches`: 300, less on sheets so
// large that the page image would pass about 12 million pixels.
int printResolution(QSizeF paperInches);

// The message for a job that CUPS refused with IPP `status`: CUPS's own
// text where it speaks French, else the program's words for that status.
std::string cupsRefusalMessage(int status, const char* cupsText, bool cupsSpeaksFrench);

// The printer object for CUPS's default destination of this moment.
// Throws "Aucune imprimante par défaut sélectionnée" when there is none.
std::unique_ptr<PrintDevice> makeDefaultCupsPrinter();

} // namespace trazolo
