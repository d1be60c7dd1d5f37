// Printer calibration (系统管理 → 打印机校准): the calibration page and its window.
#include "PrinterCalibration.h"

#include "Db.h"
#include "Dialogs.h"
#include "PageRenderer.h"
#include "PrintEngine.h"
#include "PrinterOffsets.h"
#include "ProgramFolder.h"
#include "TemplateStore.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace CalibrationPage {

QPointF crossCentre(const QSizeF& sheetMillimetres)
{
    const auto place = [](double length) { return length < 60 ? length / 2 : 30.0; };
    return {place(sheetMillimetres.width()), place(sheetMillimetres.height())};
}

void draw(QPainter& painter, const QSizeF& sheet, const QString& target)
{
    const QPaintDevice* device = painter.device();
    const double dotsX = device->logicalDpiX() / 25.4;
    const double dotsY = device->logicalDpiY() / 25.4;
    const auto at = [&](double x, double y) { return QPointF(x * dotsX, y * dotsY); };
    painter.save();
    painter.setPen(QPen(Qt::black, 0.2 * dotsX, Qt::SolidLine, Qt::FlatCap));
    QFont numbers(u"WenQuanYi Micro Hei"_s);
    numbers.setPointSizeF(6);
    painter.setFont(QFont(numbers, device));

    // Rulers from the paper's edges: a tick every millimetre, longer every 5, numbered every 10.
    for (int mm = 1; mm < sheet.width(); ++mm) {
        const double length = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        painter.drawLine(at(mm, 0), at(mm, length));
        if (mm % 10 == 0)
            painter.drawText(at(mm + 0.5, 7.5), QString::number(mm));
    }
    for (int mm = 1; mm < sheet.height(); ++mm) {
        const double length = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
        painter.drawLine(at(0, mm), at(length, mm));
        if (mm % 10 == 0)
            painter.drawText(at(5.5, mm + 0.8), QString::number(mm));
    }

    // The cross, 20 mm each way, with a ring around its centre.
    const QPointF centre = crossCentre(sheet);
    painter.drawLine(at(centre.x() - 10, centre.y()), at(centre.x() + 10, centre.y()));
    painter.drawLine(at(centre.x(), centre.y() - 10), at(centre.x(), centre.y() + 10));
    painter.drawEllipse(at(centre.x(), centre.y()), 2 * dotsX, 2 * dotsY);

    QFont text(u"WenQuanYi Micro Hei"_s);
    text.setPointSizeF(8);
    painter.setFont(QFont(text, device));
    const QString lines = u"打印机校准页: %1, 纸张 %2 × %3 毫米\n"
                          "十字中心应在距纸张左边 %4 毫米、上边 %5 毫米处。\n"
                          "量出十字中心实际到左边和上边的距离, 减去应有的距离,\n"
                          "把差填入打印机校准窗口: 偏右、偏下为正数, 偏左、偏上为负数。"_s.arg(target)
                              .arg(sheet.width())
                              .arg(sheet.height())
                              .arg(centre.x(), 0, 'f', 1)
                              .arg(centre.y(), 0, 'f', 1);
    const QPointF textTop = at(centre.x() + 12, centre.y() + 3);
    painter.drawText(QRectF(textTop, QSizeF(device->width() - textTop.x(), device->height() - textTop.y())),
                     Qt::AlignLeft | Qt::AlignTop, lines);
    painter.restore();
}

void print(QPrinter& printer, const ComposedPage& paper, const QString& target)
{
    // Always upright: the offset read off this page is the sheet's own, as the printer feeds
    // it, and serves the template's pages in either orientation.
    ComposedPage upright = paper;
    upright.landscape = false;
    PageRenderer::applyLayout(printer, upright);
    const QSizeF sheet = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    PageRenderer::Job job(printer, QPointF());
    job.addSheet([&](QPainter& painter) { draw(painter, sheet, target); });
    job.finish();
}

} // namespace CalibrationPage

