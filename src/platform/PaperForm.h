#pragma once

#include "Spooler.h"

#include <QString>

class QWidget;

// Registers a waybill's page size with a spooler that keeps named paper forms, as the form
// "Quorvel快递打印", makes it the printer's default paper and selects it on the application's
// printer, so that the page prints on exactly that size. The five steps run in order; the
// first three report failure (then nothing is printed and nothing is said), the last two
// report their own problems and let printing go ahead.
class PaperFormSetup {
public:
    explicit PaperFormSetup(Spooler& spooler, QWidget* messageParent = nullptr);

    static QString formName();
    // Millimetres to the spooler's thousandths of a millimetre, rounded.
    static QSize formSize(double widthMm, double heightMm);

    // The whole set-up for a page of the given size; false when output must not go ahead.
    bool run(double widthMm, double heightMm);

    bool OpenPrinterFullAccess();          // step 1
    bool AddPaperForm(const QSize& size);  // step 2
    bool SetDefaultPaper();                // step 3
    void CheckFormAndReadPaperNumber();    // step 4
    void SelectFormOnApplicationPrinter(); // step 5

    int formsListed() const { return m_formCount; }
    int paperNumber() const { return m_paperNumber; }

private:
    Spooler& m_spooler;
    QWidget* m_parent;
    QString m_printer;
    Spooler::Handle m_handle = 0;
    bool m_open = false;
    int m_formCount = 0;
    int m_paperNumber = 0; // 0: not read
};
