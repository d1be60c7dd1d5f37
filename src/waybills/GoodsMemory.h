#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The goods memory: the last goods text typed in the entry window, kept in the text file
// "kddPrint.txt" beside the program so that every new record starts with the goods of the one
// before. The file is GB18030 text (the superset of GBK that holds every character, so older
// GBK files read unchanged), one line ended by CR LF.
namespace GoodsMemory {

// The most of the file that is read: more than the goods input can hold.
inline constexpr qint64 kMaxFileBytes = 128 * 1024;

QString path();

// Every line of the file's first kMaxFileBytes; none when the file is missing, empty or
// unreadable (a fresh installation has no file until the goods are first remembered).
// tooLarge, when given, tells whether the file was longer than that.
QStringList lines(bool* tooLarge = nullptr);

// The remembered goods text: the file's first line, or empty text when it has none.
QString restore(bool* tooLarge = nullptr);

// The message for a goods file longer than is read.
QString tooLargeText();

// Replaces the file with one line holding text exactly as given (not trimmed). The text is
// written under a temporary name and renamed into place, so the file is always either the
// old one or the new one, whole. A file that cannot be written raises ZtError.
void remember(const QString& text);

} // namespace GoodsMemory