PrinterCalibrationWindow::PrinterCalibrationWindow(LogWriter& log, QWidget* parent)
    : ModalWindow(parent), m_log(log)
{
    setClosesOnEscape(true);
    setObjectName(u"PrinterCalibrationWindow"_s);
    setWindowTitle(u"打印机校准"_s);

    m_printers = new QComboBox(this);
    m_printers->setObjectName(u"printerBox"_s);
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    m_printers->addItem(PrinterOffsets::pdfTarget());
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    if (!defaultPrinter.isEmpty())
        m_printers->setCurrentText(defaultPrinter);

    m_templates = new QComboBox(this);
    m_templates->setObjectName(u"templateBox"_s);
    guarded(this, [this] {
        QSqlQuery list = Db::exec(TemplateStore::listStatement());
        while (list.next())
            m_templates->addItem(list.value(u"A01"_s).toString());
    });

    const auto offsetBox = [this](const QString& name) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setDecimals(1);
        box->setSingleStep(0.1);
        box->setRange(-50, 50);
        box->setSuffix(u" 毫米"_s);
        return box;
    };
    m_right = offsetBox(u"rightBox"_s);
    m_down = offsetBox(u"downBox"_s);

    m_print = new QPushButton(u"打印校准页"_s, this);
    m_print->setObjectName(u"printButton"_s);
    m_save = new QPushButton(u"保存"_s, this);
    m_save->setObjectName(u"saveButton"_s);
    auto* close = new QPushButton(u"退出"_s, this);
    close->setObjectName(u"exitButton"_s);
    for (QPushButton* button : {m_print, m_save, close})
        button->setAutoDefault(false);

    auto* note = new QLabel(u"先打印校准页, 量出十字中心偏离应有位置的距离, 填在下面并保存。"
                            "以后在这台打印机上打印的一切都会反向移动这么多。"_s,
                            this);
    note->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(u"打印机"_s, m_printers);
    form->addRow(u"纸张(按模板)"_s, m_templates);
    form->addRow(u"十字偏右(偏左填负数)"_s, m_right);
    form->addRow(u"十字偏下(偏上填负数)"_s, m_down);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    placeCentred(420, 240);

    connect(m_printers, &QComboBox::currentTextChanged, this, &PrinterCalibrationWindow::showStoredOffset);
    connect(m_print, &QPushButton::clicked, this, &PrinterCalibrationWindow::onPrintClicked);
    connect(m_save, &QPushButton::clicked, this, &PrinterCalibrationWindow::onSaveClicked);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    showStoredOffset();
}

void PrinterCalibrationWindow::showStoredOffset()
{
    const QPointF offset = PrinterOffsets::read(m_printers->currentText());
    m_right->setValue(offset.x());
    m_down->setValue(offset.y());
}

void PrinterCalibrationWindow::onPrintClicked()
{
    const QString target = m_printers->currentText();
    QPrinter printer(QPrinter::HighResolution);
    if (target == PrinterOffsets::pdfTarget()) {
        const QString file = dialogs().saveFileName(
            this, u"保存校准页"_s, ProgramFolder::file(u"校准页.pdf"_s), u"PDF 文件 (*.pdf)"_s);
        if (file.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        printer.setPrinterName(target);
    }
    printer.setDocName(u"打印机校准页"_s);
    guarded(this, [&] {
        // The paper of the chosen template; without one, the paper the printer has.
        const ComposedPage paper =
            m_templates->count() > 0 ? PrintEngine(m_templates->currentText()).emptyPage() : ComposedPage{};
        CalibrationPage::print(printer, paper, target);
    });
}

void PrinterCalibrationWindow::onSaveClicked()
{
    const QString target = m_printers->currentText();
    if (!PrinterOffsets::write(target, QPointF(m_right->value(), m_down->value()))) {
        dialogs().message(this, u"提示"_s, u"校准值无法保存到设置文件,请检查设置文件是否可以写入。"_s,
                          Dialogs::Icon::Warning);
        return;
    }
    guarded(this, [this] { m_log.writeLog(u"打印机校准"_s); });
    tip(this, u"已保存 %1 的校准值。"_s.arg(target));
}
