/*
 * Converts between the columns a template row stores and the in-memory element state: style codes
 * via a sixteen-entry table, colours packed as 0x00BBGGRR or flagged system numbers, fit codes,
 * and page lengths in millimetres or tenths. It also builds the built-in element list once, on
 * first use, checks a page's lengths, resolves picture paths, and copies a read-back SetupRow onto
 * an element. applyRow is meant to run on a copy of a built-in element, so any field the row
 * leaves alone keeps its built-in value.
 */
#include "TemplateElement.h"

#include "ProgramFolder.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Index = stored code; bold, italic, underline, strike-out. The last entry is our own code 15.
constexpr std::array<std::array<bool, 4>, 16> kStyleCodes{{
    {false, false, false, false}, // 0 regular
    {true, false, false, false},  // 1 bold
    {false, true, false, false},  // 2 italic
    {false, false, true, false},  // 3 underline
    {false, false, false, true},  // 4 strike-out
    {true, true, false, false},   // 5 bold, italic
    {true, false, true, false},   // 6 bold, underline
    {true, false, false, true},   // 7 bold, strike-out
    {false, true, true, false},   // 8 italic, underline
    {false, true, false, true},   // 9 italic, strike-out
    {false, false, true, true},   // 10 underline, strike-out
    {true, true, true, false},    // 11 bold, italic, underline
    {true, false, true, true},    // 12 bold, underline, strike-out
    {false, true, true, true},    // 13 italic, underline, strike-out
    {true, true, true, true},     // 14 all four
    {true, true, false, true},    // 15 bold, italic, strike-out
}};

// The window system's colour numbers that can appear in a stored colour, as palette colours.
QColor systemColour(int number)
{
    // The palette is read on every call, so a system colour follows the application's current
    // palette rather than one captured at load time.
    const QPalette palette = QGuiApplication::palette();
    switch (number) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 13: // highlight
        return palette.color(QPalette::Highlight);
    case 14: // highlighted text
        return palette.color(QPalette::HighlightedText);
    case 15: // button face
        return palette.color(QPalette::Button);
    case 16: // button shadow
        return palette.color(QPalette::Dark);
    case 17: // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: // button text
        return palette.color(QPalette::ButtonText);
    case 20: // button highlight
        return palette.color(QPalette::Light);
    case 21: // dark 3-D shadow
        return palette.color(QPalette::Shadow);
    case 22: // light 3-D face
        return palette.color(QPalette::Midlight);
    case 23: // tool tip text
        return palette.color(QPalette::ToolTipText);
    case 24: // tool tip background
        return palette.color(QPalette::ToolTipBase);
    default: // 8 window text, 7 menu text, 9 caption text and the rest
        return palette.color(QPalette::WindowText);
    }
}

// Fills only the name, kind, text, geometry, a fixed font face and the hint; size, colour, style,
// fit and shown state keep the TemplateElement defaults (9 points, window text colour, regular,
// RunOn, shown).
BuiltInElement builtIn(const char16_t* name, ElementKind kind, const char16_t* text, int left, int top,
                       int width, int height, const char16_t* hint)
{
    BuiltInElement result;
    TemplateElement& element = result.element;
    element.name = QString::fromUtf16(name);
    element.kind = kind;
    element.text = QString::fromUtf16(text);
    element.left = left;
    element.top = top;
    element.width = width;
    element.height = height;
    element.fontFace = u"宋体"_s;
    result.hint = QString::fromUtf16(hint);
    return result;
}

