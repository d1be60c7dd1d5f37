// The waybill query window (日常操作 → 快递单信息查询打印): find, mark and batch-print.
#include "WaybillQueryWindow.h"

#include "AddressBookWindows.h"
#include "AddressLookup.h"
#include "BarcodeLocate.h"
#include "BatchPrinting.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Db.h"
#include "ExchangeCommands.h"
#include "QueryStore.h"
#include "RecordList.h"
#include "RecordPrinting.h"
#include "ResultMarks.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The criteria panel: two columns of inputs (near the places of the two lookups, which open
// just below the name edits on the third row) and the buttons at the right.
constexpr int kRowTops[] = {30, 56, 82};
constexpr int kRowHeight = 20;
constexpr int kLeftColumn = 70;
constexpr int kRightColumn = 402;
constexpr int kColumnWidth = 200;
constexpr int kCriteriaHeight = 110;

QPushButton* button(const QString& text, QWidget* parent, const QRect& place)
{
    QPushButton* button = focusButton(text, parent);
    button->setGeometry(place);
    return button;
}

// A label right-aligned before its input, which is its buddy.
QLabel* label(const QString& text, QWidget* input, int inputLeft, int top)
{
    auto* label = new QLabel(text, input->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(inputLeft - 66, top, 62, kRowHeight);
    setTextColour(label, Qt::darkGreen);
    label->setBuddy(input);
    return label;
}

QDateEdit* datePicker(QWidget* parent, const QString& spoken)
{
    auto* picker = new QDateEdit(parent);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    picker->setLocale(chinese);
    picker->setDisplayFormat(chinese.dateFormat(QLocale::LongFormat));
    picker->setCalendarPopup(true);
    picker->setAccessibleName(spoken);
    return picker;
}

// "序号到" at first: 10000, or above the highest serial when the records have gone past it, so
// that the first "查询" finds this month's records however many there are. A data file that
// cannot be read keeps 10000; the query itself then says why.
int defaultSerialTo()
{
    qint64 highest = 0;
    try {
        highest = QueryStore::highestSerial();
    } catch (const ZtError&) {
    }
    return int(std::clamp<qint64>(highest + 1, 10000, std::numeric_limits<int>::max()));
}

QSpinBox* serialBox(QWidget* parent, const QString& spoken, int value)
{
    auto* box = new QSpinBox(parent);
    box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    box->setSingleStep(1);
    box->setValue(value);
    box->setAccessibleName(spoken);
    return box;
}

} // namespace

WaybillQueryWindow::WaybillQueryWindow(LogWriter& log, QWidget* parent) : ModalWindow(parent), m_log(log)
{
    setObjectName(u"WaybillQueryWindow"_s);
    setWindowTitle(u"快递单信息查询"_s);
    setFont(QFont(u"宋体"_s, 9));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildCriteria();
    buildResult();
    buildLookups();
    buildTemplateMenu();

    QWidget* previous = nullptr;
    for (QWidget* next : std::initializer_list<QWidget*>{m_startDate, m_endDate, m_barcode, m_serialFrom,
                                                         m_serialTo, m_receiverName, m_senderName, m_query,
                                                         m_print, m_exit, m_markCurrent, m_unmarkCurrent,
                                                         m_markAll, m_unmarkAll, m_grid, m_preview}) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    placeCentred(766, 514);
    m_receiverName->setFocus();
}

