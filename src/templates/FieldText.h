#pragma once

#include "TemplateElement.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// The text of a text field laid out the one way the designer shows it and the page prints it:
// left-aligned from the box's top-left corner, each paragraph (split at line breaks) wrapped
// at the box's width, at a word boundary where there is one and between any two characters
// where there is not, and fitted to the box as the field's TextFit says.
//
// The layout is always made at the print resolution, whatever device draws it: on a printer
// it is drawn as it is, on the screen scaled down. So a line breaks after the same character
// in the designer and on paper, and a shrunk text gets the same size on both, which layouts
// made at each device's own resolution (with its rounded glyph widths) do not promise.
class FieldText {
public:
    // The resolution every layout is made at: that of the program's printer output.
    static constexpr double kLayoutDotsPerInch = 1200;
    // Shrinking goes down in half points and never below this size.
    static constexpr double kSmallestPointSize = 5;
    static constexpr double kShrinkStep = 0.5;

    // A one-pixel image of the given resolution, for fonts measured at it.
    static QImage measuringDevice(double dotsPerInch);

    // The text in font (its point size, face and style) for a box of report pixels.
    FieldText(const QString& text, const QFont& font, const QSizeF& box, TextFit fit);
    ~FieldText();
    FieldText(const FieldText&) = delete;
    FieldText& operator=(const FieldText&) = delete;

    // The lines that are drawn, top to bottom, each as the characters of the text it shows.
    QStringList lines() const;
    // The size the text is drawn in: the font's, or less after shrinking.
    double pointSize() const { return m_pointSize; }

    // What the designer's edit box adds: the selection (positions in the whole text, the
    // paragraphs joined by one line break each) and the text cursor.
    struct Editing {
        int selectionStart = 0;
        int selectionEnd = 0;
        int cursor = -1; // none when negative
        QBrush highlight;
        QColor highlightedText;
    };

    // The position in the whole text (paragraphs joined by one line break each) of the caret
    // a click at point (report pixels from the box's top-left corner) puts down: in the line
    // drawn there, before the character whose left half holds the point. Below the last line
    // the last line's, above the first the first's.
    int positionAt(const QPointF& point) const;

    // Draws the text with the painter's pen, the box's top-left corner at topLeft (device
    // pixels) on a device of scaleX × scaleY device pixels per report pixel. A fitted text
    // (Shrink, Clip) leaves out the lines below the box and is cut at the box's edges; a text
    // that runs on is drawn whole.
    void draw(QPainter& painter, const QPointF& topLeft, double scaleX, double scaleY,
              const Editing* editing = nullptr) const;

private:
    struct Paragraph {
        int start = 0; // in the whole text
        int length = 0;
        qreal top = 0; // layout units below the box's top
        std::unique_ptr<QTextLayout> layout;
    };
    void layOut(const QFont& font);
    bool fitsBox() const;
    // Layout units from the box's top to the bottom of the last line that is drawn.
    qreal drawnHeight() const;

    QStringList m_paragraphTexts;
    QSizeF m_box; // layout units
    TextFit m_fit;
    double m_pointSize = 0;
    std::vector<Paragraph> m_paragraphs;
};
