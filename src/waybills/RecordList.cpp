#include "RecordList.h"

#include "RecordPrinting.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace RecordList {

QList<GridColumn> columns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    return {
        {u"A00"_s, u"序号"_s, 33, centred},
        {u"A19"_s, u"条型码"_s, 140},
        {u"A12"_s, u"日期"_s, 68},
        {u"A16"_s, u"收货方名称"_s, 160},
        {u"A01"_s, u"收货方地址"_s, 169},
        {u"A03"_s, u"收货方电话"_s, 85},
        {u"A04"_s, u"收货方手机"_s, 80},
        {u"A02"_s, u"联系人"_s, 46},
        {u"A17"_s, u"邮编"_s, 49},
        {u"B1"_s, u"国家"_s},
        {u"B2"_s, u"省份"_s},
        {u"B3"_s, u"倒付帐号"_s},
    };
}

void popUpAtMenuPoint(QMenu* menu)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    menu->exec(area.topLeft() + RecordPrinting::menuPoint(area.size()));
}

} // namespace RecordList
