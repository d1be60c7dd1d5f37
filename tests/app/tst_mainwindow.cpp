/*
 * Checks that MainWindow::placement centres an 800×572 window on screens of several sizes, going
 * negative on smaller screens and truncating odd halves toward zero.
 */
#include "MainWindow.h"

#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
};

void TestMainWindow::placement_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("800x600 top left") << QSize(800, 600) << QPoint(0, 0);
    QTest::newRow("1280x1024 centred") << QSize(1280, 1024) << QPoint(240, 226);
    QTest::newRow("640x480 negative") << QSize(640, 480) << QPoint(-80, -46);
    QTest::newRow("799x600 odd, truncated toward zero") << QSize(799, 600) << QPoint(0, 14);
    QTest::newRow("801x571 negative half truncated toward zero") << QSize(801, 571) << QPoint(0, 0);
    QTest::newRow("600x800 not the same as 800x600") << QSize(600, 800) << QPoint(-100, 114);
}

void TestMainWindow::placement()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, expected);
    // Each axis is half the size difference: for 1280x1024, (1280−800)/2 = 240 and (1024−572)/2 =
    // 226; for 801x571 the halves 1/2 and −1/2 both truncate to 0.
    QCOMPARE(MainWindow::placement(screen, QSize(800, 572)), expected);
}

ZT_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
