// The address book window that the customer and sender-unit books share.
#include "AddressBookWindow.h"

#include "AddressBookStore.h"
#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "ExchangeCommands.h"
#include "OperationLog.h"
#include "PasteRecognition.h"
#include "PinyinWubi.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One input of the window: its column, the text of its label, its cell in the three-column
// grid of the upper panel (an input that names the cell of the one before shares that cell,
// after it) and its width where it differs from the usual one. Listed in tab order.
struct Field {
    QString column;
    QString label;
    int column1; // 1 to 3, left to right
    int row1;    // 1 to 4, top to bottom
    int width = 121;
};

struct Texts {
    QString caption;
    QString inputCaption;
    QString listCaption;
    QList<Field> fields;
    QList<GridColumn> list;
};

const Texts& textsOf(AddressBookKind kind)
{
    static const Texts customers{
        u"客户档案"_s,
        u"增加客户信息     注意:可增加多条单位记录在打印时选择"_s,
        u"客户明细     注意:右击下面的记录可以删除或修改记录"_s,
        {
            {u"A01"_s, u"编  码："_s, 1, 1},
            {u"A02"_s, u"名  称："_s, 2, 1},
            {u"A03"_s, u"拼音码："_s, 1, 2},
            {u"A04"_s, u"五笔码："_s, 1, 3},
            {u"A05"_s, u"地  址："_s, 2, 2},
            {u"A06"_s, u"电  话："_s, 2, 3},
            {u"A07"_s, u"手  机："_s, 3, 1},
            {u"A08"_s, u"联系人："_s, 3, 2},
            {u"A09"_s, u"邮  编："_s, 3, 3},
            {u"B1"_s, u"国  家："_s, 1, 4},
            {u"B2"_s, u"省  份："_s, 2, 4},
            {u"B3"_s, u"倒付帐号"_s, 3, 4},
        },
        {
            {u"A01"_s, u"编号"_s, 54},
            {u"A02"_s, u"名称"_s, 160},
            {u"A05"_s, u"地址"_s, 164},
            {u"A06"_s, u"电话"_s, 100},
            {u"A07"_s, u"手机"_s, 95},
            {u"A08"_s, u"联系人"_s, 48},
            {u"A09"_s, u"邮编"_s, 65},
            {u"B1"_s, u"国家"_s, 55},
            {u"B2"_s, u"省份"_s, 54},
            {u"B3"_s, u"倒付帐号"_s, 126},
        },
    };
    static const Texts senderUnits{
        u"单位档案"_s,
        u"增加单位信息     注意:可增加多条单位记录在打印时选择"_s,
        u"单位明细     注意:右击下面的记录可以删除或修改记录"_s,
        {
            {u"A01"_s, u"编  码："_s, 1, 1},
            {u"A02"_s, u"名  称："_s, 2, 1},
            {u"A03"_s, u"拼音码："_s, 1, 2},
            {u"A04"_s, u"五笔码："_s, 1, 3},
            {u"A05"_s, u"地  址："_s, 2, 2},
            {u"A06"_s, u"电  话："_s, 2, 3},
            {u"A07"_s, u"手  机："_s, 3, 1},
            {u"A08"_s, u"联系人："_s, 3, 2},
            {u"A09"_s, u"邮  编："_s, 3, 3, 41},
            {u"A10"_s, u"签名"_s, 3, 3, 49},
        },
        {
            {u"A01"_s, u"编号"_s, 54},
            {u"A02"_s, u"名称"_s, 160},
            {u"A05"_s, u"地址"_s, 134},
            {u"A06"_s, u"电话"_s, 100},
            {u"A07"_s, u"手机"_s, 89},
            {u"A08"_s, u"联系人"_s, 44},
            {u"A09"_s, u"邮编"_s, 52},
            {u"A10"_s, u"签名"_s, 52},
        },
    };
    return kind == AddressBookKind::Customers ? customers : senderUnits;
}

// A panel with its caption line on top.
QFrame* captionedPanel(QWidget* parent, const QString& caption, const QColor& captionColour,
                       QVBoxLayout*& body)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAccessibleName(caption);
    body = new QVBoxLayout(panel);
    body->setContentsMargins(6, 4, 6, 6);
    auto* title = new QLabel(caption, panel);
    setTextColour(title, captionColour);
    body->addWidget(title);
    return panel;
}

// The name a person would say for a label: "编  码：" is "编码".
QString spokenName(QString label)
{
    return label.remove(u' ').remove(u'：');
}

} // namespace

