#include "PageRenderer.h"

#include "BarcodeDrawing.h"
#include "Db.h"
#include "FieldText.h"
#include "PaperForm.h"
#include "PrinterOffsets.h"
#include "SpacedText.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace PageRenderer {

namespace {

struct DeviceScale {
    double x = 1;
    double y = 1;
    QRectF map(const QRect& reportRect) const
    {
        return QRectF(reportRect.left() * x, reportRect.top() * y, reportRect.width() * x,
                      reportRect.height() * y);
    }
};

// The text laid out as the designer shows it (FieldText), from the item's top-left corner.
void drawText(QPainter& painter, const PlacedItem& item, const DeviceScale& scale)
{
    const FieldText text(item.text, item.font(), item.rect.size(), item.fit);
    painter.setPen(item.colour);
    text.draw(painter, scale.map(item.rect).topLeft(), scale.x, scale.y);
}

// The spaced text of a postcode, measured and drawn at the device's resolution with the
// spacing scaled alike, inside the element's rectangle as the designer's label shows it.
void drawPostcode(QPainter& painter, const PlacedItem& item, const DeviceScale& scale)
{
    QRectF box = scale.map(item.rect);
    const QFont font(item.font(), painter.device());
    // The box is as wide as the digits at the report's resolution; at the device's own the
    // glyphs may come out a dot wider, which must not cut the last one.
    const double needed =
        SpacedText::measure(font, painter.device(), item.text, item.charSpacing * scale.x).width();
    box.setWidth(std::max(box.width(), needed + scale.x));
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(item.colour);
    SpacedText::draw(painter, box, item.text, item.charSpacing * scale.x);
    painter.restore();
}

void drawBarcode(QPainter& painter, const PlacedItem& item, const DeviceScale& scale)
{
    painter.setPen(item.colour);
    BarcodeDrawing::draw(painter, scale.map(item.rect), item.text, QFont(item.font(), painter.device()),
                         item.numberShown);
}

} // namespace

QPageLayout layoutFor(const ComposedPage& page, const QPageLayout& current)
{
    QPageLayout layout = current;
    layout.setMode(QPageLayout::FullPageMode);
    layout.setUnits(QPageLayout::Millimeter);
    if (page.paperMillimetres.width() > 0 && page.paperMillimetres.height() > 0) {
        layout.setPageSize(QPageSize(page.paperMillimetres, QPageSize::Millimeter, PaperFormSetup::formName(),
                                     QPageSize::ExactMatch));
    }
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    layout.setOrientation(page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return layout;
}

void applyLayout(QPrinter& printer, const ComposedPage& page)
{
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(page, printer.pageLayout()));
}

QPointF drawingShift(const QPointF& printerOffset, bool landscape)
{
    // On the sheet everything moves by the opposite of the offset. A landscape page's x runs
    // up the sheet and its y to the sheet's right: a shift (x, y) on the page is (y, -x) on
    // the sheet, so the sheet's (-right, -down) is the page's (down, -right).
    if (landscape)
        return {printerOffset.y(), -printerOffset.x()};
    return -printerOffset;
}

void renderPage(QPainter& painter, const ComposedPage& page, const QPointF& printerOffset)
{
    const QPaintDevice* device = painter.device();
    const DeviceScale scale{ReportUnits::deviceScale(device->logicalDpiX()),
                            ReportUnits::deviceScale(device->logicalDpiY())};
    const bool moved = !printerOffset.isNull();
    if (moved) {
        const QPointF shift = drawingShift(printerOffset, page.landscape);
        painter.save();
        painter.translate(shift.x() * device->logicalDpiX() / 25.4, shift.y() * device->logicalDpiY() / 25.4);
    }
    for (const PlacedItem& item : page.items) {
        if (item.kind == PlacedItem::Kind::Postcode)
            drawPostcode(painter, item, scale);
        else if (item.kind == PlacedItem::Kind::Barcode)
            drawBarcode(painter, item, scale);
        else
            drawText(painter, item, scale);
    }
    if (moved)
        painter.restore();
}

namespace {

QString whereTo(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? QFileInfo(printer.outputFileName()).fileName()
                                                         : printer.printerName();
}

} // namespace

Job::Job(QPrinter& printer) : Job(printer, PrinterOffsets::read(PrinterOffsets::targetOf(printer))) {}

Job::Job(QPrinter& printer, const QPointF& printerOffset) : m_printer(printer), m_offset(printerOffset)
{
    if (!m_painter.begin(&printer)) {
        throw ZtError(
            printer.outputFormat() == QPrinter::PdfFormat
                ? u"无法写入PDF文件 %1"_s.arg(printer.outputFileName())
                : u"打印机 %1 无法开始打印,请检查打印机是否已连接并可以使用。"_s.arg(whereTo(printer)));
    }
}

Job::~Job()
{
    if (m_painter.isActive())
        m_painter.end();
}

void Job::addPage(const ComposedPage& page)
{
    addSheet([this, &page](QPainter& painter) { renderPage(painter, page, m_offset); });
}

void Job::addSheet(const std::function<void(QPainter&)>& draw)
{
    if (m_pages > 0 && !m_printer.newPage())
        throw ZtError(u"打印失败: %1 没有接受第 %2 页。"_s.arg(whereTo(m_printer)).arg(m_pages + 1));
    draw(m_painter);
    ++m_pages;
}

void Job::finish()
{
    const bool finished = m_painter.end();
    if (!finished || m_printer.printerState() == QPrinter::Error)
        throw ZtError(u"打印失败: %1 没有接受打印任务。"_s.arg(whereTo(m_printer)));
}

void paint(QPrinter& printer, const ComposedPage& page)
{
    Job job(printer);
    job.addPage(page);
    job.finish();
}

void printPage(QPrinter& printer, const ComposedPage& page)
{
    applyLayout(printer, page);
    paint(printer, page);
}

} // namespace PageRenderer
