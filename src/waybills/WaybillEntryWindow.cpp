// The waybill entry window (日常操作 → 录入快递单信息): type, save and print records.
#include "WaybillEntryWindow.h"

#include "AddressBookWindows.h"
#include "AddressLookup.h"
#include "BarcodeLocate.h"
#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "GoodsMemory.h"
#include "PasteRecognition.h"
#include "RecordList.h"
#include "RecordPrinting.h"
#include "WaybillStore.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Rows of the two input panels, top of each edit within its panel. The panels sit so that the
// name edits end just above the lookups' fixed place (top 107 of the window): a lookup shown
// covers the inputs below its name edit.
constexpr int kPanelTop = 38;
constexpr int kRowTops[] = {46, 70, 94, 118};
constexpr int kRowHeight = 20;

// One input: its record column, its label, what a person calls it, its row (1 to 4), and where
// its label and edit stand in the panel. Listed in tab order.
struct Field {
    QString column;
    QString label;
    QString spoken;
    int row;
    int labelLeft;
    int labelWidth;
    int editLeft;
    int width = 121;
};

const QList<Field>& receiverFields()
{
    static const QList<Field> fields{
        {u"A16"_s, u"名  称"_s, u"收货方名称"_s, 1, 6, 42, 50},
        {u"A01"_s, u"地  址"_s, u"收货方地址"_s, 2, 6, 42, 50},
        {u"A03"_s, u"电  话"_s, u"收货方电话"_s, 3, 6, 42, 50},
        {u"A04"_s, u"手  机"_s, u"收货方手机"_s, 1, 180, 42, 226},
        {u"A02"_s, u"联系人"_s, u"收货方联系人"_s, 2, 180, 42, 226},
        {u"A17"_s, u"邮  编"_s, u"收货方邮编"_s, 3, 180, 42, 226, 41},
        {u"A11"_s, u"物品"_s, u"物品"_s, 3, 271, 26, 299, 49},
        {u"B1"_s, u"国  家"_s, u"国家"_s, 4, 6, 42, 50, 45},
        {u"B2"_s, u"省份"_s, u"省份"_s, 4, 100, 26, 128, 46},
        {u"B3"_s, u"倒付帐号"_s, u"倒付帐号"_s, 4, 180, 50, 232, 112},
    };
    return fields;
}

const QList<Field>& senderFields()
{
    static const QList<Field> fields{
        {u"A09"_s, u"名  称"_s, u"发货方名称"_s, 1, 6, 42, 50},
        {u"A05"_s, u"地  址"_s, u"发货方地址"_s, 2, 6, 42, 50},
        {u"A07"_s, u"电  话"_s, u"发货方电话"_s, 3, 6, 42, 50},
        {u"A08"_s, u"手  机"_s, u"发货方手机"_s, 1, 180, 42, 226},
        {u"A06"_s, u"联系人"_s, u"发货方联系人"_s, 2, 180, 42, 226},
        {u"A18"_s, u"邮  编"_s, u"发货方邮编"_s, 3, 180, 42, 226, 41},
        {u"A10"_s, u"签名"_s, u"签名"_s, 3, 271, 26, 299, 49},
        {u"A19"_s, u"条型码"_s, u"条型码"_s, 4, 6, 42, 50, 291},
    };
    return fields;
}

// The receiver's inputs that clearing empties (the goods are restored instead).
const QStringList& receiverColumnsCleared()
{
    static const QStringList columns{u"A16"_s, u"A01"_s, u"A03"_s, u"A04"_s, u"A02"_s,
                                     u"A17"_s, u"B1"_s,  u"B2"_s,  u"B3"_s};
    return columns;
}

// What Fetch copies: input column and the record column it takes, which are the same here.
const QStringList& fetchedColumns()
{
    static const QStringList columns{u"A16"_s, u"A01"_s, u"A03"_s, u"A04"_s, u"A02"_s, u"A17"_s,
                                     u"A09"_s, u"A05"_s, u"A07"_s, u"A08"_s, u"A06"_s, u"A18"_s,
                                     u"A10"_s, u"A11"_s, u"B1"_s,  u"B2"_s,  u"B3"_s};
    return columns;
}

} // namespace

