#include "PrintOutput.h"

#include "Clock.h"
#include "Db.h"
#include "Dialogs.h"
#include "OutputFile.h"
#include "PageRenderer.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace PrintOutput {

namespace {

// The override file lives in a function-local static, so it exists on first use whatever order
// static objects start in; empty means no override.
QString& pdfOverride()
{
    static QString file;
    return file;
}

// Holds std::nullopt for the system's default printer; a held null QPrinterInfo stands for a
// machine without printers.
std::optional<QPrinterInfo>& standInPrinter()
{
    static std::optional<QPrinterInfo> printer;
    return printer;
}

// The spooler is only pointed to, never owned or deleted here; null by default.
Spooler*& installedSpooler()
{
    static Spooler* spooler = nullptr;
    return spooler;
}

// The name every job of the template is given as its document name: a fixed prefix, then the
// template name.
QString documentName(const QString& templateName)
{
    return u"快递单 %1"_s.arg(templateName);
}

// A file name part from a template name: characters a file system may refuse become "_".
QString fileSafe(const QString& name)
{
    // Trimming first means a name of blanks only ends up empty and gets the fixed fallback name
    // below.
    QString safe = name.trimmed();
    for (QChar& character : safe) {
        // Backslash, slash, colon, star, question mark, quote, angle brackets, bar and control
        // characters below 0x20 each become "_".
        if (u"\\/:*?\"<>|"_s.contains(character) || character.unicode() < 0x20)
            character = u'_';
    }
    if (safe.isEmpty())
        return u"快递单"_s;
    // File systems take names of up to 255 bytes; the template name is cut (never inside a
    // character) so that with the time stamp and a number the whole name stays under 200.
    constexpr qsizetype kNameBytes = 170;
    // Counts the name's length in UTF-8 bytes, the measure the file system limit is in.
    qsizetype bytes = 0;
    for (qsizetype at = 0; at < safe.size();) {
        // A well-formed surrogate pair is one code point of 4 bytes; a lone surrogate is counted
        // by its own unit (3 bytes).
        const bool pair =
            safe.at(at).isHighSurrogate() && at + 1 < safe.size() && safe.at(at + 1).isLowSurrogate();
        const char32_t code =
            pair ? QChar::surrogateToUcs4(safe.at(at), safe.at(at + 1)) : safe.at(at).unicode();
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        // Cuts before the character that crosses the limit, so a pair is never split; for a name
        // of Chinese characters at 3 bytes each, the 57th makes 171 bytes, so 56 characters (168
        // bytes) are kept.
        if (bytes > kNameBytes)
            return safe.left(at);
        at += pair ? 2 : 1;
    }
    return safe;
}

// Sends the printer to a PDF file; an empty name leaves it on its printer.
void sendToPdf(QPrinter& printer, const QString& file)
{
    // The preview passes pdfFileFor's result here, so with no PDF destination its printer stays on
    // the system printer.
    if (file.isEmpty())
        return;
    // The folder is made first, so a PDF folder that does not exist yet does not stop the job.
    QDir().mkpath(QFileInfo(file).absolutePath());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// Whether the PDF file was written to its end: the PDF writer does not report a write that
// failed, but a file it could not finish lacks its closing "%%EOF".
bool pdfComplete(const QString& path)
{
    QFile file(path);
    // An unreadable file, or one shorter than 16 bytes, counts as unfinished; the last 16 bytes
    // are trimmed, so line ends after the marker still match.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16 || !file.seek(file.size() - 16))
        return false;
    return file.read(16).trimmed().endsWith("%%EOF");
}

} // namespace

void intoPdfFile(QPrinter& printer, const QString& file, const std::function<void()>& job)
{
    // The target's folder must exist before OutputFile places its temporary file beside the
    // target.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString kind = u"PDF文件"_s;
    OutputFile output(file, kind);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output.temporaryName());
    job();
    // Checked only after job has returned, when the writer has finished with the temporary file.
    if (!pdfComplete(output.temporaryName())) {
        // Tells a full disk (reported as ENOSPC) apart from any other unfinished write (0).
        const bool full = OutputFile::roomRanOut(output.temporaryName());
        throw ZtError(OutputFile::failureText(file, full ? ENOSPC : 0, u"文件没有写完"_s, kind));
    }
    // Only a complete file gets here, so an earlier file of that name is replaced only by a
    // finished one.
    output.commit();
}

void setPdfFile(const QString& path)
{
    pdfOverride() = path;
}

QPrinterInfo defaultPrinter()
{
    return standInPrinter() ? *standInPrinter() : QPrinterInfo::defaultPrinter();
}

void setDefaultPrinter(const std::optional<QPrinterInfo>& printer)
{
    standInPrinter() = printer;
}

QString pdfFolder()
{
    // A value of blanks only counts as no setting, so printing goes to the printer.
    const QString configured =
        SettingsStore().read(QString::fromUtf16(kSettingsKey), QString::fromUtf16(kPdfFolderValue)).trimmed();
    if (configured.isEmpty())
        return QString();
    // A relative value is resolved against the program folder; cleanPath removes "." and ".."
    // parts and doubled separators.
    return QDir::cleanPath(QDir::isRelativePath(configured) ? ProgramFolder::file(configured) : configured);
}

