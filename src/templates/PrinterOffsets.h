#pragma once

#include <QPointF>
#include <QString>

class QPrinter;

// How far each printer puts things from where they belong, as the user measured it on the
// calibration page (系统管理 → 打印机校准): millimetres to the right and downwards, kept per
// printer name in the settings file. Every page printed on that printer is moved back by it.
// PDF files have an entry of their own, used only when the user calibrated the PDF target.
namespace PrinterOffsets {

// The settings key; each printer is a value named after the printer.
inline constexpr char16_t kSettingsKey[] = u"Software\\Quorvel\\PrinterOffsets";

// The name the program's PDF files go by in the calibration window and the settings; no
// printer queue can be called so (queue names have no blanks).
QString pdfTarget();

// The calibration target of a printer's output: pdfTarget() for a PDF file, else the
// printer's name (empty for a printer without one).
QString targetOf(const QPrinter& printer);

// The value name a target is kept under: the name with the characters the settings file
// takes as separators or escapes ("/", "\", "%") written as %2F, %5C and %25, so that any
// printer name is one value of its own.
QString valueName(const QString& target);

// The stored offset of a target, (0, 0) when it has none or the value cannot be read.
QPointF read(const QString& target);
// Stores the offset, to a tenth of a millimetre. False when the settings cannot be written.
bool write(const QString& target, const QPointF& millimetres);

// The resolution each printer prints at, in dots per inch, kept per target under this key
// (the same value names): bar widths of barcodes are made whole dots of it. A printer
// without a stored value is taken at the lowest resolution its driver offers (a module of
// whole dots there is whole dots at its multiples too); a PDF file without one at none.
inline constexpr char16_t kResolutionKey[] = u"Software\\Quorvel\\PrinterResolutions";

// The stored resolution of a target, 0 when none is stored or it cannot be read.
int storedResolution(const QString& target);
bool writeResolution(const QString& target, int dotsPerInch);
// The resolution barcodes are drawn for on the printer's output (see above); 0: none known,
// draw at the device's own.
int resolutionOf(const QPrinter& printer);

} // namespace PrinterOffsets
