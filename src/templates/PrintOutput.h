#pragma once

#include "PrintComposition.h"

#include <QPrinterInfo>
#include <QString>

#include <functional>
#include <optional>

class QPrinter;
class QWidget;
class Spooler;

// Where a composed waybill page goes: the modal preview, the system's default printer, or a
// PDF file for a user without a printer (and for the tests).
namespace PrintOutput {

// The settings value that sends printing to PDF files: a folder, relative to the program
// folder unless absolute. Each printed page becomes "<template>-<date>-<time>.pdf" there.
inline constexpr char16_t kSettingsKey[] = u"Software\\Quorvel\\Print";
inline constexpr char16_t kPdfFolderValue[] = u"PdfFolder";

// The folder of the user's PDF setting as an absolute path; empty when printing goes to the
// printer.
QString pdfFolder();
// Stores the PDF folder setting; an empty folder sends printing back to the printer. False
// when the settings file cannot be written.
bool setPdfFolder(const QString& folder);
// "打印到 PDF 文件": asks for the folder the PDF files go to (starting at the one set, else the
// user's documents folder) and stores it. False when the user cancelled or it could not be
// stored (that has been said).
bool choosePdfFolder(QWidget* parent);
// Whether a print goes to the system printer (neither a PDF file nor the PDF setting is set).
bool printsOnPrinter();
// Before a print to the system printer: when there is no default printer, the error box says
// so and offers "打印到 PDF 文件". True when printing may go on (a printer is there, or the
// user has just chosen a PDF folder).
bool readyToPrint(QWidget* parent);
// After a print into the user's PDF folder: says where the file went, with a button that
// opens the folder.
void tellPdfFile(QWidget* parent, const QString& file);

// The printer a print goes to when none is named: the system's default printer (a null one
// when none is installed). Tests stand one in with setDefaultPrinter (a null QPrinterInfo for
// a machine without printers); std::nullopt goes back to the system's.
QPrinterInfo defaultPrinter();
void setDefaultPrinter(const std::optional<QPrinterInfo>& printer);

// Tests point printing at one PDF file, overwritten by each job; empty goes back to the
// settings and the system printer.
void setPdfFile(const QString& path);
// The PDF file the next print of a template goes to, or empty for the system printer.
QString pdfFileFor(const QString& templateName);

// A spooler that keeps named paper forms, when one is in use; the page size is then also
// registered as a named form before any output. CUPS has no named forms, so by default there
// is none and the page size goes to the printer directly. Tests install an in-memory one.
Spooler* formSpooler();
void setFormSpooler(Spooler* spooler);

// Runs job with the printer sent to a PDF file: written under a temporary name beside file,
// checked to be complete and renamed into place; a job that fails leaves no file and an
// earlier file as it was. Raises ZtError (a target the program must not write, a full disk).
void intoPdfFile(QPrinter& printer, const QString& file, const std::function<void()>& job);

// Draws a job's pages onto a printer whose output and paper are set.
using DrawJob = std::function<void(QPrinter&)>;

// Runs one job of the template with the paper of layoutPage: to the PDF file if one is set,
// else on the system printer, by default the default printer (a null one stands for none
// installed: ZtError). Returns the file written when the job went into the user's PDF folder,
// else an empty text.
QString printJob(const QString& templateName, const ComposedPage& layoutPage, const DrawJob& draw,
                 const std::optional<QPrinterInfo>& systemPrinter = std::nullopt);
// The modal preview of one job (through the dialog seam); the user may print from it.
void previewJob(QWidget* parent, const QString& templateName, const ComposedPage& layoutPage,
                const DrawJob& draw);

// Prints the page as one job: to the PDF file if one is set, else on the system's default
// printer. Raises ZtError when there is no default printer or the printer does not take the
// job. The second form names the system printer (a null one stands for none installed). The
// first returns the file written in the user's PDF folder, as printJob does.
QString print(const ComposedPage& page, const QString& templateName);
void print(const ComposedPage& page, const QString& templateName, const QPrinterInfo& systemPrinter);

// The modal preview of the page (through the dialog seam); the user may print from it.
void preview(QWidget* parent, const ComposedPage& page, const QString& templateName);

} // namespace PrintOutput
