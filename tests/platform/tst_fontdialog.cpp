#include "FontColourDialog.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFontDialog>
#include <QListView>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The font dialog with colour: Escape anywhere in it cancels the whole window.
class TestFontDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapeCancelsTheWholeWindow_data();
    void escapeCancelsTheWholeWindow();
};

void TestFontDialog::escapeCancelsTheWholeWindow_data()
{
    QTest::addColumn<bool>("inChooser"); // the focus in the font chooser, else on the colour button
    QTest::newRow("in the font list") << true;
    QTest::newRow("on the colour button") << false;
}

void TestFontDialog::escapeCancelsTheWholeWindow()
{
    QFETCH(bool, inChooser);
    FontColourDialog dialog(QFont(u"宋体"_s, 12), Qt::blue);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* chooser = dialog.findChild<QFontDialog*>();
    QVERIFY(chooser);
    QWidget* focus = nullptr;
    if (inChooser) {
        focus = chooser->findChild<QListView*>();
    } else {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->accessibleName() == u"颜色"_s)
                focus = button;
        }
    }
    QVERIFY(focus);
    focus->setFocus();

    QTest::keyClick(focus, Qt::Key_Escape);

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

ZT_TEST(TestFontDialog)
#include "tst_fontdialog.moc"
