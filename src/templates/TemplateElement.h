#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>

#include <optional>

// What an element of a template is: a text box, a tick-box mark, a spaced postcode, the
// waybill number as a barcode, or one of the two designer-only handles that move the postcodes.
enum class ElementKind { Text, CheckMark, Postcode, Barcode, Handle };

// The four font effects a template element keeps.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const FontStyle&) const = default;
};

// The stored style code (column A12) of a style, and back. Code 15 is our own for the one
// combination the classic table has no code for (bold, italic and strike-out), so that a
// font the user chose comes back as chosen. Any other code is unknown: nullopt.
int styleCode(const FontStyle& style);
std::optional<FontStyle> styleFromCode(int code);

FontStyle styleOf(const QFont& font);
void applyStyle(QFont& font, const FontStyle& style);

// The stored colour (column A10): 0x00BBGGRR for a plain colour, 0xFF0000nn for the window
// system's colour number nn. The ordinary window text colour.
inline constexpr qint32 kWindowTextColour = -16777208;
QColor colourFromCode(qint32 code);
qint32 colourCode(const QColor& colour);

// What a text field does with a text that needs more room than its box.
enum class TextFit {
    RunOn,  // printed whole, running on below the box: templates saved before the choice existed
    Shrink, // a smaller size, down to 5 points, so that it fits; cut at the box if even that is too big
    Clip,   // its own size; the lines that do not fit in the box are left out
};

// The stored code of a fit (column A13, empty for RunOn), and back: an empty column, as in
// every row saved before the choice existed, and any unknown code read as RunOn.
QVariant fitCode(TextFit fit);
TextFit fitFromCode(const QVariant& code);

// The state of one element: where it is, whether it is shown, its font and colour, the extra
// character spacing of a postcode and the text it shows (texts are never stored). This is
// what the designer hands out and what a printed page is composed from. Positions are
// designer pixels measured from the top-left corner of the background picture.
struct TemplateElement {
    QString name; // the element's stored key in column A02
    ElementKind kind = ElementKind::Text;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool shown = true;
    QString fontFace;
    int fontSize = 9; // points
    qint32 colour = kWindowTextColour;
    FontStyle style;
    int charSpacing = 0;          // postcodes only: pixels added after each character
    TextFit fit = TextFit::RunOn; // texts and check marks only
    bool numberShown = true;      // barcodes only: the number in text below the bars
    QString text;

    QRect geometry() const { return QRect(left, top, width, height); }
    QFont font() const;
    QColor textColour() const { return colourFromCode(colour); }
    bool isStored() const { return kind != ElementKind::Handle; }
    bool operator==(const TemplateElement&) const = default;
};

// The built-in place and look of every element: what a template without a row for an
// element shows. In designer order: the sixteen text fields, the three fields of country,
// province and reverse-charge account, the four mark boxes, the two postcodes, the barcode
// (hidden unless a template shows it), then the two postcode handles.
struct BuiltInElement {
    TemplateElement element; // with its default text
    QString hint;            // tool tip, may be empty
};
const QList<BuiltInElement>& builtInElements();
// The built-in entry of one element by name, or nullptr.
const BuiltInElement* findElement(const QString& name);

// The template-wide settings, repeated on every stored row of a template: margins and paper
// size in millimetres, the orientation and the background picture path.
struct TemplatePage {
    double topMargin = 0;
    double leftMargin = 0;
    double paperWidth = 0;
    double paperHeight = 0;
    bool landscape = false;
    QString picturePath; // as stored; relative paths are under the program folder
    bool operator==(const TemplatePage&) const = default;
};

// A stored page length read back as whole millimetres, halves to even (148.5 gives 148).
double wholeMillimetres(double stored);
// The print settings window edits lengths in tenths of a millimetre: rounded to a whole
// number, halves away from zero; back to millimetres with the fraction kept.
int tenthsOfMillimetre(double millimetres);
double millimetresFromTenths(int tenths);

// What is wrong with a page's lengths, for the print settings window: paper sizes from 10 to
// 2,000 mm, margins from 0 to half the paper's height (top) or width (left). field names the
// setting ("paperWidth", "paperHeight", "topMargin", "leftMargin"); empty when all is well.
struct PageProblem {
    QString field;
    QString message;
};
PageProblem pageProblem(const TemplatePage& page);

// The file a stored picture path names: a relative path (the sample template ships one) is
// taken under the program folder, so the data file and its pictures can move together;
// an absolute path is used as it is. Empty stays empty.
QString resolvedPicturePath(const QString& stored);

// One row of table setup as read back.
struct SetupRow {
    QString element;
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    bool shown = true;
    QString fontFace;
    int fontSize = 0;
    qint32 colour = 0;
    int styleCode = 0;
    int charSpacing = 0; // NULL reads as 0
    TextFit fit = TextFit::RunOn;
    bool numberShown = true; // column A14: 0 hides a barcode's number, NULL shows it
};

// Puts a stored row onto an element: places, size, shown state, font and colour; the style
// only when its code is known; the spacing for postcodes, the fit for texts and check marks,
// the number switch for the barcode. Text and check-mark elements are
// never lower than 5 pixels, so they stay visible and can be grabbed.
void applyRow(TemplateElement& element, const SetupRow& row);