// The order of this list is the designer order that elements() and builtInElements() hand out, so
// adding or reordering entries changes that order everywhere.
QList<BuiltInElement> makeBuiltIn()
{
    const auto text = ElementKind::Text;
    const auto mark = ElementKind::CheckMark;
    const char16_t* fontHint = u"双击可修改字体属性...";
    QList<BuiltInElement> list{
        builtIn(u"suiMemo1", text, u"收件人地址", 72, 160, 120, 18, fontHint),
        builtIn(u"suiMemo2", text, u"收件人姓名", 72, 96, 120, 18, fontHint),
        builtIn(u"suiMemo3", text, u"收件人电话", 72, 192, 120, 18, fontHint),
        builtIn(u"suiMemo4", text, u"收件人手机", 88, 248, 120, 18, fontHint),
        builtIn(u"suiMemo5", text, u"发件人地址", 328, 120, 120, 18, fontHint),
        builtIn(u"suiMemo6", text, u"发件人姓名", 328, 168, 120, 18, fontHint),
        builtIn(u"suiMemo7", text, u"发件人电话", 336, 208, 120, 18, fontHint),
        builtIn(u"suiMemo8", text, u"发件人手机", 312, 288, 120, 18, fontHint),
        builtIn(u"suiMemo9", text, u"发件人单位名称", 320, 256, 120, 18, fontHint),
        builtIn(u"suiMemo10", text, u"签名", 312, 328, 120, 18, u""),
        builtIn(u"suiMemo11", text, u"物品类型", 512, 224, 120, 18, fontHint),
        builtIn(u"suiMemo12", text, u"日期", 496, 48, 120, 18, fontHint),
        builtIn(u"suiMemo13", text, u"日期-年", 504, 88, 120, 18, fontHint),
        builtIn(u"suiMemo14", text, u"日期-月", 504, 120, 120, 18, fontHint),
        builtIn(u"suiMemo15", text, u"日期-日", 504, 160, 120, 18, fontHint),
        builtIn(u"suiMemo16", text, u"收件人单位名称", 600, 192, 120, 18, fontHint),
        builtIn(u"B1Memo", text, u"国家", 272, 16, 120, 18, fontHint),
        builtIn(u"B2Memo", text, u"省份", 424, 16, 120, 18, fontHint),
        builtIn(u"B3Memo", text, u"倒付帐号", 576, 16, 120, 18, fontHint),
        builtIn(u"C1Memo", mark, u"X", 680, 56, 25, 18, fontHint),
        builtIn(u"C2Memo", mark, u"X", 688, 80, 25, 18, fontHint),
        builtIn(u"C3Memo", mark, u"X", 712, 96, 25, 18, fontHint),
        builtIn(u"C4Memo", mark, u"√", 688, 120, 25, 18, fontHint),
        builtIn(u"SqhLabel1", ElementKind::Postcode, u"000000      ", 520, 280, 72, 17, u"收件人邮编"),
        builtIn(u"SqhLabel2", ElementKind::Postcode, u"123456      ", 528, 344, 72, 17, u"发件人邮编"),
        builtIn(u"Barcode1", ElementKind::Barcode, u"1234567890", 440, 384, 200, 56, u"条码"),
        builtIn(u"suiMemo17", ElementKind::Handle, u"这里可移动邮编", 504, 304, 97, 20, u""),
        builtIn(u"suiMemo18", ElementKind::Handle, u"这里可移动邮编", 512, 360, 97, 20, u""),
    };
    // Only the first entry, suiMemo1, starts underlined; a stored row with a known style code
    // overrides this in applyRow.
    list[0].element.style.underline = true;
    // Templates made before the barcode existed have no row for it and print as they did.
    for (BuiltInElement& entry : list) {
        // The barcode entry is the only one whose built-in state is hidden, so a template needs a
        // row with the shown flag set to print it.
        if (entry.element.kind == ElementKind::Barcode)
            entry.element.shown = false;
    }
    return list;
}

} // namespace

// RunOn has no code: it maps to a null int QVariant, so its column is stored empty, matching rows
// saved before the choice existed.
QVariant fitCode(TextFit fit)
{
    switch (fit) {
    case TextFit::Shrink:
        return 1;
    case TextFit::Clip:
        return 2;
    case TextFit::RunOn:
        break;
    }
    return QVariant(QMetaType::fromType<int>()); // NULL
}

TextFit fitFromCode(const QVariant& code)
{
    // A null column is checked before toInt, and any value other than 1 or 2 also falls through to
    // RunOn, so fitFromCode(fitCode(f)) gives back f for all three fits.
    if (code.isNull())
        return TextFit::RunOn;
    switch (code.toInt()) {
    case 1:
        return TextFit::Shrink;
    case 2:
        return TextFit::Clip;
    default:
        return TextFit::RunOn;
    }
}

int styleCode(const FontStyle& style)
{
    // Linear search of the table; since its sixteen rows are all distinct, each combination
    // matches exactly one code, for example bold plus italic gives 5.
    for (int code = 0; code < int(kStyleCodes.size()); ++code) {
        const auto& entry = kStyleCodes[code];
        if (entry[0] == style.bold && entry[1] == style.italic && entry[2] == style.underline &&
            entry[3] == style.strikeOut)
            return code;
    }
    return 0; // not reached: the table holds all sixteen combinations
}

std::optional<FontStyle> styleFromCode(int code)
{
    // A code outside 0 to 15, such as 16 or -1, yields nullopt, which applyRow treats as "keep the
    // element's current style".
    if (code < 0 || code >= int(kStyleCodes.size()))
        return std::nullopt;
    const auto& entry = kStyleCodes[code];
    return FontStyle{entry[0], entry[1], entry[2], entry[3]};
}

FontStyle styleOf(const QFont& font)
{
    return FontStyle{font.bold(), font.italic(), font.underline(), font.strikeOut()};
}

void applyStyle(QFont& font, const FontStyle& style)
{
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
}

