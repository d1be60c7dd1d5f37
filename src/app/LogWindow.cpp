// The operation log window (系统管理 → 日志查询).
#include "LogWindow.h"

#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

LogWindow::LogWindow(QWidget* parent) : ModalWindow(parent)
{
    setClosesOnEscape(true);
    setObjectName(u"LogWindow"_s);
    setWindowTitle(u"日志查询"_s);

    auto* control = new QGroupBox(u"控制部分"_s, this);
    control->setFixedHeight(75);
    m_query = new QPushButton(u"查询(&Q)"_s, control);
    m_exit = new QPushButton(u"退出(&R)"_s, control);
    auto* buttons = new QHBoxLayout(control);
    buttons->addStretch();
    buttons->addWidget(m_query);
    buttons->addSpacing(40);
    buttons->addWidget(m_exit);
    buttons->addStretch();

    auto* details = new QGroupBox(u"日志明细"_s, this);
    m_grid = new DataGrid(details);
    m_grid->setAccessibleName(u"日志明细"_s);
    m_grid->setColumns({
        {u"A01"_s, u"日期"_s, 156, Qt::AlignCenter},
        // The time of day of the row (A06; rows written before it was kept show none).
        {u"A06"_s, u"时间"_s, 80, Qt::AlignCenter},
        // The desk that wrote the row, by its name (A05; A02 stays empty as it always was
        // written).
        {u"A05"_s, u"计算机名"_s, 98, Qt::AlignCenter},
        {u"A03"_s, u"操作员"_s, 141, Qt::AlignCenter},
        {u"A04"_s, u"操作内容"_s, 178, Qt::AlignLeft | Qt::AlignVCenter},
    });
    auto* menu = new QMenu(m_grid);
    m_clear = menu->addAction(u"清空日志"_s);
    m_grid->setContextMenu(menu);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(m_grid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(control);
    layout->addWidget(details, 1);
    placeCentred(694, 447);

    connect(m_query, &QPushButton::clicked, this, &LogWindow::onQueryClicked);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_clear, &QAction::triggered, this, &LogWindow::onSenderUnits);
}

void LogWindow::onQueryClicked()
{
    guarded(this, [this] { m_grid->open(OperationLog::listStatement()); });
}

void LogWindow::onSenderUnits()
{
    // On the server the log is every desk's: with others connected now, they are named first.
    QStringList others;
    if (!guarded(this, [&] { others = Db::otherDesks(); }))
        return;
    if (!others.isEmpty() &&
        !dialogs().question(
            this, u"提示"_s,
            u"以下电脑现在也连接着数据库，清空日志会删除所有电脑的日志：\n%1\n\n确实清空日志吗？"_s.arg(
                others.join(u'\n'))))
        return;
    m_grid->close();
    guarded(this, [] { OperationLog::clear(); });
}
