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

} // namespace PrinterOffsets
