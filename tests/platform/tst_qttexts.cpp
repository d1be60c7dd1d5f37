#include "ChineseQtTexts.h"

#include "TestSupport.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt's own windows speak Chinese: the standard buttons from Qt's translation, and the file
// dialog's type column, which that translation lacks.
class TestQtTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ChineseQtTexts::install(*QCoreApplication::instance()); }
    void fileDialogTypeColumn();
    void standardButtons();
};

void TestQtTexts::fileDialogTypeColumn()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(u"备份"_s));
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(folder.path());
    QTRY_COMPARE(model.rowCount(root), 1);
    const QModelIndex type = model.index(0, 2, root);
    QCOMPARE(model.index(0, 0, root).data().toString(), u"备份"_s);
    QCOMPARE(type.data().toString(), u"文件夹"_s);
}

void TestQtTexts::standardButtons()
{
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
}

ZT_TEST(TestQtTexts)
#include "tst_qttexts.moc"