void WaybillQueryWindow::buildCriteria()
{
    auto* upper = new QFrame(this);
    upper->setFrameShape(QFrame::StyledPanel);
    upper->setFixedHeight(kCriteriaHeight);
    auto* caption =
        new QLabel(u"增加信息       注意:信息输入完毕后,点击确定按钮保存后,可以预览或打印!!"_s, upper);
    // The caption runs up to the buttons; where the screen's fonts are larger than the window's
    // pixel layout expects, it is set smaller rather than cut off.
    constexpr int kCaptionWidth = 552;
    caption->setGeometry(8, 6, kCaptionWidth, 20);
    QFont captionFont = caption->font();
    while (QFontMetrics(captionFont).horizontalAdvance(caption->text()) > kCaptionWidth &&
           captionFont.pointSizeF() > 6)
        captionFont.setPointSizeF(captionFont.pointSizeF() - 0.5);
    caption->setFont(captionFont);

    const QDate today = Clock::today();
    m_startDate = datePicker(upper, u"开始日期"_s);
    m_startDate->setDate(QDate(today.year(), today.month(), 1));
    m_endDate = datePicker(upper, u"结束日期"_s);
    m_endDate->setDate(today);
    m_barcode = new QLineEdit(upper);
    m_barcode->setAccessibleName(u"条型码"_s);
    m_serialFrom = serialBox(upper, u"序号从"_s, 0);
    m_serialTo = serialBox(upper, u"序号到"_s, defaultSerialTo());
    m_receiverName = new QLineEdit(upper);
    m_receiverName->setAccessibleName(u"收货方名称"_s);
    m_senderName = new QLineEdit(upper);
    m_senderName->setAccessibleName(u"发货方名称"_s);

    m_startDate->setGeometry(kLeftColumn, kRowTops[0], kColumnWidth, kRowHeight);
    m_endDate->setGeometry(kRightColumn, kRowTops[0], kColumnWidth, kRowHeight);
    m_barcode->setGeometry(kLeftColumn, kRowTops[1], kColumnWidth, kRowHeight);
    m_serialFrom->setGeometry(kRightColumn, kRowTops[1], 90, kRowHeight);
    m_serialTo->setGeometry(kRightColumn + 110, kRowTops[1], 90, kRowHeight);
    m_receiverName->setGeometry(kLeftColumn, kRowTops[2], kColumnWidth, kRowHeight);
    m_senderName->setGeometry(kRightColumn, kRowTops[2], kColumnWidth, kRowHeight);

    // The same caption stands before both dates, as the clerks know the window.
    const QList<std::pair<QLabel*, bool>> labels{
        {label(u"开始日期"_s, m_startDate, kLeftColumn, kRowTops[0]), true},
        {label(u"开始日期"_s, m_endDate, kRightColumn, kRowTops[0]), true},
        {label(u"条型码"_s, m_barcode, kLeftColumn, kRowTops[1]), false},
        {label(u"序号从"_s, m_serialFrom, kRightColumn, kRowTops[1]), true},
        {label(u"收货方名称"_s, m_receiverName, kLeftColumn, kRowTops[2]), true},
        {label(u"发货方名称"_s, m_senderName, kRightColumn, kRowTops[2]), false},
    };
    // The second caption keeps its text; the pointer over it or its picker tells which day it is.
    const QString endHint = u"结束日期（含这一天）"_s;
    labels.at(1).first->setToolTip(endHint);
    m_endDate->setToolTip(endHint);
    m_startDate->setToolTip(u"开始日期（含这一天）"_s);
    auto* to = new QLabel(u"到"_s, upper);
    to->setAlignment(Qt::AlignCenter);
    to->setGeometry(kRightColumn + 90, kRowTops[1], 20, kRowHeight);
    setTextColour(to, Qt::darkGreen);
    to->setBuddy(m_serialTo);
    for (const auto& [each, customers] : labels)
        m_bookLabels.insert(each, customers);
    m_bookLabels.insert(to, true);
    for (auto it = m_bookLabels.cbegin(); it != m_bookLabels.cend(); ++it)
        it.key()->installEventFilter(this);

    m_query = button(u"查询"_s, upper, {566, 4, 62, 24});
    m_print = button(u"打印"_s, upper, {632, 4, 62, 24});
    m_exit = button(u"退出"_s, upper, {698, 4, 62, 24});
    m_markCurrent = button(u"当前选中"_s, upper, {620, 30, 70, 24});
    m_unmarkCurrent = button(u"当前取消"_s, upper, {692, 30, 70, 24});
    m_markAll = button(u"全部选中"_s, upper, {620, 56, 70, 24});
    m_unmarkAll = button(u"全部取消"_s, upper, {692, 56, 70, 24});
    // Any mouse button opens the template menu; the press never reaches the button itself.
    m_print->installEventFilter(this);
    layout()->addWidget(upper);

    // The date pickers and serial boxes pass Enter to the window, which moves on as Tab; the
    // two name edits give it to their lookups, and Enter in the barcode edit does nothing.
    onEnter(m_barcode, [] {});

    connect(m_query, &QPushButton::clicked, this, &WaybillQueryWindow::runQuery);
    connect(m_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_markCurrent, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { ResultMarks::setCurrent(*m_grid, true); }); });
    connect(m_unmarkCurrent, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { ResultMarks::setCurrent(*m_grid, false); }); });
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { ResultMarks::setAll(*m_grid, m_resultCriteria, m_resultBound, true); });
    });
    connect(m_unmarkAll, &QPushButton::clicked, this, [this] {
        guarded(this, [this] { ResultMarks::setAll(*m_grid, m_resultCriteria, m_resultBound, false); });
    });
}

