#include "printer_cups.h"

#include "bitmap_image.h"
#include "errors.h"
#include "platform/shell_messages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace trazolo {

namespace {

QPageLayout::Orientation toQt(PageOrientation o)
{
    return o == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int toPixels(qreal points, int dpi)
{
    return static_cast<int>(std::lround(points * dpi / 72.0));
}

// A PDF that Qt finished writing ends with its end-of-file marker; anything
// shorter was cut off (full disk) and must not be printed.
bool isCompletePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    file.seek(file.size() - 16);
    return file.read(16).contains("%%EOF");
}

// CUPS asks its server for answers in the language of our locale; a French
// locale gets them in French.
bool speaksFrench(const cups_lang_t* lang)
{
    return lang && std::string(lang->language).rfind("fr", 0) == 0;
}

// What CUPS's refusals of a job mean, in words a person at the printer can
// act on; CUPS's own text is English outside a French locale.
const char* refusalReason(int status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return messages::kPrinterGone;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return messages::kPrinterNotAccepting;
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return messages::kPrinterDeactivated;
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TEMPORARY:
        return messages::kPrinterBusy;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return messages::kPrintNotAllowed;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
        return messages::kPrintServiceSilent;
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return messages::kPageTooLarge;
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_CONFLICTING:
        return messages::kPageNotSupported;
    case IPP_STATUS_ERROR_DEVICE:
        return messages::kPrinterFault;
    case IPP_STATUS_ERROR_INTERNAL:
        // Also what CUPS answers for a queue removed since it was chosen.
        return messages::kPrintServiceFault;
    default:
        return nullptr;
    }
}

} // namespace

std::string cupsRefusalMessage(int status, const char* cupsText, bool cupsSpeaksFrench)
{
    std::string reason;
    if (cupsSpeaksFrench && cupsText && *cupsText)
        reason = cupsText;
    else if (const char* known = refusalReason(status))
        reason = known;
    else
        // A name a technician can look up, not an English sentence.
        reason = std::string(messages::kCupsErrorNamed) + ippErrorString(static_cast<ipp_status_t>(status));
    return messages::kPrintRefused + reason;
}

int printResolution(QSizeF paperInches)
{
    constexpr double kMaxPixels = 12e6;
    constexpr int kDpi = 300;
    const double area = paperInches.width() * paperInches.height();
    if (area <= 0)
        return kDpi;
    return std::clamp(static_cast<int>(std::sqrt(kMaxPixels / area)), 72, kDpi);
}

// The resolution is ours to choose: CUPS receives a PDF whatever the printer.
// 300 dpi makes every picture pixel a block of about 6 x 6 device pixels on
// A4, and printers at 600 or 1200 dpi then repeat each of those exactly,
// where the printer's own 1200 dpi would ask for a 139 million pixel page.
CupsPrintDevice::CupsPrintDevice(const QPrinterInfo& info)
    : name_(info.printerName()), printer_(info, QPrinter::HighResolution)
{
    printer_.setFullPage(true);
    printer_.setDocName(QString());
    QPageLayout layout = printer_.pageLayout();
    // Qt's CUPS devices give the PPD's imageable-area margins as they stand on
    // the upright sheet, whatever the orientation asked for; keep them in
    // that frame and turn them ourselves in Metrics().
    layout.setUnits(QPageLayout::Point);
    sheetMargins_ = layout.minimumMargins();
    printer_.setResolution(printResolution(layout.pageSize().size(QPageSize::Inch)));
}

CupsPrintDevice::~CupsPrintDevice()
{
    abort();
}

void CupsPrintDevice::checkReachable() const
{
    if (!printer_.isValid() || QPrinterInfo::printerInfo(name_).isNull())
        throw Exception(messages::kPrinterIncorrect);
}

PageOrientation CupsPrintDevice::orientation()
{
    checkReachable();
    const QPageLayout layout = printer_.pageLayout();
    if (!layout.isValid())
        throw Exception(messages::kPrinterUnsupported);
    return layout.orientation() == QPageLayout::Landscape ? PageOrientation::Landscape
                                                          : PageOrientation::Portrait;
}

void CupsPrintDevice::setOrientation(PageOrientation orientation)
{
    if (!printer_.setPageOrientation(toQt(orientation)) ||
        printer_.pageLayout().orientation() != toQt(orientation))
        throw Exception(messages::kPrinterUnsupported);
}

