/*
 * Builds the modal import window: a header-row spin box, an optional sheet chooser and a preview
 * whose first row holds one drop-down per column choosing its target. m_file keeps the table as
 * read. Every change of sheet or header row rebuilds m_table from it through showHeaderAt, which
 * also rebuilds the drop-downs from the default mapping and the mapping remembered for the book.
 * After exec() accepts, the caller reads table() and mapping() and calls rememberMapping() to
 * merge the choices into the settings.
 */
#include "ImportWindow.h"

#include "Db.h"
#include "Dialogs.h"
#include "SettingsStore.h"
#include "TableFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Where the last mapping of each book is kept: one value per book, named after its table, of
// "header=target" pairs separated by a line break (headers normalised).
const QString kMappingKey = u"Software\\Quorvel\\lumtabbj\\Import"_s;

// Waybills, and any value the switch does not list, fall through to the last name.
QString valueName(ExchangeBook book)
{
    switch (book) {
    case ExchangeBook::Customers:
        return u"khda"_s;
    case ExchangeBook::SenderUnits:
        return u"dwda"_s;
    case ExchangeBook::Waybills:
        break;
    }
    return u"kddinfo"_s;
}

// The remembered target of each normalised header.
QHash<QString, QString> rememberedMapping(ExchangeBook book)
{
    QHash<QString, QString> remembered;
    const QString stored = SettingsStore().read(kMappingKey, valueName(book));
    // Each stored line is split at its last '=', so a header may hold '=' but a target may not:
    // "a=b=c" gives header "a=b" and target "c". A line that starts with '=' or has none is
    // dropped. An empty target is kept and means 不导入.
    for (const QString& pair : stored.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.lastIndexOf(u'=');
        if (equals > 0)
            remembered.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return remembered;
}

} // namespace