bool setPdfFolder(const QString& folder)
{
    return SettingsStore().write(QString::fromUtf16(kSettingsKey), QString::fromUtf16(kPdfFolderValue),
                                 folder);
}

bool choosePdfFolder(QWidget* parent)
{
    QString start = pdfFolder();
    // The stored folder is the starting point only while it still exists as a folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen =
        dialogs().folderName(parent, u"打印到 PDF 文件：选择保存 PDF 文件的文件夹"_s, start);
    // An empty answer is the user cancelling the folder dialog.
    if (chosen.isEmpty())
        return false;
    // Stored as an absolute path, so a relative answer does not depend on the current folder.
    if (!setPdfFolder(QDir(chosen).absolutePath())) {
        dialogs().message(parent, u"错误"_s, u"不能保存设置：%1"_s.arg(SettingsStore().fileName()),
                          Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

bool printsOnPrinter()
{
    return pdfOverride().isEmpty() && pdfFolder().isEmpty();
}

bool readyToPrint(QWidget* parent)
{
    if (!printsOnPrinter() || !defaultPrinter().isNull())
        return true;
    const bool toPdf = dialogs().messageWithAction(
        parent, u"错误"_s,
        u"没有找到默认打印机,无法打印。请先安装打印机并把它设为默认打印机。\n\n也可以把快递单打印到 PDF 文件。"_s,
        Dialogs::Icon::Critical, u"打印到 PDF 文件"_s);
    // True only when the user took the PDF button and a folder was then chosen and stored; from
    // then on printsOnPrinter is false and printJob writes into that folder.
    return toPdf && choosePdfFolder(parent);
}

void tellPdfFile(QWidget* parent, const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (dialogs().messageWithAction(parent, u"提示"_s,
                                    u"快递单已打印到 PDF 文件：\n%1"_s.arg(QDir::toNativeSeparators(file)),
                                    Dialogs::Icon::Information, u"打开文件夹"_s))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString pdfFileFor(const QString& templateName)
{
    // Tests get the same file every time, overwritten by each job.
    if (!pdfOverride().isEmpty())
        return pdfOverride();
    const QString configured = pdfFolder();
    if (configured.isEmpty())
        return QString();
    const QDir folder(configured);
    // The stem is the cleaned template name, a dash and the current time to the millisecond.
    const QString stem =
        u"%1-%2"_s.arg(fileSafe(templateName), Clock::now().toString(u"yyyyMMdd-HHmmss-zzz"_s));
    // The first candidate has no number; if it exists, the loop tries "-2", "-3" and so on after
    // the stem until a free name is found.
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

QString printJob(const QString& templateName, const ComposedPage& layoutPage, const DrawJob& draw,
                 const std::optional<QPrinterInfo>& chosenPrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    // The destination is fixed before the printer is set up: a PDF file when one applies, else a
    // system printer.
    const QString pdfFile = pdfFileFor(templateName);
    if (!pdfFile.isEmpty()) {
        sendToPdf(printer, pdfFile);
    } else {
        // A printer named by the caller takes the place of the default one.
        const QPrinterInfo systemPrinter = chosenPrinter ? *chosenPrinter : defaultPrinter();
        // Without a default printer Qt would quietly write a PDF file nobody asked for.
        if (systemPrinter.isNull())
            throw ZtError(u"没有找到默认打印机,无法打印。请先安装打印机并把它设为默认打印机。"_s);
        // A printer that reports an error state is refused before any page is drawn.
        if (systemPrinter.state() == QPrinter::Error)
            throw ZtError(u"打印机 %1 出错,无法打印。"_s.arg(systemPrinter.printerName()));
        printer.setPrinterName(systemPrinter.printerName());
    }
    printer.setDocName(documentName(templateName));
    // The paper and orientation are set before draw runs, so every page of the job gets them.
    PageRenderer::applyLayout(printer, layoutPage);
    draw(printer);
    // An override file (tests) is not returned, so callers only say where the file went when it
    // landed in the user's PDF folder.
    return pdfOverride().isEmpty() ? pdfFile : QString();
}

void previewJob(QWidget* parent, const QString& templateName, const ComposedPage& layoutPage,
                const DrawJob& draw)
{
    QPrinter printer(QPrinter::HighResolution);
    sendToPdf(printer, pdfFileFor(templateName));
    printer.setDocName(documentName(templateName));
    PageRenderer::applyLayout(printer, layoutPage);
    // The preview calls this function each time it needs its pages drawn; the draw runs inside
    // guarded with the window as parent.
    dialogs().preview(parent, printer,
                      [parent, &draw](QPrinter* target) { guarded(parent, [&] { draw(*target); }); });
}

QString print(const ComposedPage& page, const QString& templateName)
{
    // The page is both the paper layout and the only page drawn.
    return printJob(templateName, page, [&page](QPrinter& printer) { PageRenderer::paint(printer, page); });
}

void print(const ComposedPage& page, const QString& templateName, const QPrinterInfo& systemPrinter)
{
    // The named printer goes to printJob as the chosen one; a null one raises the no-printer error
    // there.
    printJob(
        templateName, page, [&page](QPrinter& printer) { PageRenderer::paint(printer, page); },
        systemPrinter);
}

void preview(QWidget* parent, const ComposedPage& page, const QString& templateName)
{
    previewJob(parent, templateName, page,
               [&page](QPrinter& printer) { PageRenderer::paint(printer, page); });
}

} // namespace PrintOutput