void WaybillQueryWindow::buildResult()
{
    auto* lower = new QFrame(this);
    lower->setFrameShape(QFrame::StyledPanel);
    auto* body = new QVBoxLayout(lower);
    body->setContentsMargins(4, 2, 4, 4);
    body->setSpacing(2);
    auto* captionRow = new QHBoxLayout;
    auto* caption = new QLabel(
        u"快递单信息明细                    注意:在下面右击鼠标并选择打印类型可打印所有查询内容"_s, lower);
    setTextColour(caption, Qt::red);
    captionRow->addWidget(caption);
    captionRow->addStretch();
    m_preview = new QCheckBox(u"打印时是否预览"_s, lower);
    m_preview->setAccessibleName(m_preview->text());
    captionRow->addWidget(m_preview);
    body->addLayout(captionRow);

    m_grid = new DataGrid(lower);
    m_grid->setAccessibleName(u"快递单信息明细"_s);
    const QString hint = u"双击某条记录可以选中或取消!!!"_s;
    m_grid->setToolTip(hint);
    m_grid->viewport()->setToolTip(hint);
    // Tab leaves the grid for the next control instead of walking its cells.
    m_grid->setTabKeyNavigation(false);
    // The selection mark first, then the columns every record list shows.
    m_grid->setColumns(QList<GridColumn>{{u"A20"_s, u"选中"_s, 40}} + RecordList::columns());
    body->addWidget(m_grid, 1);
    layout()->addWidget(lower);

    connect(m_grid, &DataGrid::doubleClickedAnywhere, this,
            [this] { guarded(this, [this] { ResultMarks::toggleCurrent(*m_grid); }); });
}

void WaybillQueryWindow::buildLookups()
{
    // With no fills and no pick focus set, a pick copies only the name and the focus stays.
    m_customerLookup =
        new AddressLookup(AddressBookKind::Customers, m_receiverName, this, AddressLookup::kCustomerPlace);
    m_senderUnitLookup =
        new AddressLookup(AddressBookKind::SenderUnits, m_senderName, this, AddressLookup::kSenderUnitPlace);
    m_senderUnitLookup->hideWhenFocused(m_barcode);
}

