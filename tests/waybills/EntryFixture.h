#pragma once

#include "Clock.h"
#include "Db.h"
#include "TestSupport.h"
#include "WaybillEntryWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// What the tests of the entry window share: a program folder, recorded dialogs and log, and
// the window itself, shown and active.
struct EntryFixture {
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    std::unique_ptr<WaybillEntryWindow> form;

    ~EntryFixture() { Clock::setSource({}); }

    bool open()
    {
        form = std::make_unique<WaybillEntryWindow>(log);
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
};

inline void setToday(const QDate& day)
{
    Clock::setSource([day] { return QDateTime(day, QTime(10, 30)); });
}

// A customer or a sender unit: code, name, pinyin, address, then A06 to A09 and the rest.
inline void seedCustomer(const QStringList& values)
{
    Db::exec(QStringLiteral("insert into khda(A01,A02,A03,A04,A05,A06,A07,A08,A09,B1,B2,B3) "
                            "values(?,?,?,?,?,?,?,?,?,?,?,?)"),
             QVariantList(values.cbegin(), values.cend()));
}

inline void seedSenderUnit(const QStringList& values)
{
    Db::exec(QStringLiteral("insert into dwda(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10) "
                            "values(?,?,?,?,?,?,?,?,?,?)"),
             QVariantList(values.cbegin(), values.cend()));
}

// A stored record with the given columns; the others stay absent.
inline void seedRecord(const QMap<QString, QString>& columns)
{
    QVariantMap values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        values.insert(it.key(), it.value());
    insertRow(QStringLiteral("kddinfo"), values);
}
