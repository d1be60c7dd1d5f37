#include "DataGrid.h"

#include "Db.h"
#include "Dialogs.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSqlError>
#include <QSqlRecord>

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Rows of the first page (a screen and more) and of every later one.
constexpr int kFirstPageRows = 200;
constexpr int kPageRows = 1000;
} // namespace

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (m_paged)
        return parent.isValid() ? 0 : int(m_pagedRows.size());
    return QSqlQueryModel::rowCount(parent);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    const int columns =
        m_paged ? (parent.isValid() ? 0 : m_fields.count()) : QSqlQueryModel::columnCount(parent);
    return columns > 0 || parent.isValid() ? columns : int(m_emptyTitles.size());
}

KeysetPages::KeysetPages(const QString& sql, const QVariantList& values) : m_values(values)
{
    static const QRegularExpression order(u"\\s+order\\s+by\\s+(\\w+)(\\s+(asc|desc))?\\s*$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = order.match(sql);
    if (found.hasMatch()) {
        m_select = sql.left(found.capturedStart());
        m_column = found.captured(1).toUpper();
        m_descending = found.captured(3).compare(u"desc"_s, Qt::CaseInsensitive) == 0;
    } else {
        // A select without an order (the lookup) is read in the serial's order: the server
        // finds the first screen of a common beginning by walking the serials, and of a rare
        // one through its index.
        m_select = sql;
        m_column = u"A00"_s;
    }
}

std::pair<QString, QVariantList> KeysetPages::page(const QSqlRecord& fields, const QVariantList* lastRow,
                                                   int rows) const
{
    const QString direction = m_descending ? u" desc"_s : u""_s;
    const QString after = m_descending ? u"<"_s : u">"_s;
    const bool bySerial = m_column == u"A00"_s;
    QString sql = u"select * from ("_s + m_select + u") listed"_s;
    QVariantList values = m_values;
    if (lastRow) {
        const QVariant serial = lastRow->value(fields.indexOf(u"A00"_s));
        if (bySerial) {
            sql += u" where A00 %1 ?"_s.arg(after);
            values << serial;
        } else {
            // The server sorts an absent value after every other going up, before them going
            // down: the rows after one continue through the absent ones or among them.
            const QVariant value = lastRow->value(fields.indexOf(m_column));
            if (value.isNull()) {
                sql += m_descending ? u" where (%1 is not null or A00 < ?)"_s.arg(m_column)
                                    : u" where (%1 is null and A00 > ?)"_s.arg(m_column);
                values << serial;
            } else {
                sql += u" where (%1 %2 ? or (%1 = ? and A00 %2 ?)%3)"_s.arg(
                    m_column, after, m_descending ? QString() : u" or %1 is null"_s.arg(m_column));
                values << value << value << serial;
            }
        }
    }
    sql +=
        bySerial ? u" order by A00%1"_s.arg(direction) : u" order by %1%2, A00%2"_s.arg(m_column, direction);
    sql += u" limit ?"_s;
    values << rows;
    return {sql, values};
}

void GridModel::openPaged(const QString& sql, const QVariantList& values)
{
    clear();
    m_pages = std::make_unique<KeysetPages>(sql, values);
    beginResetModel();
    m_paged = true;
    QSqlError error;
    const bool read = readPage(kFirstPageRows, &error);
    endResetModel();
    if (!read) {
        clear();
        throw ZtError(Db::errorText(error));
    }
}

bool GridModel::readPage(int rows, QSqlError* error)
{
    const auto [sql, values] =
        m_pages->page(m_fields, m_pagedRows.isEmpty() ? nullptr : &m_pagedRows.constLast(), rows);
    QSqlQuery query(Db::connection());
    query.setForwardOnly(true);
    if (query.prepare(sql)) {
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (query.exec()) {
            if (m_fields.isEmpty())
                m_fields = query.record();
            QList<QVariantList> page;
            while (query.next()) {
                QVariantList row;
                row.reserve(m_fields.count());
                for (int column = 0; column < m_fields.count(); ++column)
                    row << query.value(column);
                page << row;
            }
            if (!query.lastError().isValid()) {
                m_pagedAtEnd = page.size() < rows;
                if (!page.isEmpty()) {
                    const bool inModel = !m_pagedRows.isEmpty();
                    if (inModel)
                        beginInsertRows({}, int(m_pagedRows.size()),
                                        int(m_pagedRows.size() + page.size() - 1));
                    m_pagedRows += page;
                    if (inModel)
                        endInsertRows();
                }
                return true;
            }
        }
    }
    *error = query.lastError();
    m_pagedAtEnd = true;
    return false;
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    if (m_paged)
        return !parent.isValid() && !m_pagedAtEnd;
    return QSqlQueryModel::canFetchMore(parent);
}

void GridModel::clear()
{
    if (m_paged) {
        beginResetModel();
        m_paged = false;
        m_pagedAtEnd = false;
        m_pages.reset();
        m_fields = QSqlRecord();
        m_pagedRows.clear();
        endResetModel();
    }
    QSqlQueryModel::clear();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_paged && QSqlQueryModel::columnCount() == 0 && orientation == Qt::Horizontal &&
        role == Qt::DisplayRole)
        return m_emptyTitles.value(section);
    return QSqlQueryModel::headerData(section, orientation, role);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole) {
        const auto found = m_alignments.constFind(index.column());
        if (found != m_alignments.constEnd())
            return QVariant::fromValue(found.value());
    }
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
        const auto cell = m_cellValues.constFind({index.row(), index.column()});
        if (cell != m_cellValues.constEnd())
            return cell.value();
        const auto column = m_columnValues.constFind(index.column());
        if (column != m_columnValues.constEnd())
            return column.value();
        if (m_paged)
            return m_pagedRows.value(index.row()).value(index.column());
    }
    if (m_paged)
        return QVariant();
    return QSqlQueryModel::data(index, role);
}