void WaybillQueryWindow::buildTemplateMenu()
{
    m_menu = new QMenu(this);
    m_menu->addSeparator();
    m_locate = m_menu->addAction(u"条型码定位查询"_s);
    m_menu->addSeparator();
    m_import = m_menu->addAction(u"导入快递单…"_s);
    m_exportResult = m_menu->addAction(u"导出查询结果…"_s);
    m_exportMarked = m_menu->addAction(u"导出选中的记录…"_s);
    m_grid->setContextMenu(m_menu);
    connect(m_locate, &QAction::triggered, this, [this] { BarcodeLocate::locate(this, *m_grid); });
    connect(m_import, &QAction::triggered, this, &WaybillQueryWindow::importWaybills);
    connect(m_exportResult, &QAction::triggered, this, [this] { exportResult(false); });
    connect(m_exportMarked, &QAction::triggered, this, [this] { exportResult(true); });

    m_templateItems = RecordPrinting::addStoredTemplateItems(
        m_menu, this, [this](QAction* item) { printWithTemplate(item); });
    m_pdfItem = RecordPrinting::addPdfItem(m_menu, this, m_templateItems);
}

QueryCriteria WaybillQueryWindow::criteria() const
{
    return {
        m_receiverName->text(), m_senderName->text(),      m_barcode->text(),       m_startDate->date(),
        m_endDate->date(),      m_serialFrom->cleanText(), m_serialTo->cleanText(),
    };
}

void WaybillQueryWindow::runQuery()
{
    const QueryCriteria criteria = this->criteria();
    guarded(this, [this, &criteria] {
        std::unique_ptr<Dialogs::Progress> window;
        std::optional<qint64> bound;
        try {
            bound =
                QueryStore::prepareForQuery(criteria, ResultMarks::progressWindow(this, u"查询"_s, window));
        } catch (const ZtError&) {
            // A query that fails leaves no result behind it.
            m_grid->close();
            throw;
        }
        window.reset();
        // Stopped while marking a long result: the marks and the list stay as they were.
        if (!bound)
            return;
        m_grid->close();
        const BoundStatement select = QueryStore::select(criteria, *bound);
        m_grid->open(select.sql, select.values);
        m_resultCriteria = criteria;
        m_resultBound = *bound;
    });
}

void WaybillQueryWindow::importWaybills()
{
    // Orders arrive as spreadsheets: once stored, the query runs again with its criteria, so
    // that the new records (dated today unless the file gives a date) show marked for printing.
    if (ExchangeCommands::importBook(this, ExchangeBook::Waybills, &m_log))
        runQuery();
}

void WaybillQueryWindow::exportResult(bool markedOnly)
{
    // The records of the last query as they are stored now, marks included.
    const BoundStatement select = QueryStore::storedSelect(m_resultCriteria, markedOnly, m_resultBound);
    const auto gone = [this, markedOnly] {
        const int count = markedOnly && m_grid->isOpen() ? BatchPrinting::goneSinceShown(*m_grid) : 0;
        return count > 0 ? u"%1 条已被其他电脑删除，未导出"_s.arg(count) : QString();
    };
    ExchangeCommands::exportBook(this, ExchangeBook::Waybills, &m_log, select.sql, select.values, gone);
}

void WaybillQueryWindow::printWithTemplate(QAction* item)
{
    const QString templateName = RecordPrinting::templateName(item);
    const bool preview = m_preview->isChecked();
    guarded(this, [&] {
        BatchPrinting::run(this, *m_grid, m_resultCriteria, m_resultBound, templateName, preview, m_log);
    });
}

bool WaybillQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_print && event->type() == QEvent::MouseButtonPress) {
        RecordList::popUpAtMenuPoint(m_menu);
        return true;
    }
    if (watched == m_print && event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() == QEvent::MouseButtonDblClick) {
        const auto found = m_bookLabels.constFind(qobject_cast<QLabel*>(watched));
        if (found != m_bookLabels.cend()) {
            showAddressBook(found.value() ? AddressBookKind::Customers : AddressBookKind::SenderUnits, this,
                            m_log);
            return true;
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void WaybillQueryWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter that no control has taken moves on to the next control, as Tab does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        focusNextChild();
        event->accept();
        return;
    }
    ModalWindow::keyPressEvent(event);
}
