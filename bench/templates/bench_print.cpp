// How fast waybills print: 1,000 different records composed with one template (the built-in
// layout on the default 230 x 127 mm paper, with both postcodes spaced) and rendered into one
// PDF of 1,000 pages, the file written and closed. Prints the pages per second; the goal is at
// least 100.
//
//   bench_print [records] [output.pdf]
#include "Fonts.h"
#include "PageRenderer.h"
#include "PrintComposition.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QStringList kNames{u"张伟"_s, u"王芳"_s, u"李娜"_s, u"刘洋"_s,
                         u"陈静"_s, u"杨磊"_s, u"赵敏"_s, u"黄勇"_s};
const QStringList kPlaces{u"北京市海淀区中关村大街"_s, u"上海市浦东新区世纪大道"_s,
                          u"广州市天河区体育西路"_s,   u"深圳市南山区科技园南路"_s,
                          u"杭州市西湖区文三路"_s,     u"成都市武侯区人民南路"_s};

// The texts of record number n, as a record window puts them into the request.
QStringList recordTexts(int n)
{
    QStringList texts(22);
    texts[0] = u"ZT"_s;
    texts[1] = u"%1%2号"_s.arg(kPlaces.at(n % kPlaces.size())).arg(n % 300 + 1);
    texts[2] = kNames.at(n % kNames.size());
    texts[3] = u"010-%1"_s.arg(60000000 + n);
    texts[4] = u"139%1"_s.arg(10000000 + n * 7, 8, 10, QChar(u'0'));
    texts[5] = kPlaces.at((n + 3) % kPlaces.size());
    texts[6] = kNames.at((n + 5) % kNames.size());
    texts[7] = u"021-%1"_s.arg(50000000 + n);
    texts[8] = u"137%1"_s.arg(20000000 + n * 3, 8, 10, QChar(u'0'));
    texts[9] = u"示例商贸有限公司"_s;
    texts[11] = n % 2 ? u"文件"_s : u"服装"_s;
    texts[12] = u"2024-03-%1"_s.arg(n % 28 + 1, 2, 10, QChar(u'0'));
    texts[13] = u"2024"_s;
    texts[14] = u"03"_s;
    texts[15] = u"%1"_s.arg(n % 28 + 1, 2, 10, QChar(u'0'));
    texts[16] = u"收件单位%1"_s.arg(n);
    texts[17] = u"%1"_s.arg(100000 + n * 37 % 900000, 6, 10, QChar(u'0'));
    texts[18] = u"%1"_s.arg(518000 + n % 100, 6, 10, QChar(u'0'));
    return texts;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Fonts::install();
    const int records = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    QTemporaryDir scratch;
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.filePath(u"bench.pdf"_s);

    TemplatePage page;
    page.paperWidth = 230;
    page.paperHeight = 127;
    QList<TemplateElement> layout;
    for (const BuiltInElement& entry : builtInElements())
        layout << entry.element;
    for (TemplateElement& element : layout) {
        if (element.kind == ElementKind::Postcode)
            element.charSpacing = 10;
    }

    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    PageRenderer::applyLayout(printer, PrintComposition::composePage(page, layout));
    QPainter painter;
    if (!painter.begin(&printer)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    for (int n = 0; n < records; ++n) {
        QList<TemplateElement> elements = layout;
        PrintComposition::putRecordTexts(elements, recordTexts(n));
        const ComposedPage composed = PrintComposition::composePage(page, elements);
        if (n > 0)
            printer.newPage();
        PageRenderer::renderPage(painter, composed);
    }
    painter.end();
    const double seconds = clock.nsecsElapsed() / 1e9;

    std::printf("%d pages in %.3f s: %.0f pages per second (goal: at least 100); %s, %lld bytes\n", records,
                seconds, records / seconds, qPrintable(QFileInfo(output).fileName()),
                QFileInfo(output).size());
    return 0;
}
