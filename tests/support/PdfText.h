#pragma once

// Reading a printed page back: the words of a PDF with their boxes (poppler's
// "pdftotext -bbox") and the page size ("pdfinfo"), in points from the top-left corner.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QXmlStreamReader>

namespace PdfText {

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;

struct Word {
    QString text;
    QRectF box; // points
};

struct Page {
    QSizeF size; // points
    QList<Word> words;

    const Word* find(const QString& text) const
    {
        for (const Word& word : words) {
            if (word.text == text)
                return &word;
        }
        return nullptr;
    }
    QStringList texts() const
    {
        QStringList result;
        for (const Word& word : words)
            result << word.text;
        return result;
    }
};

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Every page of the file, in order; empty when the file cannot be read.
inline QList<Page> read(const QString& pdfFile)
{
    const QString xhtml =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")});
    QList<Page> pages;
    QXmlStreamReader reader(xhtml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == QLatin1String("page")) {
            pages.append(Page{QSizeF(attributes.value(QLatin1String("width")).toDouble(),
                                     attributes.value(QLatin1String("height")).toDouble()),
                              {}});
        } else if (reader.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QPointF topLeft(attributes.value(QLatin1String("xMin")).toDouble(),
                                  attributes.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(attributes.value(QLatin1String("xMax")).toDouble(),
                                      attributes.value(QLatin1String("yMax")).toDouble());
            pages.last().words.append(Word{reader.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

// The page size pdfinfo reports for the first page ("Page size: 421 x 595 pts"), and its
// rotation in degrees.
struct Info {
    QSizeF size;
    int rotation = 0;
};

inline Info info(const QString& pdfFile)
{
    const QString text = run(QStringLiteral("pdfinfo"), {pdfFile});
    Info result;
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    if (size.hasMatch())
        result.size = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    const QRegularExpressionMatch rotation =
        QRegularExpression(QStringLiteral("Page rot:\\s+(-?[0-9]+)")).match(text);
    if (rotation.hasMatch())
        result.rotation = rotation.captured(1).toInt();
    return result;
}

} // namespace PdfText
