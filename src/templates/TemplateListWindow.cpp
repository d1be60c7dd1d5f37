// The template list window (日常操作 → 快递单设计): create, delete and open templates.
#include "TemplateListWindow.h"

#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "TemplateDesigner.h"
#include "TemplateStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TemplateListWindow::TemplateListWindow(LogWriter& log, PrintRequest& request, QWidget* parent)
    : ModalWindow(parent), m_log(log), m_request(request)
{
    setClosesOnEscape(true);
    setObjectName(u"TemplateListWindow"_s);
    setWindowTitle(u"快递单名称"_s);
    setFont(QFont(u"宋体"_s, 9));

    auto* inputs = new QWidget(this);
    auto* nameLabel = new QLabel(u"名称"_s, inputs);
    nameLabel->move(8, 46);
    m_name = new QLineEdit(inputs);
    m_name->setObjectName(u"templateNameEdit"_s);
    m_name->setGeometry(39, 43, 114, 19);
    nameLabel->setBuddy(m_name);
    auto* remarkLabel = new QLabel(u"备注"_s, inputs);
    remarkLabel->move(160, 46);
    m_remark = new QLineEdit(inputs);
    m_remark->setObjectName(u"templateRemarkEdit"_s);
    m_remark->setGeometry(191, 43, 114, 19);
    remarkLabel->setBuddy(m_remark);
    m_save = new QPushButton(u"保存"_s, inputs);
    m_save->setObjectName(u"createButton"_s);
    m_save->setGeometry(320, 40, 57, 27);
    m_save->setAutoDefault(false);
    auto* note = new QLabel(u"注意:双击或右击鼠标下面的快递单名称可以设计此快递单!!"_s, inputs);
    note->move(7, 69);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"templateGrid"_s);
    m_grid->setAccessibleName(u"快递单名称"_s);
    m_grid->setFixedHeight(146);
    m_grid->setColumns({
        {u"A01"_s, u"快递单名称"_s, 189},
        {u"A02"_s, u"备注"_s, 142},
    });
    auto* menu = new QMenu(m_grid);
    m_design = menu->addAction(u"设计当前快递单"_s);
    menu->addSeparator();
    m_delete = menu->addAction(u"删除当前快递单"_s);
    m_grid->setContextMenu(menu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(inputs, 1);
    layout->addWidget(m_grid);
    placeCentred(402, 272);

    connect(m_save, &QPushButton::clicked, this, &TemplateListWindow::onCreateClicked);
    connect(m_grid, &DataGrid::doubleClickedAnywhere, this, &TemplateListWindow::designCurrent);
    connect(m_design, &QAction::triggered, this, &TemplateListWindow::designCurrent);
    connect(m_delete, &QAction::triggered, this, &TemplateListWindow::deleteCurrent);
}

void TemplateListWindow::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    reloadList();
}

void TemplateListWindow::reloadList()
{
    guarded(this, [this] { m_grid->open(TemplateStore::listStatement()); });
}

void TemplateListWindow::clearInputs()
{
    m_name->clear();
    m_remark->clear();
}

void TemplateListWindow::onCreateClicked()
{
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        tip(this, u"请完整输入数据!!"_s);
        m_name->setFocus();
        return;
    }
    bool inUse = false;
    if (!guarded(this, [&] { inUse = TemplateStore::nameInUse(name); }))
        return;
    if (inUse) {
        tip(this, u"已经有相同的名称,请重新输入!!"_s);
        m_name->selectAll();
        m_name->setFocus();
        return;
    }
    if (!guarded(this, [&] { TemplateStore::create(name, m_remark->text().trimmed()); }))
        return;
    reloadList();
    clearInputs();
}

void TemplateListWindow::designCurrent()
{
    if (m_grid->isEmpty())
        return;
    m_request.PrintMode = false;
    m_request.Texts[0] = m_grid->currentText(u"A01"_s).trimmed();
    showModal<TemplateDesigner>(m_log, m_request, this);
    m_log.writeLog(u"快递单设计"_s);
}

void TemplateListWindow::deleteCurrent()
{
    if (m_grid->isEmpty())
        return;
    const qint64 serial = m_grid->currentText(u"A00"_s).toLongLong();
    const QString name = m_grid->currentText(u"A01"_s).trimmed();
    if (!dialogs().question(this, u"提示"_s, u"确定删除模板 %1 吗？"_s.arg(name)))
        return;
    guarded(this, [&] {
        TemplateStore::remove(serial, name);
        reloadList();
    });
}
