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
// installed: ZtError).
void printJob(const QString& templateName, const ComposedPage& layoutPage, const DrawJob& draw,
              const std::optional<QPrinterInfo>& systemPrinter = std::nullopt);
// The modal preview of one job (through the dialog seam); the user may print from it.
void previewJob(QWidget* parent, const QString& templateName, const ComposedPage& layoutPage,
                const DrawJob& draw);

// Prints the page as one job: to the PDF file if one is set, else on the system's default
// printer. Raises ZtError when there is no default printer or the printer does not take the
// job. The second form names the system printer (a null one stands for none installed).
void print(const ComposedPage& page, const QString& templateName);
void print(const ComposedPage& page, const QString& templateName, const QPrinterInfo& systemPrinter);

// The modal preview of the page (through the dialog seam); the user may print from it.
void preview(QWidget* parent, const ComposedPage& page, const QString& templateName);

} // namespace PrintOutput
