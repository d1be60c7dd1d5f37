#pragma once

#include "Clock.h"
#include "Db.h"
#include "TemplateStore.h"
#include "TestSupport.h"
#include "WaybillQueryWindow.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// The day the query tests run on: the defaults then search 2026-12-01 to 2026-12-11.
inline const QDate kToday(2026, 12, 11);

inline void setToday(const QDate& day)
{
    Clock::setSource([day] { return QDateTime(day, QTime(10, 30)); });
}

// What the tests of the query window share: a program folder, recorded dialogs and log, and
// the window itself, shown and active.
struct QueryFixture {
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    std::unique_ptr<WaybillQueryWindow> form;

    QueryFixture() { setToday(kToday); }
    ~QueryFixture() { Clock::setSource({}); }

    // The window, shown and active.
    bool open()
    {
        form = std::make_unique<WaybillQueryWindow>(log);
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }
};

// A stored record with the given columns; the others stay absent. "A00" sets the serial.
inline void seedRecord(const QMap<QString, QVariant>& columns)
{
    insertRow(QStringLiteral("kddinfo"), columns);
}

// A record entered on a day, with its receiver's name; the rest empty text.
inline void seedDated(qint64 serial, const QString& receiver, const QDate& day)
{
    seedRecord({{QStringLiteral("A00"), serial},
                {QStringLiteral("A16"), receiver},
                {QStringLiteral("A09"), QStringLiteral("发货单位")},
                {QStringLiteral("A19"), QString::number(serial)},
                {QStringLiteral("A12"), day.toString(QStringLiteral("yyyy-MM-dd"))}});
}

inline void replaceTemplates(const QStringList& namesOldestFirst)
{
    // The rows of "ZT" stay: each other template is made as a copy of them, as a new template
    // is (a template without rows is one another desk emptied, and is not printed).
    Db::exec(QStringLiteral("delete from kdd"));
    for (const QString& name : namesOldestFirst) {
        if (name == QStringLiteral("ZT"))
            Db::exec(QStringLiteral("insert into kdd(A01, A02) values(?, '')"), {name});
        else
            TemplateStore::create(name, QString());
    }
}

// The stored marks by serial, newest first.
inline QStringList storedMarks()
{
    return marksNewestFirst();
}
