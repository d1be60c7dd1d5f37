#pragma once

// Printing pointed at one PDF file in a temporary folder for the life of a test (the
// program's own PDF output, as a user without a printer has it), and its pages read back.

#include "PdfText.h"
#include "PrintOutput.h"

#include <QPrinterInfo>
#include <QTemporaryDir>

struct PrintedPdf {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("printed.pdf"));

    PrintedPdf() { PrintOutput::setPdfFile(file); }
    ~PrintedPdf() { PrintOutput::setPdfFile(QString()); }
    PrintedPdf(const PrintedPdf&) = delete;
    PrintedPdf& operator=(const PrintedPdf&) = delete;

    QList<PdfText::Page> pages() const { return PdfText::read(file); }
};

// While it lives, the machine has no printer installed: printing that is not pointed at a PDF
// file meets "no default printer".
struct NoPrinterInstalled {
    NoPrinterInstalled() { PrintOutput::setDefaultPrinter(QPrinterInfo()); }
    ~NoPrinterInstalled() { PrintOutput::setDefaultPrinter(std::nullopt); }
    NoPrinterInstalled(const NoPrinterInstalled&) = delete;
    NoPrinterInstalled& operator=(const NoPrinterInstalled&) = delete;
};