WaybillEntryWindow::WaybillEntryWindow(LogWriter& log, QWidget* parent) : ModalWindow(parent), m_log(log)
{
    setObjectName(u"WaybillEntryWindow"_s);
    setWindowTitle(u"快递单信息"_s);
    setFont(QFont(u"宋体"_s, 9));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildInputs();
    buildList();
    buildLookups();

    QWidget* previous = nullptr;
    for (const QList<Field>* fields : {&receiverFields(), &senderFields()}) {
        for (const Field& field : *fields) {
            if (previous)
                setTabOrder(previous, edit(field.column));
            previous = edit(field.column);
        }
    }
    for (QWidget* next : std::initializer_list<QWidget*>{m_save, m_exit, m_grid, m_preview, m_print}) {
        setTabOrder(previous, next);
        previous = next;
    }
    placeCentred(766, 504);
    edit(u"A16"_s)->setFocus();

    guarded(this, [this] { fillDefaultSender(); });
    m_templateItems = RecordPrinting::addStoredTemplateItems(
        m_menu, this, [this](QAction* item) { printWithTemplate(item); });
    m_pdfItem = RecordPrinting::addPdfItem(m_menu, this, m_templateItems);
}

void WaybillEntryWindow::buildInputs()
{
    auto* upper = new QFrame(this);
    upper->setFrameShape(QFrame::StyledPanel);
    upper->setFixedHeight(kPanelTop + 152);
    auto* caption =
        new QLabel(u"增加信息       注意:信息输入完毕后,点击确定按钮保存后,可以预览或打印!!"_s, upper);
    caption->setGeometry(8, 6, 500, 25);
    m_save = focusButton(u"保存(&O)"_s, upper);
    m_save->setGeometry(600, 6, 75, 25);
    m_exit = focusButton(u"退出"_s, upper);
    m_exit->setGeometry(682, 6, 75, 25);

    const QString captions[] = {u"增加收货方信息      注意:在名称中按空格可以选择收货方信息"_s,
                                u"增加发货方信息      注意:在名称中按空格可以选择发货方信息"_s};
    const QString spokenCaptions[] = {u"收货方信息"_s, u"发货方信息"_s};
    for (int side = 0; side < 2; ++side) {
        auto* panel = new QFrame(upper);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setAccessibleName(spokenCaptions[side]);
        panel->setGeometry(side == 0 ? 4 : 386, kPanelTop, 376, 148);
        auto* title = new QLabel(captions[side], panel);
        title->setGeometry(6, 12, 364, 20);
        for (const Field& field : side == 0 ? receiverFields() : senderFields()) {
            const int top = kRowTops[field.row - 1];
            auto* label = new QLabel(field.label, panel);
            setTextColour(label, Qt::darkGreen);
            label->setGeometry(field.labelLeft, top, field.labelWidth, kRowHeight);
            auto* input = new QLineEdit(panel);
            input->setGeometry(field.editLeft, top, field.width, kRowHeight);
            input->setAccessibleName(field.spoken);
            label->setBuddy(input);
            m_edits.insert(field.column, input);
            if (field.row == 1 && field.labelLeft == 6) {
                // A double click on the name's label opens the address book of that side.
                label->installEventFilter(this);
                (side == 0 ? m_receiverNameLabel : m_senderNameLabel) = label;
            }
        }
    }
    // A line copied out of a chat fills the receiver's inputs once the user has seen it.
    m_paste = PasteRecognition::button(
        this, {edit(u"A16"_s), edit(u"A04"_s), edit(u"A03"_s), edit(u"A01"_s), edit(u"A17"_s), edit(u"B2"_s)},
        {}, upper);
    m_paste->setGeometry(518, 6, 75, 25);
    layout()->addWidget(upper);

    // Enter moves on in every input but the two names (the lookups take it) and the goods.
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        if (it.key() != u"A16"_s && it.key() != u"A09"_s && it.key() != u"A11"_s)
            enterMovesOn(it.value());
    }
    onEnter(edit(u"A11"_s), [this] { goodsEnter(); });
    edit(u"A11"_s)->installEventFilter(this);

    connect(m_save, &QPushButton::clicked, this, &WaybillEntryWindow::onSaveClicked);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
}

