#pragma once

#include "Clock.h"
#include "Db.h"
#include "PrintRequest.h"
#include "TestSupport.h"
#include "TkddinfoForm.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// What the tests of the entry window share: a program folder, recorded dialogs and log, the
// print request, and the window itself, shown and active. The designer is never opened: the
// requests it would have been given are kept instead.
struct EntryFixture {
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    PrintRequest request;
    QList<PrintRequest> designed;
    std::unique_ptr<TkddinfoForm> form;

    ~EntryFixture() { Clock::setSource({}); }

    bool open()
    {
        form = std::make_unique<TkddinfoForm>(log, request);
        form->setDesignerOpener([this] { designed << request; });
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

// A stored record with the given columns; the others are empty text.
inline void seedRecord(const QMap<QString, QString>& columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    Db::exec(QStringLiteral("insert into kddinfo(%1) values(%2)").arg(names.join(u','), marks.join(u',')),
             values);
}

// Runs action on the next pop-up menu once it is up (for menus opened with exec() inside the
// code under test), then closes the menu if the action left it open.
inline void whenPopup(std::function<void(QMenu*)> action)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(menu);
        if (menu->isVisible())
            menu->close();
    });
    poll->start();
}

// Chooses an item of an open menu the way a user does with the keyboard.
inline void choose(QMenu* menu, QAction* item)
{
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

// Types text into a widget: ASCII key by key, other text the way an input method commits it.
inline void typeText(QWidget* widget, const QString& text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(widget, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(widget, &commit);
}