void GridModel::showValue(int row, int column, const QVariant& value)
{
    m_cellValues.insert({row, column}, value);
    const QModelIndex cell = index(row, column);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::showValueInEveryRow(int column, const QVariant& value)
{
    m_columnValues.insert(column, value);
    m_cellValues.removeIf([column](const auto& cell) { return cell.key().second == column; });
    // Only the rows read so far exist for the view; the ones read later get the value too.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::clearShownValues()
{
    m_cellValues.clear();
    m_columnValues.clear();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (m_paged) {
        QSqlError error;
        if (!parent.isValid() && !m_pagedAtEnd && !readPage(kPageRows, &error) && m_readError.isEmpty()) {
            m_readError = u"列表没有读完，后面的记录无法读取：\n"_s + Db::errorText(error);
            Q_EMIT readFailed(m_readError);
        }
        return;
    }
    QSqlQueryModel::fetchMore(parent);
    // The model stops at a failed read as at the end of the result; the query tells them apart.
    const QSqlError error = query().lastError();
    if (error.isValid() && m_readError.isEmpty()) {
        m_readError = u"列表没有读完，后面的记录无法读取：\n"_s + Db::errorText(error);
        Q_EMIT readFailed(m_readError);
    }
}

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    connect(m_model, &GridModel::readFailed, this, &DataGrid::reportReadError);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    setWordWrap(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(20);
    // The row numbers down the left edge: at least the narrow indicator column, and as wide
    // as the longest number shown ("10", "1000") needs.
    verticalHeader()->setMinimumWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    applyColumns();
}

void DataGrid::open(const QString& sql, const QVariantList& values)
{
    close();
    m_model->clearShownValues();
    if (Db::onServer()) {
        m_model->openPaged(sql, values);
    } else {
        QSqlQuery query(Db::connection());
        if (!query.prepare(sql))
            throw ZtError(query.lastError().text());
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw ZtError(query.lastError().text());
        m_model->setQuery(std::move(query));
        if (m_model->lastError().isValid())
            throw ZtError(Db::errorText(m_model->lastError()));
        if (m_model->query().lastError().isValid()) {
            const QString message = Db::errorText(m_model->query().lastError());
            close();
            throw ZtError(message);
        }
    }
    m_sql = sql;
    m_values = values;
    m_open = true;
    applyColumns();
    if (m_model->rowCount() > 0)
        setCurrentRow(0);
}

void DataGrid::close()
{
    m_model->clearShownValues();
    m_model->clear();
    m_model->clearReadError();
    m_readErrorShown = false;
    m_open = false;
    applyColumns();
}

int DataGrid::rowCount()
{
    // A read failing here is raised to the command, which shows it, rather than shown twice.
    const bool shown = m_readErrorShown;
    m_readErrorShown = true;
    fetchUpTo(std::numeric_limits<int>::max());
    m_readErrorShown = shown;
    if (!m_model->readError().isEmpty())
        throw ZtError(m_model->readError());
    return m_model->rowCount();
}

void DataGrid::reportReadError(const QString& message)
{
    // Said once per result: the view may ask again for the rows on every scroll.
    if (m_readErrorShown)
        return;
    m_readErrorShown = true;
    dialogs().error(this, message);
}

bool DataGrid::isEmpty()
{
    return !m_open || m_model->rowCount() == 0;
}

int DataGrid::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0)
        return;
    fetchUpTo(row);
    if (row >= m_model->rowCount())
        return;
    int column = 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex index = m_model->index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
}

