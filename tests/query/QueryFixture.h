#pragma once

#include "Clock.h"
#include "Db.h"
#include "PrintRequest.h"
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

// What the tests of the query window share: a program folder, recorded dialogs and log, the
// print request, and the window itself, shown and active. Unless a test says otherwise the
// designer is not opened: the requests it would have been given are kept instead.
struct QueryFixture {
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    PrintRequest request;
    QList<PrintRequest> designed;
    std::unique_ptr<WaybillQueryWindow> form;

    QueryFixture() { setToday(kToday); }
    ~QueryFixture() { Clock::setSource({}); }

    // The window, shown and active; realDesigner keeps the template designer as the one that
    // prints.
    bool open(bool realDesigner = false)
    {
        form = std::make_unique<WaybillQueryWindow>(log, request);
        if (!realDesigner)
            form->setDesignerOpener([this] { designed << request; });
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
    Db::exec(QStringLiteral("delete from kdd"));
    for (const QString& name : namesOldestFirst)
        Db::exec(QStringLiteral("insert into kdd(A01, A02) values(?, '')"), {name});
}

// The stored marks by serial, newest first.
inline QStringList storedMarks()
{
    QStringList marks;
    for (const QStringList& row : rows(QStringLiteral("select A20 from kddinfo order by A00 desc")))
        marks << row.value(0);
    return marks;
}
