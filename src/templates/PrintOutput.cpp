#include "PrintOutput.h"

#include "Clock.h"
#include "Db.h"
#include "Dialogs.h"
#include "PageRenderer.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

namespace PrintOutput {

namespace {

QString& pdfOverride()
{
    static QString file;
    return file;
}

Spooler*& installedSpooler()
{
    static Spooler* spooler = nullptr;
    return spooler;
}

QString documentName(const QString& templateName)
{
    return u"快递单 %1"_s.arg(templateName);
}

// A file name part from a template name: characters a file system may refuse become "_".
QString fileSafe(const QString& name)
{
    QString safe = name.trimmed();
    for (QChar& character : safe) {
        if (u"\\/:*?\"<>|"_s.contains(character) || character.unicode() < 0x20)
            character = u'_';
    }
    return safe.isEmpty() ? u"快递单"_s : safe;
}

// Sends the printer to a PDF file; an empty name leaves it on its printer.
void sendToPdf(QPrinter& printer, const QString& file)
{
    if (file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

void printJob(const ComposedPage& page, const QString& templateName, const QString& pdfFile,
              const QPrinterInfo& systemPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!pdfFile.isEmpty()) {
        sendToPdf(printer, pdfFile);
    } else {
        // Without a default printer Qt would quietly write a PDF file nobody asked for.
        if (systemPrinter.isNull())
            throw ZtError(u"没有找到默认打印机,无法打印。请先安装打印机并把它设为默认打印机。"_s);
        if (systemPrinter.state() == QPrinter::Error)
            throw ZtError(u"打印机 %1 出错,无法打印。"_s.arg(systemPrinter.printerName()));
        printer.setPrinterName(systemPrinter.printerName());
    }
    printer.setDocName(documentName(templateName));
    PageRenderer::printPage(printer, page);
}

} // namespace

void setPdfFile(const QString& path)
{
    pdfOverride() = path;
}

QString pdfFileFor(const QString& templateName)
{
    if (!pdfOverride().isEmpty())
        return pdfOverride();
    const QString configured =
        SettingsStore().read(QString::fromUtf16(kSettingsKey), QString::fromUtf16(kPdfFolderValue)).trimmed();
    if (configured.isEmpty())
        return QString();
    const QDir folder(QDir::isRelativePath(configured) ? ProgramFolder::file(configured) : configured);
    const QString stem =
        u"%1-%2"_s.arg(fileSafe(templateName), Clock::now().toString(u"yyyyMMdd-HHmmss-zzz"_s));
    QString file = folder.filePath(stem + u".pdf"_s);
    // Pages of a batch may come within the same millisecond; none overwrites another.
    for (int number = 2; QFileInfo::exists(file); ++number)
        file = folder.filePath(u"%1-%2.pdf"_s.arg(stem).arg(number));
    return file;
}

Spooler* formSpooler()
{
    return installedSpooler();
}

void setFormSpooler(Spooler* spooler)
{
    installedSpooler() = spooler;
}

void print(const ComposedPage& page, const QString& templateName)
{
    const QString pdfFile = pdfFileFor(templateName);
    printJob(page, templateName, pdfFile,
             pdfFile.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo());
}

void print(const ComposedPage& page, const QString& templateName, const QPrinterInfo& systemPrinter)
{
    printJob(page, templateName, pdfFileFor(templateName), systemPrinter);
}

void preview(QWidget* parent, const ComposedPage& page, const QString& templateName)
{
    QPrinter printer(QPrinter::HighResolution);
    sendToPdf(printer, pdfFileFor(templateName));
    printer.setDocName(documentName(templateName));
    PageRenderer::applyLayout(printer, page);
    dialogs().preview(parent, printer, [parent, &page](QPrinter* target) {
        guarded(parent, [&] { PageRenderer::paint(*target, page); });
    });
}

} // namespace PrintOutput