void WaybillEntryWindow::buildList()
{
    auto* lower = new QFrame(this);
    lower->setFrameShape(QFrame::StyledPanel);
    auto* body = new QVBoxLayout(lower);
    body->setContentsMargins(4, 2, 4, 4);
    body->setSpacing(2);
    auto* captionRow = new QHBoxLayout;
    auto* caption = new QLabel(
        u"快递单信息明细                注意:右击下面的某一记录,选择打印单类型点击后即可打印!!"_s, lower);
    setTextColour(caption, Qt::red);
    captionRow->addWidget(caption);
    captionRow->addStretch();
    m_preview = new QCheckBox(u"打印时是否预览"_s, lower);
    m_preview->setAccessibleName(m_preview->text());
    captionRow->addWidget(m_preview);
    m_print = focusButton(u"打印"_s, lower);
    m_print->setFixedSize(75, 25);
    // Any mouse button opens the record menu; the press never reaches the button itself.
    m_print->installEventFilter(this);
    captionRow->addWidget(m_print);
    body->addLayout(captionRow);

    m_grid = new DataGrid(lower);
    m_grid->setAccessibleName(u"快递单信息明细"_s);
    // Tab leaves the list for the next control instead of walking its cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->setColumns(RecordList::columns());
    body->addWidget(m_grid, 1);
    layout()->addWidget(lower);

    // Template items go above the first separator when the window is built.
    m_menu = new QMenu(m_grid);
    m_menu->addSeparator();
    m_fetch = m_menu->addAction(u"获取当前记录"_s);
    m_fetchAndDelete = m_menu->addAction(u"获取记录并删除"_s);
    m_menu->addSeparator();
    m_delete = m_menu->addAction(u"删除当前记录"_s);
    m_menu->addSeparator();
    m_clear = m_menu->addAction(u"清空输入记录"_s);
    m_menu->addSeparator();
    m_locate = m_menu->addAction(u"条型码定位查询"_s);
    m_grid->setContextMenu(m_menu);

    connect(m_fetch, &QAction::triggered, this, &WaybillEntryWindow::fetchCurrent);
    connect(m_fetchAndDelete, &QAction::triggered, this, &WaybillEntryWindow::fetchAndDelete);
    connect(m_delete, &QAction::triggered, this, &WaybillEntryWindow::deleteCurrent);
    connect(m_clear, &QAction::triggered, this, &WaybillEntryWindow::clearInputs);
    connect(m_locate, &QAction::triggered, this, [this] { BarcodeLocate::locate(this, *m_grid); });
}

void WaybillEntryWindow::buildLookups()
{
    m_customerLookup =
        new AddressLookup(AddressBookKind::Customers, edit(u"A16"_s), this, AddressLookup::kCustomerPlace);
    m_customerLookup->setFills({
        {u"A02"_s, edit(u"A16"_s)},
        {u"A05"_s, edit(u"A01"_s)},
        {u"A06"_s, edit(u"A03"_s)},
        {u"A07"_s, edit(u"A04"_s)},
        {u"A08"_s, edit(u"A02"_s)},
        {u"A09"_s, edit(u"A17"_s)},
        {u"B1"_s, edit(u"B1"_s)},
        {u"B2"_s, edit(u"B2"_s)},
        {u"B3"_s, edit(u"B3"_s)},
    });
    m_customerLookup->setPickFocus(edit(u"A11"_s), edit(u"A01"_s));
    m_customerLookup->hideWhenFocused(edit(u"A01"_s));
    m_customerLookup->hideWhenFocused(edit(u"A04"_s));

    m_senderUnitLookup = new AddressLookup(AddressBookKind::SenderUnits, edit(u"A09"_s), this,
                                           AddressLookup::kSenderUnitPlace);
    m_senderUnitLookup->setFills({
        {u"A02"_s, edit(u"A09"_s)},
        {u"A05"_s, edit(u"A05"_s)},
        {u"A06"_s, edit(u"A07"_s)},
        {u"A07"_s, edit(u"A08"_s)},
        {u"A08"_s, edit(u"A06"_s)},
        {u"A09"_s, edit(u"A18"_s)},
        {u"A10"_s, edit(u"A10"_s)},
    });
    m_senderUnitLookup->setPickFocus(m_save, edit(u"A05"_s));
    m_senderUnitLookup->hideWhenFocused(edit(u"A05"_s));
    m_senderUnitLookup->hideWhenFocused(edit(u"A08"_s));
}