// CUPS lays a landscape page on the upright sheet turned a quarter turn
// anticlockwise: the page's top runs along the sheet's left edge and its left
// along the sheet's bottom, so the margins turn with it.
PageMetrics CupsPrintDevice::metrics()
{
    const int dpi = printer_.resolution();
    const QPageLayout layout = printer_.pageLayout();
    const QRect sheet = layout.fullRectPixels(dpi);
    int left = toPixels(sheetMargins_.left(), dpi);
    int top = toPixels(sheetMargins_.top(), dpi);
    int right = toPixels(sheetMargins_.right(), dpi);
    int bottom = toPixels(sheetMargins_.bottom(), dpi);
    if (layout.orientation() == QPageLayout::Landscape) {
        const int l = left, t = top, r = right, b = bottom;
        left = b;
        top = l;
        right = t;
        bottom = r;
    }
    PageMetrics m;
    m.pageWidth = sheet.width() - left - right;
    m.pageHeight = sheet.height() - top - bottom;
    m.offsetX = left;
    m.offsetY = top;
    if (m.pageWidth <= 0 || m.pageHeight <= 0)
        throw Exception(messages::kPrinterUnsupported);
    printableOrigin_ = QPoint(left, top);
    return m;
}

void CupsPrintDevice::beginDocument()
{
    if (printing())
        throw Exception("Impression en cours");
    // No ".pdf" ending: that would switch QPrinter to its plain PDF writer,
    // which knows nothing of this printer's sheet and margins.
    spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/trazolo-print-XXXXXX");
    if (!spool_->open()) {
        spool_.reset();
        throw Exception(messages::kPrintCannotStart);
    }
    printer_.setOutputFileName(spool_->fileName());
    if (!painter_.begin(&printer_)) {
        printer_.setOutputFileName(QString());
        spool_.reset();
        throw Exception(messages::kPrintCannotStart);
    }
    // Without it Qt's PDF writer stores pictures as JPEG and colours fringe;
    // without smoothing each pixel stays a sharp block.
    painter_.setRenderHint(QPainter::LosslessImageRendering, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void CupsPrintDevice::draw(int x, int y, const Bitmap& image)
{
    if (!painter_.isActive())
        throw Exception(messages::kPrintCannotStart);
    painter_.drawImage(printableOrigin_ + QPoint(x, y), viewOf(image));
}

void CupsPrintDevice::endDocument()
{
    const bool written = painter_.end();
    printer_.setOutputFileName(QString());
    const QString file = spool_ ? spool_->fileName() : QString();
    if (!written || file.isEmpty() || !isCompletePdf(file)) {
        spool_.reset();
        throw Exception(messages::kPrintPageNotPrepared);
    }
    try {
        submit(file);
    } catch (...) {
        spool_.reset();
        throw;
    }
    spool_.reset();
}

// Hands the spool file to CUPS with what Qt itself would ask for: the sheet
// size by name, one side, and the landscape turn. A job id of 0 is a refusal.
void CupsPrintDevice::submit(const QString& file)
{
    const QByteArray media = printer_.pageLayout().pageSize().key().toUtf8();
    std::vector<cups_option_t> options;
    options.push_back({const_cast<char*>("media"), const_cast<char*>(media.constData())});
    options.push_back({const_cast<char*>("sides"), const_cast<char*>("one-sided")});
    if (printer_.pageLayout().orientation() == QPageLayout::Landscape)
        options.push_back({const_cast<char*>("landscape"), const_cast<char*>("")});
    // CUPS takes the queue's name without an instance part ("queue/instance").
    const QByteArray queue = name_.section(u'/', 0, 0).toUtf8();
    const QByteArray path = QFile::encodeName(file);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.constData(), path.constData(), "",
                                   static_cast<int>(options.size()), options.data());
    if (job == 0)
        throw Exception(
            cupsRefusalMessage(cupsLastError(), cupsLastErrorString(), speaksFrench(cupsLangDefault())));
}

void CupsPrintDevice::abort()
{
    if (painter_.isActive())
        painter_.end();
    printer_.setOutputFileName(QString());
    spool_.reset();
}

std::unique_ptr<PrintDevice> makeDefaultCupsPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw Exception(messages::kNoDefaultPrinter);
    return std::make_unique<CupsPrintDevice>(info);
}

} // namespace trazolo
