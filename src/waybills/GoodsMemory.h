#pragma once

#include <QString>
#include <QStringList>

// The goods memory: the last goods text typed in the entry window, kept in the text file
// "kddPrint.txt" beside the program so that every new record starts with the goods of the one
// before. The file is GBK text, one line ended by CR LF.
namespace GoodsMemory {

QString path();

// Every line of the file; none when the file is missing, empty or unreadable (a fresh
// installation has no file until the goods are first remembered).
QStringList lines();

// The remembered goods text: the file's first line, or empty text when it has none.
QString restore();

// Replaces the file with one line holding text exactly as given (not trimmed). A file that
// cannot be written raises ZtError.
void remember(const QString& text);

} // namespace GoodsMemory
