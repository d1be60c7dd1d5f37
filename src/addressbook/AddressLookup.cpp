#include "AddressLookup.h"

#include "AddressBookStore.h"
#include "DataGrid.h"
#include "Db.h"
#include "ModalWindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AddressLookup::AddressLookup(AddressBookKind book, QLineEdit* nameEdit, QWidget* window, QPoint place)
    : QObject(window), m_book(addressBook(book)), m_name(nameEdit), m_window(window)
{
    const bool customers = book == AddressBookKind::Customers;
    const QString caption = customers ? u"客户档案"_s : u"单位档案"_s;

    m_panel = new QFrame(window);
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    m_panel->setAccessibleName(caption);
    m_panel->setGeometry(place.x(), place.y(), kWidth, kHeight);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto* title = new QLabel(caption, m_panel);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_grid = new DataGrid(m_panel);
    m_grid->setAccessibleName(caption);
    // The list never takes the focus: it stays in the name edit, so that the arrow keys and
    // Enter keep working there, and hiding the panel after a double click does not pass the
    // focus along the tab order (a name edit reached that way would empty itself).
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setColumns({
        {u"A01"_s, u"编号"_s, 58},
        {u"A02"_s, customers ? u"客户名称"_s : u"单位名称"_s, 195},
    });
    layout->addWidget(m_grid, 1);
    m_panel->hide();

    m_fills = {{u"A02"_s, nameEdit}};
    m_name->installEventFilter(this);
    onEnter(m_name, [this] { pick(); });
    connect(m_name, &QLineEdit::textChanged, this, &AddressLookup::search);
    connect(m_grid, &DataGrid::doubleClickedAnywhere, this, &AddressLookup::pick);
}

void AddressLookup::setPickFocus(QWidget* whenFound, QWidget* whenEmpty)
{
    m_whenFound = whenFound;
    m_whenEmpty = whenEmpty;
}

void AddressLookup::hideWhenFocused(QWidget* input)
{
    m_hidingInputs << input;
    input->installEventFilter(this);
}

bool AddressLookup::hasResult() const
{
    return m_grid->isOpen() && m_grid->gridModel()->rowCount() > 0;
}

void AddressLookup::enterEdit()
{
    m_name->clear();
    m_panel->hide();
}

void AddressLookup::search()
{
    // Only what the user types searches; a fetched or picked name fills the edit quietly.
    if (m_name->text().isEmpty() || !m_name->hasFocus())
        return;
    m_panel->show();
    m_panel->raise();
    guarded(m_window, [this] {
        m_grid->open(AddressBookStore::lookupStatement(m_book),
                     AddressBookStore::lookupValues(m_name->text()));
    });
}

void AddressLookup::move(int key)
{
    if (!m_panel->isVisible() || !m_grid->isOpen())
        return;
    const int row = m_grid->currentRow();
    if (key == Qt::Key_Up && row > 0)
        m_grid->setCurrentRow(row - 1);
    else if (key == Qt::Key_Down)
        m_grid->setCurrentRow(row + 1);
}

void AddressLookup::pick()
{
    if (m_panel->isVisible() && hasResult()) {
        // Read the whole row before filling anything: filling the name edit searches again and
        // the list then holds other rows.
        const int row = m_grid->currentRow();
        QStringList values;
        for (const Fill& fill : std::as_const(m_fills))
            values << m_grid->text(row, fill.column).trimmed();
        for (qsizetype index = 0; index < m_fills.size(); ++index)
            m_fills[index].edit->setText(values[index]);
    }
    m_panel->hide();
    if (QWidget* target = hasResult() ? m_whenFound.data() : m_whenEmpty.data())
        target->setFocus(Qt::OtherFocusReason);
    Q_EMIT picked();
}

bool AddressLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Coming back to the window (after a message box, a menu) is no entering of the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (watched == m_name)
            enterEdit();
        else if (m_hidingInputs.contains(watched))
            m_panel->hide();
    } else if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            move(key); // the edit sees the key as well
    }
    return false;
}