ImportWindow::ImportWindow(ExchangeBook book, const Table& table, QWidget* parent, const QString& path)
    : ModalWindow(parent), m_book(book), m_path(path)
{
    setObjectName(u"ImportWindow"_s);
    setWindowTitle(u"导入%1"_s.arg(BookExchange::bookName(book)));

    m_note = new QLabel(this);
    m_note->setWordWrap(true);

    // The rows above the header row (a title, a blank row) are left out of the import.
    m_headerRow = new QSpinBox(this);
    m_headerRow->setAccessibleName(u"标题行"_s);
    m_headerRow->setPrefix(u"第 "_s);
    m_headerRow->setSuffix(u" 行"_s);
    auto* headerLabel = new QLabel(u"标题行(&H)："_s, this);
    headerLabel->setBuddy(m_headerRow);
    auto* headerLine = new QHBoxLayout;
    // Hidden sheets are never offered; an empty one may be chosen and says so.
    m_sheet = new QComboBox(this);
    m_sheet->setAccessibleName(u"工作表"_s);
    m_sheet->addItems(table.sheets);
    m_sheet->setCurrentIndex(table.sheet);
    auto* sheetLabel = new QLabel(u"工作表(&S)："_s, this);
    sheetLabel->setBuddy(m_sheet);
    // The sheet chooser appears only when there is more than one visible sheet and a path from
    // which another sheet can be read.
    const bool sheets = table.sheets.size() > 1 && !path.isEmpty();
    sheetLabel->setVisible(sheets);
    m_sheet->setVisible(sheets);
    headerLine->addWidget(sheetLabel);
    headerLine->addWidget(m_sheet);
    headerLine->addWidget(headerLabel);
    headerLine->addWidget(m_headerRow);
    headerLine->addWidget(new QLabel(u"上面的行不导入。"_s, this));
    headerLine->addStretch();

    m_preview = new QTableWidget(this);
    m_preview->setAccessibleName(u"导入预览"_s);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_import = focusButton(u"导入"_s, this);
    QPushButton* cancel = focusButton(u"取消"_s, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addLayout(headerLine);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    placeCentred(820, 520);

    // The file is shown before the signals are connected, so filling the widgets here calls no
    // slot.
    showFile(table);
    connect(m_headerRow, &QSpinBox::valueChanged, this,
            [this](int line) { showHeaderAt(line - m_file.headerLine); });
    // activated also fires when the sheet already shown is picked again; readSheet ignores that
    // case.
    connect(m_sheet, &QComboBox::activated, this, &ImportWindow::readSheet);
    connect(m_import, &QPushButton::clicked, this, &ImportWindow::acceptSoundMapping);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ImportWindow::showFile(const Table& table)
{
    m_file = table;
    const int found = BookExchange::headerRecord(m_book, table);
    // The blocker keeps setRange and setValue from calling showHeaderAt through valueChanged. It
    // is called once, explicitly, below.
    const QSignalBlocker quiet(m_headerRow);
    m_headerRow->setRange(table.headerLine,
                          table.headerLine +
                              int(qMin<qsizetype>(table.rows.size(), BookExchange::kHeaderSearchRows - 1)));
    m_headerRow->setValue(table.headerLine + found);
    showHeaderAt(found);
}

void ImportWindow::readSheet(int sheet)
{
    if (sheet == m_file.sheet)
        return;
    try {
        // sheet counts the visible sheets in the order the chooser lists them, which is how
        // TableFile::read counts them.
        Table table = TableFile::read(m_path, sheet);
        if (table.rows.isEmpty())
            throw ZtError(u"工作表“%1”只有标题行，没有可导入的数据。"_s.arg(m_sheet->itemText(sheet)));
        showFile(table);
    } catch (const ZtError& error) {
        dialogs().error(this, u"工作表“%1”：%2"_s.arg(m_sheet->itemText(sheet), error.message()));
        // On failure the chooser goes back to the sheet still shown, and m_file is left unchanged.
        m_sheet->setCurrentIndex(m_file.sheet);
    }
}

void ImportWindow::showHeaderAt(int record)
{
    // Each call rebuilds the whole view from m_file with new drop-downs. Choices made in the old
    // drop-downs are not carried over.
    m_table = BookExchange::withHeaderAt(m_file, record);
    const QStringList& header = m_table.header;
    const qsizetype shown = qMin<qsizetype>(m_table.rows.size(), kPreviewRows);
    const QString sheetNote = m_file.note.isEmpty() ? QString() : m_file.note + u'\n';
    m_note->setText(sheetNote + u"共 %1 行数据，下面是前 %2 行。请在每列上方选择该列导入为哪一项，"
                                "不需要的列选“不导入”。"_s.arg(m_table.rows.size())
                                    .arg(shown));

    // The remembered choice of a header wins over the known headers, so a correction the user
    // made once stays for the next file from the same shop.
    QStringList mapping = BookExchange::defaultMapping(m_book, header);
    const QHash<QString, QString> remembered = rememberedMapping(m_book);
    const QList<ExchangeColumn> targets = BookExchange::importTargets(m_book);
    // Indexing mapping by column relies on defaultMapping giving one entry per header column. A
    // remembered target that the defaults already placed on another column is taken off that
    // column, so this loop adds no second column for one target. A remembered empty target only
    // clears this column.
    for (qsizetype column = 0; column < header.size(); ++column) {
        const auto found = remembered.constFind(BookExchange::normalisedHeader(header.at(column)));
        if (found == remembered.cend())
            continue;
        const QString target = found.value();
        if (!target.isEmpty() && mapping.contains(target))
            mapping[mapping.indexOf(target)] = QString();
        mapping[column] = target;
    }

    m_preview->clear();
    m_choices.clear();
    m_preview->setRowCount(int(shown) + 1);
    m_preview->setColumnCount(int(header.size()));
    m_preview->setHorizontalHeaderLabels(header);
    QStringList rowLabels{u"导入为"_s};
    for (int row = 1; row < m_preview->rowCount(); ++row)
        rowLabels << QString::number(m_table.headerLine + row);
    m_preview->setVerticalHeaderLabels(rowLabels);
    for (int column = 0; column < header.size(); ++column) {
        auto* choice = new QComboBox(m_preview);
        choice->setAccessibleName(u"%1 导入为"_s.arg(header.at(column)));
        choice->addItem(u"不导入"_s, QString());
        for (const ExchangeColumn& target : targets)
            choice->addItem(target.title, target.column);
        // A target that is not among the choices gives findData -1, which qMax turns into 不导入 at
        // index 0.
        choice->setCurrentIndex(qMax(0, choice->findData(mapping.value(column))));
        m_preview->setCellWidget(0, column, choice);
        m_choices << choice;
        // value() gives an empty cell wherever a row is shorter than the header.
        for (int row = 1; row < m_preview->rowCount(); ++row)
            m_preview->setItem(row, column, new QTableWidgetItem(m_table.rows.at(row - 1).value(column)));
    }
    m_preview->resizeColumnsToContents();
    // Columns are first fitted to their contents, then kept between 90 and 240 pixels wide.
    for (int column = 0; column < m_preview->columnCount(); ++column)
        m_preview->setColumnWidth(column, qBound(90, m_preview->columnWidth(column), 240));
}

void ImportWindow::acceptSoundMapping()
{
    // Two columns for one field would leave it to the order of the columns which one is stored,
    // even an empty one over a filled one; the user decides instead.
    const QString problem = BookExchange::repeatedTargetProblem(m_book, m_table.header, mapping());
    if (!problem.isEmpty()) {
        dialogs().message(this, u"导入"_s, problem, Dialogs::Icon::Warning);
        return;
    }
    accept();
}

// m_choices follows the order of the header columns, so entry i is the target of column i.
QStringList ImportWindow::mapping() const
{
    QStringList mapping;
    for (const QComboBox* choice : m_choices)
        mapping << choice->currentData().toString();
    return mapping;
}

void ImportWindow::rememberMapping() const
{
    // Stored mappings for headers not in this file are kept, and the chosen ones replace their
    // own; 不导入 is stored as an empty target.
    QHash<QString, QString> remembered = rememberedMapping(m_book);
    const QStringList chosen = mapping();
    for (qsizetype column = 0; column < m_table.header.size(); ++column)
        remembered.insert(BookExchange::normalisedHeader(m_table.header.at(column)), chosen.at(column));
    QStringList pairs;
    for (auto pair = remembered.cbegin(); pair != remembered.cend(); ++pair)
        pairs << pair.key() + u'=' + pair.value();
    // Sorting makes the stored text independent of the hash order.
    pairs.sort();
    // A settings file that cannot be written only costs the user the remembered choice.
    SettingsStore().write(kMappingKey, valueName(m_book), pairs.join(u'\n'));
}