void WaybillEntryWindow::fillDefaultSender()
{
    const std::optional<AddressBookEntry> sender = WaybillStore::defaultSender();
    if (!sender)
        return;
    const QList<std::pair<QString, QString>> fills{
        {u"A02"_s, u"A09"_s}, {u"A05"_s, u"A05"_s}, {u"A06"_s, u"A07"_s}, {u"A07"_s, u"A08"_s},
        {u"A08"_s, u"A06"_s}, {u"A09"_s, u"A18"_s}, {u"A10"_s, u"A10"_s},
    };
    for (const auto& [unitColumn, input] : fills)
        edit(input)->setText(sender->value(unitColumn).trimmed());
}

void WaybillEntryWindow::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    if (event->spontaneous())
        return;
    clearInputs();
    reloadList();
}

bool WaybillEntryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_print && event->type() == QEvent::MouseButtonPress) {
        RecordList::popUpAtMenuPoint(m_menu);
        return true;
    }
    if (watched == m_print && event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_receiverNameLabel || watched == m_senderNameLabel)) {
        showAddressBook(watched == m_receiverNameLabel ? AddressBookKind::Customers
                                                       : AddressBookKind::SenderUnits,
                        this, m_log);
        return true;
    }
    if (watched == edit(u"A11"_s) && event->type() == QEvent::FocusOut) {
        // Leaving the edit remembers the goods; a menu or another window coming up in front
        // is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            rememberGoods();
    }
    return ModalWindow::eventFilter(watched, event);
}

void WaybillEntryWindow::reloadList()
{
    guarded(this, [this] { m_grid->open(WaybillStore::listStatement()); });
}

void WaybillEntryWindow::clearInputs()
{
    for (const QString& column : receiverColumnsCleared())
        edit(column)->clear();
    bool tooLarge = false;
    edit(u"A11"_s)->setText(GoodsMemory::restore(&tooLarge));
    if (tooLarge)
        dialogs().message(this, u"提示"_s, GoodsMemory::tooLargeText(), Dialogs::Icon::Warning);
}

void WaybillEntryWindow::onSaveClicked()
{
    WaybillRecord inputs;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        inputs.insert(it.key(), it.value()->text());
    if (!guarded(this, [&] { WaybillStore::insert(inputs); }))
        return;
    reloadList();
    clearInputs();
}

void WaybillEntryWindow::printWithTemplate(QAction* item)
{
    if (m_grid->isEmpty())
        return;
    const QString templateName = RecordPrinting::templateName(item);
    const bool preview = m_preview->isChecked();
    guarded(this, [&] {
        RecordPrinting::printRows(this, *m_grid, {m_grid->currentRow()}, templateName, preview, m_log,
                                  u"快递单打印"_s);
    });
}

void WaybillEntryWindow::fetchCurrent()
{
    const int row = m_grid->currentRow();
    for (const QString& column : fetchedColumns())
        edit(column)->setText(m_grid->text(row, column).trimmed());
}

void WaybillEntryWindow::deleteCurrent()
{
    // An empty list has nothing to delete: the command does nothing rather than report an
    // error about a record that is not there.
    if (m_grid->isEmpty())
        return;
    const qint64 serial = m_grid->currentText(u"A00"_s).toLongLong();
    if (guarded(this, [serial] { WaybillStore::remove(serial); }))
        reloadList();
}

void WaybillEntryWindow::fetchAndDelete()
{
    fetchCurrent();
    deleteCurrent();
}

void WaybillEntryWindow::goodsEnter()
{
    if (edit(u"A09"_s)->text().trimmed().isEmpty())
        edit(u"A09"_s)->setFocus(Qt::TabFocusReason);
    else
        m_save->setFocus(Qt::TabFocusReason);
}

void WaybillEntryWindow::rememberGoods()
{
    const QString goods = edit(u"A11"_s)->text();
    guarded(this, [&goods] { GoodsMemory::remember(goods); });
}
