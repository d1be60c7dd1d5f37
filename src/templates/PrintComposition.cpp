#include "PrintComposition.h"

#include "BarcodeDrawing.h"
#include "FieldText.h"
#include "Fonts.h"
#include "SpacedText.h"

#include <QImage>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportUnits {

int marginPixels(double millimetres)
{
    // In whole tenths of a millimetre the product is tenths × 378 / 1000 exactly; a quotient
    // that is a true half is exactly representable, so nearbyint sees the half and rounds it
    // to the even neighbour (25 mm is 94.5 pixels and gives 94).
    const double tenths = std::nearbyint(millimetres * 10.0);
    return int(std::nearbyint(tenths * 378.0 / 1000.0));
}

double millimetres(double reportPixels)
{
    return reportPixels * 25.4 / kPixelsPerInch;
}

double deviceScale(double deviceDotsPerInch)
{
    return deviceDotsPerInch / kPixelsPerInch;
}

} // namespace ReportUnits

QFont PlacedItem::font() const
{
    QFont result(fontFace);
    result.setPointSize(pointSize > 0 ? pointSize : 9);
    applyStyle(result, style);
    return result;
}

namespace PrintComposition {

namespace {

// Where each record slot prints; slots 17 and 18 are the postcodes.
const QStringList& slotElements()
{
    static const QStringList names{
        QString(),      u"suiMemo1"_s,  u"suiMemo2"_s,  u"suiMemo3"_s,  u"suiMemo4"_s,  u"suiMemo5"_s,
        u"suiMemo6"_s,  u"suiMemo7"_s,  u"suiMemo8"_s,  u"suiMemo9"_s,  u"suiMemo10"_s, u"suiMemo11"_s,
        u"suiMemo12"_s, u"suiMemo13"_s, u"suiMemo14"_s, u"suiMemo15"_s, u"suiMemo16"_s, u"SqhLabel1"_s,
        u"SqhLabel2"_s, u"B1Memo"_s,    u"B2Memo"_s,    u"B3Memo"_s,    u"Barcode1"_s,
    };
    return names;
}

// The colour an element prints in. A window system colour (the stored 0xFF0000nn form, as
// in the ordinary window text colour) is taken from the ordinary light scheme, not from the
// screen: on a dark desktop the window text is light and would vanish on white paper.
QColor printColour(qint32 code)
{
    const auto bits = quint32(code);
    if ((bits & 0xFF000000u) != 0xFF000000u)
        return colourFromCode(code);
    switch (bits & 0xFFu) {
    case 5:  // window background
    case 14: // highlighted text
        return QColor(255, 255, 255);
    case 13: // highlight
        return QColor(0, 120, 215);
    case 15: // button face
    case 22: // light 3-D face
        return QColor(240, 240, 240);
    case 16: // button shadow
    case 17: // grey text
        return QColor(128, 128, 128);
    case 20: // button highlight
        return QColor(255, 255, 255);
    default: // window, menu, caption, button and tool tip texts, dark shadow
        return QColor(0, 0, 0);
    }
}

QRect placed(const TemplatePage& page, const TemplateElement& element)
{
    return QRect(ReportUnits::marginPixels(page.leftMargin) + element.left,
                 ReportUnits::marginPixels(page.topMargin) + element.top, element.width, element.height);
}

PlacedItem itemOf(const TemplatePage& page, const TemplateElement& element, PlacedItem::Kind kind)
{
    PlacedItem item;
    item.kind = kind;
    item.element = element.name;
    item.rect = placed(page, element);
    item.text = element.text;
    item.pointSize = element.fontSize > 0 ? element.fontSize : 9;
    item.style = element.style;
    item.colour = printColour(element.colour);
    item.fit = element.fit;
    item.numberShown = element.numberShown;
    return item;
}

// The name a user knows a field by: its built-in text (收件人地址), the postcode's hint
// (收件人邮编), or 选择标记 and the mark's number for the four check marks.
QString fieldCaption(const QString& name)
{
    const BuiltInElement* known = findElement(name);
    if (!known)
        return name;
    switch (known->element.kind) {
    case ElementKind::Postcode:
    case ElementKind::Barcode:
        return known->hint;
    case ElementKind::CheckMark:
        return u"选择标记"_s + name.mid(1, 1);
    default:
        return known->element.text;
    }
}

} // namespace

void putRecordTexts(QList<TemplateElement>& elements, const QStringList& texts)
{
    for (TemplateElement& element : elements) {
        if (element.kind == ElementKind::CheckMark) {
            element.text = element.name == u"C4Memo"_s ? u"√"_s : u"X"_s;
            continue;
        }
        const qsizetype slot = slotElements().indexOf(element.name);
        if (slot <= 0)
            continue;
        element.text = texts.value(slot);
        if (element.kind == ElementKind::Postcode)
            element.text += u"      "_s;
    }
}

QFont printedFont(const TemplateElement& element)
{
    TemplateElement printed = element;
    if (element.kind != ElementKind::Postcode)
        printed.fontFace = Fonts::printFace();
    return printed.font();
}

std::optional<PlacedItem> placeText(const TemplatePage& page, const TemplateElement& element)
{
    if (!element.shown)
        return std::nullopt;
    PlacedItem item = itemOf(page, element, PlacedItem::Kind::Text);
    // The printed page has its own typeface; the designer's face is for the screen only.
    item.fontFace = Fonts::printFace();
    return item;
}

int spacedTextWidth(const QFont& font, const QString& text, int charSpacing)
{
    // A device of the report's own resolution, so the width is in report pixels.
    static const QImage reportDevice = FieldText::measuringDevice(ReportUnits::kPixelsPerInch);
    return int(std::ceil(SpacedText::measure(font, &reportDevice, text, charSpacing).width()));
}

std::optional<PlacedItem> placePostcode(const TemplatePage& page, const TemplateElement& element)
{
    if (!element.shown)
        return std::nullopt;
    PlacedItem item = itemOf(page, element, PlacedItem::Kind::Postcode);
    // The postcode prints as the spaced label draws it, in the element's own face.
    item.fontFace = element.fontFace;
    item.charSpacing = element.charSpacing;
    // The designer's label widens itself to show its whole text; a box stored narrower (an
    // old template, or one saved before the spacing was raised) is widened alike, so that
    // every digit prints rather than those that happen to fit. The blanks after the postcode
    // draw nothing and do not count.
    qsizetype visible = item.text.size();
    while (visible > 0 && item.text.at(visible - 1).isSpace())
        --visible;
    item.rect.setWidth(
        std::max(item.rect.width(), spacedTextWidth(item.font(), item.text.left(visible), item.charSpacing)));
    return item;
}

std::optional<PlacedItem> placeBarcode(const TemplatePage& page, const TemplateElement& element)
{
    if (!element.shown || element.text.trimmed().isEmpty())
        return std::nullopt;
    PlacedItem item = itemOf(page, element, PlacedItem::Kind::Barcode);
    item.text = element.text.trimmed();
    item.fontFace = Fonts::printFace();
    return item;
}

ComposedPage composePage(const TemplatePage& page, const QList<TemplateElement>& elements)
{
    ComposedPage composed;
    composed.paperMillimetres = QSizeF(page.paperWidth, page.paperHeight);
    composed.landscape = page.landscape;
    for (const TemplateElement& element : elements) {
        if (element.kind != ElementKind::Text && element.kind != ElementKind::CheckMark)
            continue;
        if (const auto item = placeText(page, element))
            composed.items << *item;
    }
    for (const TemplateElement& element : elements) {
        if (element.kind != ElementKind::Postcode)
            continue;
        if (const auto item = placePostcode(page, element))
            composed.items << *item;
    }
    for (const TemplateElement& element : elements) {
        if (element.kind != ElementKind::Barcode)
            continue;
        if (const auto item = placeBarcode(page, element))
            composed.items << *item;
    }
    return composed;
}

QStringList fieldsOutsidePage(const ComposedPage& page)
{
    QSizeF paper = page.paperMillimetres;
    if (paper.isEmpty())
        return {};
    if (page.landscape)
        paper.transpose();
    const double pixelsPerMillimetre = ReportUnits::kPixelsPerInch / 25.4;
    const QRectF sheet(0, 0, paper.width() * pixelsPerMillimetre, paper.height() * pixelsPerMillimetre);
    QStringList names;
    for (const PlacedItem& item : page.items) {
        if (sheet.contains(QRectF(item.rect)))
            continue;
        const QString name = fieldCaption(item.element);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList unencodableBarcodes(const ComposedPage& page)
{
    QStringList numbers;
    for (const PlacedItem& item : page.items) {
        if (item.kind == PlacedItem::Kind::Barcode && !BarcodeDrawing::encodable(item.text) &&
            !numbers.contains(item.text))
            numbers << item.text;
    }
    return numbers;
}

QString unencodableWarning(const QStringList& numbers)
{
    return u"以下条码号含有条码(Code 128)无法表示的字符,没有印出条码,只印了号码:%1"_s.arg(
        numbers.join(u"、"_s));
}

QString outsidePageWarning(const QStringList& fields)
{
    return u"以下字段超出纸张范围,打印不全:%1。"_s.arg(fields.join(u"、"_s));
}

} // namespace PrintComposition