AddressBookWindow::AddressBookWindow(AddressBookKind kind, QWidget* parent, LogWriter* log)
    : ModalWindow(parent), m_book(addressBook(kind)), m_log(log)
{
    const Texts& texts = textsOf(kind);
    setObjectName(kind == AddressBookKind::Customers ? u"CustomerBookWindow"_s : u"SenderBookWindow"_s);
    setWindowTitle(texts.caption);

    QVBoxLayout* inputBody = nullptr;
    QFrame* inputPanel = captionedPanel(this, texts.inputCaption, Qt::red, inputBody);
    auto* inputRow = new QHBoxLayout;
    auto* cells = new QGridLayout;
    cells->setHorizontalSpacing(6);
    inputRow->addLayout(cells);
    inputRow->addStretch();
    auto* buttons = new QVBoxLayout;
    m_save = focusButton(u"保存"_s, inputPanel);
    m_exit = focusButton(u"退出"_s, inputPanel);
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    buttons->addStretch();
    inputRow->addLayout(buttons);
    inputBody->addLayout(inputRow);

    // Each cell of the grid is a label column and an edit column; an input that shares the cell
    // of the one before goes after it, with its label, in the edit column.
    QWidget* previous = nullptr;
    QHBoxLayout* cell = nullptr;
    int cellColumn = 0;
    int cellRow = 0;
    for (const Field& field : texts.fields) {
        auto* label = new QLabel(field.label, inputPanel);
        setTextColour(label, Qt::darkGreen);
        auto* edit = new QLineEdit(inputPanel);
        edit->setFixedWidth(field.width);
        edit->setAccessibleName(spokenName(field.label));
        label->setBuddy(edit);
        enterMovesOn(edit);
        m_edits.insert(field.column, edit);
        m_labels.insert(field.column, label);
        if (cell && field.column1 == cellColumn && field.row1 == cellRow) {
            cell->insertWidget(cell->count() - 1, label);
        } else {
            cell = new QHBoxLayout;
            cell->addStretch();
            cells->addWidget(label, field.row1 - 1, 2 * (field.column1 - 1));
            cells->addLayout(cell, field.row1 - 1, 2 * (field.column1 - 1) + 1);
            cellColumn = field.column1;
            cellRow = field.row1;
        }
        cell->insertWidget(cell->count() - 1, edit);
        if (previous)
            setTabOrder(previous, edit);
        previous = edit;
    }
    setTabOrder(previous, m_save);
    setTabOrder(m_save, m_exit);
    // A line copied out of a chat fills the inputs once the user has seen what was understood.
    // The codes follow a pasted name as they follow a typed one.
    m_paste = PasteRecognition::button(
        this, {edit(u"A02"_s), edit(u"A07"_s), edit(u"A06"_s), edit(u"A05"_s), edit(u"A09"_s), edit(u"B2"_s)},
        [this] {
            edit(u"A03"_s)->setText(GetBM(edit(u"A02"_s)->text(), CodeMode::Pinyin));
            edit(u"A04"_s)->setText(GetBM(edit(u"A02"_s)->text(), CodeMode::Wubi));
        });
    buttons->insertWidget(2, m_paste);

    QVBoxLayout* listBody = nullptr;
    QFrame* listPanel = captionedPanel(this, texts.listCaption, QColor(0x80, 0, 0), listBody);
    m_grid = new DataGrid(listPanel);
    m_grid->setAccessibleName(spokenName(texts.listCaption.section(u' ', 0, 0)));
    m_grid->setColumns(texts.list);
    listBody->addWidget(m_grid, 1);
    setTabOrder(m_exit, m_grid);

    auto* menu = new QMenu(m_grid);
    m_fetch = menu->addAction(u"获取当前记录"_s);
    m_fetchAndDelete = menu->addAction(u"获取记录并删除"_s);
    menu->addSeparator();
    m_delete = menu->addAction(u"删除当前记录"_s);
    menu->addSeparator();
    m_clear = menu->addAction(u"清空输入记录"_s);
    menu->addSeparator();
    QMenu* regenerate = menu->addMenu(u"重新生成拼音码"_s);
    m_regenerateCurrent = regenerate->addAction(u"当前记录"_s);
    m_regenerateAll = regenerate->addAction(u"全部记录"_s);
    menu->addSeparator();
    m_import = menu->addAction(u"导入…"_s);
    m_export = menu->addAction(u"导出…"_s);
    m_grid->setContextMenu(menu);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputPanel);
    layout->addWidget(listPanel, 1);
    placeCentred(766, 474);
    edit(u"A01"_s)->setFocus();

    connect(m_save, &QPushButton::clicked, this, &AddressBookWindow::onSaveClicked);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(edit(u"A02"_s), &QLineEdit::textChanged, this, &AddressBookWindow::nameChanged);
    connect(m_fetch, &QAction::triggered, this, &AddressBookWindow::fetchCurrent);
    connect(m_fetchAndDelete, &QAction::triggered, this, &AddressBookWindow::fetchAndDelete);
    connect(m_delete, &QAction::triggered, this, &AddressBookWindow::deleteCurrent);
    connect(m_clear, &QAction::triggered, this, &AddressBookWindow::clearInputs);
    connect(m_regenerateCurrent, &QAction::triggered, this, [this] { regeneratePinyin(false); });
    connect(m_regenerateAll, &QAction::triggered, this, [this] { regeneratePinyin(true); });
    const ExchangeBook exchangeBook =
        kind == AddressBookKind::Customers ? ExchangeBook::Customers : ExchangeBook::SenderUnits;
    connect(m_import, &QAction::triggered, this, [this, exchangeBook] {
        // The list shows the book as it is after the import, or unchanged after a failed one.
        if (ExchangeCommands::importBook(this, exchangeBook, m_log))
            reloadList();
    });
    connect(m_export, &QAction::triggered, this,
            [this, exchangeBook] { ExchangeCommands::exportBook(this, exchangeBook, m_log); });
}

