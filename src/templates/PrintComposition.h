#pragma once

#include "TemplateElement.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

// Report pixels: the unit a printed page is laid out in. The designer's pixel grid is this
// grid, so a form picture scanned at 96 dots per inch matches the paper one to one.
namespace ReportUnits {

inline constexpr double kPixelsPerInch = 96.0;
// The margin conversion factor: millimetres to report pixels, 96 / 25.4 to two decimals.
inline constexpr double kPixelsPerMillimetre = 3.78;

// A margin in millimetres as whole report pixels: the margin is first rounded to a tenth of
// a millimetre, the product to the nearest pixel, both halves to even (12.5 mm gives 47).
int marginPixels(double millimetres);
// Report pixels as a distance on paper.
double millimetres(double reportPixels);
// How many device pixels one report pixel takes on a device of the given resolution.
double deviceScale(double deviceDotsPerInch);

} // namespace ReportUnits

// One thing placed on a printed page, in report pixels from the paper's top-left corner.
struct PlacedItem {
    enum class Kind {
        Text,     // left-aligned text, wrapped to the item's width, its line breaks kept, fitted
        Postcode, // spaced text, cut to the item's rectangle as the designer's label shows it
        Barcode,  // the text as Code 128 bars across the rectangle, the text itself below them
    };
    Kind kind = Kind::Text;
    QString element; // the stored key of the element it comes from
    QRect rect;
    QString text;
    QString fontFace;
    int pointSize = 9;
    FontStyle style;
    QColor colour;
    int charSpacing = 0;          // postcodes: report pixels added after each character
    TextFit fit = TextFit::RunOn; // texts: what becomes of a text too big for the rectangle
    bool numberShown = true;      // barcodes: the number in text below the bars

    QFont font() const;
    bool operator==(const PlacedItem&) const = default;
};

// A whole page ready for the renderer: the paper and everything on it.
struct ComposedPage {
    QSizeF paperMillimetres; // width and height as the template gives them (portrait sense)
    bool landscape = false;
    QList<PlacedItem> items;
    bool operator==(const ComposedPage&) const = default;
};

// Composition of a waybill page from a template's page settings and its elements' current
// states and texts. Nothing here needs a window.
namespace PrintComposition {

// The record slots (1 to 21 of a print request) put into the elements they print in, the
// check marks given their fixed texts "X" and "√", and each postcode followed by six blanks.
void putRecordTexts(QList<TemplateElement>& elements, const QStringList& texts);

// The font an element prints in: the print face with the element's size and style for texts,
// check marks and the barcode's number, the element's own face for postcodes.
QFont printedFont(const TemplateElement& element);

// One text or check-mark element as a text item; nothing when the element is hidden. The
// text prints in the print face with the element's size, style and colour.
std::optional<PlacedItem> placeText(const TemplatePage& page, const TemplateElement& element);
// The width spaced text needs in font, in report pixels (rounded up), as the designer's
// label measures it.
int spacedTextWidth(const QFont& font, const QString& text, int charSpacing);

// One postcode element as a spaced text item in its own face, at least as wide as its
// digits need (as the designer's label widens itself); nothing when it is hidden.
std::optional<PlacedItem> placePostcode(const TemplatePage& page, const TemplateElement& element);

// One barcode element as a barcode item; nothing when it is hidden or its number is empty.
std::optional<PlacedItem> placeBarcode(const TemplatePage& page, const TemplateElement& element);

// The page: every shown text and check-mark element in designer order, then the postcodes,
// then the barcode. Handles never print.
ComposedPage composePage(const TemplatePage& page, const QList<TemplateElement>& elements);

// The fields of a page that do not lie wholly on the paper (for example after turning a wide
// form to 横向), by the names the user knows them by ("收件人地址"), in page order. Empty for
// a page without a paper size.
QStringList fieldsOutsidePage(const ComposedPage& page);

} // namespace PrintComposition
