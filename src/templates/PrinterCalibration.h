// Printer calibration (系统管理 → 打印机校准): the calibration page and its window.
#pragma once

#include "ModalWindow.h"
#include "OperationLog.h"

#include <QPointF>
#include <QSizeF>

class QComboBox;
class QDoubleSpinBox;
class QPainter;
class QPrinter;
class QPushButton;
struct ComposedPage;

// The page a printer is calibrated with: millimetre rulers along the top and left edges of
// the paper and a cross whose centre belongs at a known place, with the instructions.
namespace CalibrationPage {

// Where the cross's centre belongs, in millimetres from the paper's left and top edges: 30
// and 30, or the middle of a paper smaller than 60 mm.
QPointF crossCentre(const QSizeF& sheetMillimetres);

// Draws the page on a painter active on a full-page device of the sheet's size (as it lies,
// after any turn), naming the printer it is for.
void draw(QPainter& painter, const QSizeF& sheetMillimetres, const QString& target);

// Prints the page as one job on the printer in the paper of the given page, always upright
// (portrait, whatever the template's orientation, so that the offset measured on it is the
// sheet's own as the printer feeds it), never moved by the printer's stored offset: the page
// shows how the printer itself places things. Raises ZtError when the printer does not take
// the job.
void print(QPrinter& printer, const ComposedPage& paper, const QString& target);

} // namespace CalibrationPage

// The window: choose a printer (or the PDF files) and a template whose paper to use, print the
// calibration page, type how far the cross came out right of and below where it belongs (in
// tenths of a millimetre; left and up are negative) and save: from then on everything printed
// there is moved back by that much. Saving is logged as "打印机校准".
class PrinterCalibrationWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit PrinterCalibrationWindow(LogWriter& log, QWidget* parent = nullptr);

    QComboBox* printerBox() const { return m_printers; }
    QComboBox* templateBox() const { return m_templates; }
    QDoubleSpinBox* rightBox() const { return m_right; }
    QDoubleSpinBox* downBox() const { return m_down; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* saveButton() const { return m_save; }

private:
    void showStoredOffset();
    void onPrintClicked();
    void onSaveClicked();

    LogWriter& m_log;
    QComboBox* m_printers = nullptr;
    QComboBox* m_templates = nullptr;
    QDoubleSpinBox* m_right = nullptr;
    QDoubleSpinBox* m_down = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
};
