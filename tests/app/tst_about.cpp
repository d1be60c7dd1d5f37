/*
 * Checks the about window under the Chinese default locale: its memory line for given byte counts,
 * its fixed texts and data-source tooltip, which clicks call the reveal callback, closing by the
 * return button, and the program icon it shows. Each memory case swaps in its own byte count
 * through SystemInfo, and cleanup puts the real reading back.
 */
#include "AboutDialog.h"
#include "ProgramIcon.h"
#include "SystemInfo.h"

#include "TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void memoryLine_data();
    void memoryLine();
    void texts();
    void statusBarClickReveals_data();
    void statusBarClickReveals();
    void returnCloses();
    void windowsCarryTheProgramIcon();

private:
    // The default locale in force before initTestCase, restored in cleanupTestCase because
    // QLocale::setDefault changes it for the whole process and every later test class.
    QLocale m_previousLocale;
};

void TestAbout::initTestCase()
{
    // The program runs with the Chinese locale as its default.
    m_previousLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TestAbout::cleanupTestCase()
{
    QLocale::setDefault(m_previousLocale);
}

void TestAbout::cleanup()
{
    // An empty source returns SystemInfo to its own reading, so a stubbed count never leaks into
    // the next test function.
    SystemInfo::setPhysicalMemorySource({});
}

// The line shows whole kilobytes, the bytes divided by 1024 with the remainder dropped and grouped
// by the Chinese locale. So 524288*1024+1023 bytes still gives 524,288, and 4 GB gives 4,194,304,
// a byte count past 32 bits. 1023 bytes gives zero kilobytes, and the expected text then holds no
// digits at all.
void TestAbout::memoryLine_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("512 MB") << quint64(512) * 1024 * 1024 << u"系统内存：524,288KB"_s;
    QTest::newRow("remainder dropped") << quint64(524288) * 1024 + 1023 << u"系统内存：524,288KB"_s;
    QTest::newRow("4 GB, past 32 bits") << (quint64(4) << 30) << u"系统内存：4,194,304KB"_s;
    QTest::newRow("64 GB") << (quint64(64) << 30) << u"系统内存：67,108,864KB"_s;
    QTest::newRow("under 1000 KB, no separator") << quint64(999) * 1024 << u"系统内存：999KB"_s;
    QTest::newRow("under one KB shows no digits") << quint64(1023) << u"系统内存：KB"_s;
}

void TestAbout::memoryLine()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, expected);
    SystemInfo::setPhysicalMemorySource([bytes] { return bytes; });
    AboutDialog form(u"Quorvel软件工作室"_s, u"V3.0"_s, {});
    QCOMPARE(form.memoryLabel()->text(), expected);
}

void TestAbout::texts()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    AboutDialog form(u"Quorvel软件工作室"_s, u"V3.0"_s, {});
    QCOMPARE(form.windowTitle(), u"关于"_s);
    QCOMPARE(form.size(), QSize(389, 274));
    QCOMPARE(form.productLabel()->text(), u"Quorvel软件工作室快递单打印软件"_s);
    QCOMPARE(form.versionLabel()->text(), u"版本：V3.0"_s);
    QVERIFY(form.systemLabel()->text().contains(u"(Build "_s));
    QVERIFY(form.systemLabel()->text().endsWith(u')'));
    // On a database server the tooltip describes the connection; when no user is configured, the
    // expected user comes from the server's own current_user.
    if (Db::onServer()) {
        // The server, its port, the database and the user, in place of the data file.
        const Db::ServerAddress& server = Db::serverAddress();
        const QString user =
            server.user.isEmpty() ? scalar(u"select current_user"_s).toString() : server.user;
        QCOMPARE(form.dataFileLabel()->toolTip(),
                 u"数据库服务器：%1  端口：5432  数据库：%2  用户：%3"_s.arg(server.host, server.name, user));
        QVERIFY(!form.dataFileLabel()->toolTip().contains(u"zt.db"_s));
    } else {
        QCOMPARE(form.dataFileLabel()->toolTip(), u"数据文件："_s + folder.dataFile());
        QVERIFY(form.dataFileLabel()->text().endsWith(u"zt.db"_s));
    }
    const QList<QLabel*> panels = form.statusBar()->findChildren<QLabel*>();
    QVERIFY(!panels.isEmpty());
    QCOMPARE(panels.constFirst()->text(), u"Quorvel"_s);
}

// A click on the first panel or on the bar's empty right end counts as one reveal; a click
// elsewhere in the window, here on the product line, must count none.
void TestAbout::statusBarClickReveals_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("reveals");
    QTest::newRow("first panel") << u"panel"_s << 1;
    QTest::newRow("bar right of the panels") << u"bar end"_s << 1;
    QTest::newRow("product line") << u"product"_s << 0;
}

void TestAbout::statusBarClickReveals()
{
    QFETCH(QString, where);
    QFETCH(int, reveals);
    int revealed = 0;
    AboutDialog form(u"Quorvel软件工作室"_s, u"V3.0"_s, [&revealed] { ++revealed; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* bar = form.statusBar();
    if (where == u"panel"_s) {
        QTest::mouseClick(bar->findChildren<QLabel*>().constFirst(), Qt::LeftButton);
    } else if (where == u"bar end"_s) {
        // Three pixels in from the right edge and halfway down lies past the panels, on the bar
        // itself.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    } else {
        QTest::mouseClick(form.productLabel(), Qt::LeftButton);
    }
    QCOMPARE(revealed, reveals);
    QVERIFY(form.isVisible()); // the window itself stays as it is
}

void TestAbout::returnCloses()
{
    AboutDialog form(u"Quorvel软件工作室"_s, u"V3.0"_s, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.returnButton()->text(), u"返回(&R)"_s);
    QTest::mouseClick(form.returnButton(), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

void TestAbout::windowsCarryTheProgramIcon()
{
    // The dialog is given no icon here; its windowIcon() falls back to the application icon that
    // install() sets.
    ProgramIcon::install();
    AboutDialog form(u"Quorvel软件工作室"_s, u"V3.0"_s, {});
    const QImage picture = form.windowIcon().pixmap(128, 128).toImage();
    // The application-wide icon is cleared right after sampling, so later tests do not inherit it.
    QGuiApplication::setWindowIcon(QIcon());
    QCOMPARE(picture.size(), QSize(128, 128));
    // The waybill's red header, its paper and the parcel's top, where the package's icon has them.
    QCOMPARE(picture.pixelColor(50, 24), QColor(0xd7, 0x26, 0x1e));
    QCOMPARE(picture.pixelColor(40, 78), QColor(0xfd, 0xfd, 0xf8));
    QCOMPARE(picture.pixelColor(90, 88), QColor(0xe8, 0xb8, 0x6a));
    QCOMPARE(picture.pixelColor(4, 4).alpha(), 0);
}

ZT_TEST(TestAbout)
#include "tst_about.moc"