void AddressBookWindow::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    if (!event->spontaneous())
        reloadList();
}

void AddressBookWindow::reloadList()
{
    guarded(this, [this] { m_grid->open(AddressBookStore::listStatement(m_book)); });
}

void AddressBookWindow::clearInputs()
{
    for (QLineEdit* input : std::as_const(m_edits))
        input->clear();
}

void AddressBookWindow::onSaveClicked()
{
    AddressBookEntry entry;
    for (const QString& column : m_book.columns)
        entry.insert(column, edit(column)->text());
    AddressBookStore::SaveOutcome outcome{};
    if (!guarded(this, [&] { outcome = AddressBookStore::save(m_book, entry); }))
        return;
    // Where the user must correct the input after a refusal: a duplicate name sends the user to
    // the wubi code, as it always has.
    QLineEdit* correct = nullptr;
    switch (outcome) {
    case AddressBookStore::SaveOutcome::Saved:
        reloadList();
        clearInputs();
        return;
    case AddressBookStore::SaveOutcome::Incomplete:
        tip(this, u"请完整输入数据!!"_s);
        return;
    case AddressBookStore::SaveOutcome::DuplicateCode:
        correct = edit(u"A01"_s);
        break;
    case AddressBookStore::SaveOutcome::DuplicateName:
        correct = edit(u"A04"_s);
        break;
    }
    tip(this, u"已经有相同的编号,请重新输入!!"_s);
    correct->selectAll();
    correct->setFocus();
}

void AddressBookWindow::nameChanged()
{
    // Only what the user does to the name computes the codes: a fetched entry keeps the codes
    // it was stored with, and a code corrected by hand stays until the name is typed into.
    QLineEdit* name = edit(u"A02"_s);
    if (!name->hasFocus())
        return;
    edit(u"A03"_s)->setText(GetBM(name->text(), CodeMode::Pinyin));
    edit(u"A04"_s)->setText(GetBM(name->text(), CodeMode::Wubi));
}

void AddressBookWindow::fetchCurrent()
{
    const int row = m_grid->currentRow();
    for (const QString& column : m_book.columns)
        edit(column)->setText(m_grid->text(row, column).trimmed());
}

void AddressBookWindow::deleteCurrent()
{
    // An empty list has nothing to delete; the command does nothing rather than report an
    // error about a row that is not there.
    if (m_grid->isEmpty())
        return;
    const QString key = m_grid->currentText(u"A00"_s);
    if (guarded(this, [&] { AddressBookStore::remove(m_book, key); }))
        reloadList();
}

void AddressBookWindow::fetchAndDelete()
{
    fetchCurrent();
    deleteCurrent();
}

void AddressBookWindow::regeneratePinyin(bool everyEntry)
{
    if (!everyEntry && m_grid->isEmpty())
        return;
    const QString which = everyEntry ? u"全部记录"_s : u"当前记录"_s;
    if (!dialogs().question(this, u"重新生成拼音码"_s,
                            u"按名称重新生成%1的拼音码？\n手工修改过的拼音码将被替换。"_s.arg(which)))
        return;
    const QString key = everyEntry ? QString() : m_grid->currentText(u"A00"_s);
    int changed = 0;
    if (!guarded(this, [&] {
            changed = AddressBookStore::regeneratePinyin(m_book, key);
            if (m_log)
                m_log->writeLog(u"重新生成拼音码"_s);
        }))
        return;
    reloadList();
    tip(this, u"已重新生成拼音码，%1条记录有改动。"_s.arg(changed));
}