QString DataGrid::text(int row, const QString& field) const
{
    if (!m_open || row < 0 || row >= m_model->rowCount())
        return {};
    return m_model->data(m_model->index(row, m_model->fields().indexOf(field))).toString();
}

void DataGrid::refresh()
{
    if (!m_open)
        return;
    const int row = currentRow();
    open(m_sql, m_values);
    setCurrentRow(row);
    if (row >= m_model->rowCount())
        setCurrentRow(m_model->rowCount() - 1);
}

void DataGrid::showValue(int row, const QString& field, const QVariant& value)
{
    const int column = m_model->fields().indexOf(field);
    if (m_open && column >= 0 && row >= 0 && row < m_model->rowCount())
        m_model->showValue(row, column, value);
}

void DataGrid::showValueInEveryRow(const QString& field, const QVariant& value)
{
    const int column = m_model->fields().indexOf(field);
    if (m_open && column >= 0)
        m_model->showValueInEveryRow(column, value);
}

void DataGrid::fetchUpTo(int row)
{
    // A fetch that brings no rows (the query failed or its connection went away) ends the
    // loop instead of asking again for ever.
    while (row >= m_model->rowCount() && m_model->canFetchMore()) {
        const int before = m_model->rowCount();
        m_model->fetchMore();
        if (m_model->rowCount() == before)
            break;
    }
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    if (index.isValid())
        setCurrentRow(index.row());
    if (m_menu)
        m_menu->exec(event->globalPos());
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    Q_EMIT doubleClickedAnywhere();
}

void DataGrid::applyColumns()
{
    if (m_columns.isEmpty())
        return;
    if (!m_open) {
        // Without a query the grid still shows its titles, as an empty table.
        QStringList titles;
        for (const GridColumn& spec : m_columns)
            titles << spec.title;
        m_model->setEmptyTitles(titles);
        m_model->clear(); // a reset makes the header ask for the titles again
        for (int column = 0; column < m_columns.size(); ++column) {
            setColumnHidden(column, false);
            if (m_columns[column].width > 0)
                setColumnWidth(column, m_columns[column].width);
        }
        return;
    }
    const QSqlRecord record = m_model->fields();
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < record.count(); ++column)
        setColumnHidden(column, true);
    int visual = 0;
    for (const GridColumn& spec : m_columns) {
        const int column = record.indexOf(spec.field);
        if (column < 0)
            continue;
        setColumnHidden(column, false);
        m_model->setHeaderData(column, Qt::Horizontal, spec.title);
        m_model->setAlignment(column, spec.alignment);
        header->moveSection(header->visualIndex(column), visual++);
        if (spec.width > 0)
            setColumnWidth(column, spec.width);
    }
}