QColor colourFromCode(qint32 code)
{
    const auto bits = quint32(code);
    // A top byte of 0xFF marks a system colour and only the low byte is kept as its number:
    // kWindowTextColour is 0xFF000008, giving number 8, which lands in the WindowText default.
    if ((bits & 0xFF000000u) == 0xFF000000u)
        return systemColour(int(bits & 0xFFu));
    // Otherwise red is the low byte: the code 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
    return QColor(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
}

qint32 colourCode(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    // Always yields a plain colour with a zero top byte, so a palette colour chosen here is stored
    // by its RGB value, not as a system number; pure red becomes 255.
    return qint32(quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16));
}

QFont TemplateElement::font() const
{
    QFont result(fontFace);
    // A size of zero or below, for example from a row with an empty size, is drawn at 9 points.
    result.setPointSize(fontSize > 0 ? fontSize : 9);
    applyStyle(result, style);
    return result;
}

const QList<BuiltInElement>& builtInElements()
{
    // A function-local static is built on the first call only, and C++ makes that first
    // initialisation thread-safe; the returned reference stays valid for the whole program.
    static const QList<BuiltInElement> list = makeBuiltIn();
    return list;
}

const BuiltInElement* findElement(const QString& name)
{
    // The pointer returned points into the static list, so it never dangles; with duplicate names
    // the first entry would win.
    for (const BuiltInElement& entry : builtInElements()) {
        if (entry.element.name == name)
            return &entry;
    }
    return nullptr;
}

double wholeMillimetres(double stored)
{
    // nearbyint in the default rounding mode rounds halves to the even neighbour.
    return std::nearbyint(stored);
}

int tenthsOfMillimetre(double millimetres)
{
    // lround rounds halves away from zero: 12.25 mm becomes 122.5 and then 123 tenths, and -12.25
    // becomes -123.
    return int(std::lround(millimetres * 10.0));
}

double millimetresFromTenths(int tenths)
{
    return tenths / 10.0;
}

PageProblem pageProblem(const TemplatePage& page)
{
    const auto number = [](double millimetres) { return QString::number(millimetres); };
    const std::pair<const char16_t*, double> sizes[] = {{u"paperWidth", page.paperWidth},
                                                        {u"paperHeight", page.paperHeight}};
    // Width is checked before height and the first failing length is returned alone, so a page
    // with both sizes wrong reports only the width.
    for (const auto& [field, length] : sizes) {
        if (length < 10 || length > 2000) {
            const QString what = field == std::u16string_view(u"paperWidth") ? u"纸张宽度"_s : u"纸张高度"_s;
            return {QString::fromUtf16(field),
                    u"%1应在 10 到 2000 毫米之间,现在是 %2 毫米。"_s.arg(what, number(length))};
        }
    }
    // A negative margin fails too; on A4 height 297 the limit is 148.5, so a top margin of 150 is
    // reported with both numbers in the message.
    if (page.topMargin < 0 || page.topMargin > page.paperHeight / 2) {
        return {u"topMargin"_s, u"上边距应在 0 到纸张高度的一半(%1 毫米)之间,现在是 %2 毫米。"_s.arg(
                                    number(page.paperHeight / 2), number(page.topMargin))};
    }
    if (page.leftMargin < 0 || page.leftMargin > page.paperWidth / 2) {
        return {u"leftMargin"_s, u"左边距应在 0 到纸张宽度的一半(%1 毫米)之间,现在是 %2 毫米。"_s.arg(
                                     number(page.paperWidth / 2), number(page.leftMargin))};
    }
    return {};
}

QString resolvedPicturePath(const QString& stored)
{
    // The path is trimmed before the relative test, so " pic.png " is resolved as the relative
    // "pic.png", while an absolute path is returned trimmed but otherwise unchanged.
    const QString path = stored.trimmed();
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return ProgramFolder::file(path);
}

void applyRow(TemplateElement& element, const SetupRow& row)
{
    element.top = row.top;
    element.left = row.left;
    element.width = row.width;
    element.height = row.height;
    // Every kind except postcodes and handles is raised to at least 5 pixels high, barcodes
    // included; a stored height of 2 becomes 5, while a postcode keeps 2.
    if (element.kind != ElementKind::Postcode && element.kind != ElementKind::Handle)
        element.height = std::max(row.height, 5);
    element.shown = row.shown;
    element.fontFace = row.fontFace;
    element.fontSize = row.fontSize;
    element.colour = row.colour;
    // An unknown style code leaves the style the element already had, usually its built-in one.
    if (const auto style = styleFromCode(row.styleCode))
        element.style = *style;
    if (element.kind == ElementKind::Postcode)
        element.charSpacing = row.charSpacing;
    // Spacing, fit and the number switch are copied only for the kinds that use them, so the other
    // kinds keep their defaults whatever the row holds.
    if (element.kind == ElementKind::Text || element.kind == ElementKind::CheckMark)
        element.fit = row.fit;
    if (element.kind == ElementKind::Barcode)
        element.numberShown = row.numberShown;
}
