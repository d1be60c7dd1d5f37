#pragma once

#include <QHash>
#include <QList>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <memory>
#include <utility>

class QMenu;

// A select read page by page in its order, each page beginning after the last row read: the
// values of the order's column in that row, with the serial A00 breaking ties, bound as the
// start of the next page ("where A00 < ? order by A00 desc limit ?"). The select is taken as
// it is, ending in "order by COLUMN [asc|desc]" or without an order (then the serial's, A00
// upwards); every table it reads has the serial A00.
class KeysetPages {
public:
    KeysetPages(const QString& sql, const QVariantList& values);

    // The statement of the page of up to rows rows after the row last read, whose fields are
    // named by fields (the first page: no row), with its values in order.
    std::pair<QString, QVariantList> page(const QSqlRecord& fields, const QVariantList* lastRow,
                                          int rows) const;

private:
    QString m_select; // without its order
    QVariantList m_values;
    QString m_column; // the order's column: A00, or another with A00 after it
    bool m_descending = false;
};

// One shown column of a grid: the field of the query, its title, width and cell alignment.
struct GridColumn {
    QString field;
    QString title;
    int width = -1; // -1: the grid's default width
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// The read-only model behind a DataGrid: the rows of one select on the shared connection,
// with the cell alignment of each shown column. Rows are read from the select only as the view
// reaches them. A value the caller has written to the table since can be shown in a cell or a
// whole column without running the select again.
// On the server the driver would read a whole result into memory at once (a year of records:
// seconds and hundreds of megabytes), so there the select is read a page at a time as the view
// reaches the rows. Each page continues after the last row read, by the select's order
// (KeysetPages), never by a row count: a record another workstation stores or deletes
// meanwhile never makes a row show twice or go missing.
class GridModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;
    void setAlignment(int column, Qt::Alignment alignment) { m_alignments.insert(column, alignment); }
    void setEmptyTitles(const QStringList& titles) { m_emptyTitles = titles; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void clear() override;

    // Reads the select a page at a time (values bound in order); the first page is read at
    // once, and a failure there raises ZtError.
    void openPaged(const QString& sql, const QVariantList& values);
    // The fields of the result, whichever way it is read.
    QSqlRecord fields() const { return m_paged ? m_fields : record(); }

    // The error of the last read that stopped short of the end of the result: rows that
    // could not be read, as opposed to no more rows. Empty while every read succeeded.
    QString readError() const { return m_readError; }
    void clearReadError() { m_readError.clear(); }

    // Shows value in one cell, or in every row of a column, instead of what the select read.
    void showValue(int row, int column, const QVariant& value);
    void showValueInEveryRow(int column, const QVariant& value);
    // Forgets the values shown instead (a new select, or none).
    void clearShownValues();

Q_SIGNALS:
    // A read of further rows failed (the view asks for them as it scrolls).
    void readFailed(const QString& message);

private:
    // Reads the next page of a paged select; false with the error when it fails.
    bool readPage(int rows, QSqlError* error);

    QString m_readError;
    QStringList m_emptyTitles;
    // The paged select, its fields and the rows read so far.
    bool m_paged = false;
    bool m_pagedAtEnd = false;
    std::unique_ptr<KeysetPages> m_pages;
    QSqlRecord m_fields;
    QList<QVariantList> m_pagedRows;
    QHash<int, Qt::Alignment> m_alignments;
    QHash<std::pair<int, int>, QVariant> m_cellValues; // (row, column) -> value shown
    QHash<int, QVariant> m_columnValues;               // column -> value shown in every row
};

// The data grid of every list window: read-only, whole-row selection, centred titles, showing
// chosen fields of a select in a chosen order. A right click makes the row under the pointer
// current before the context menu opens. Wheel notches over it move the current row (the main
// window's wheel rule).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    void setContextMenu(QMenu* menu) { m_menu = menu; }
    QMenu* contextMenu() const { return m_menu; }

    // Runs the select (values bound in order) and shows it with its first row current.
    // A failing statement raises ZtError and leaves the grid empty. Rows that cannot be read
    // later, as the view fetches them, are reported in the error box once, and rowCount()
    // raises ZtError: a list that could not be read never passes for a short or empty one.
    void open(const QString& sql, const QVariantList& values = {});
    // Empties the grid and drops its query.
    void close();
    bool isOpen() const { return m_open; }

    // Rows of the result; all of them are fetched first (ZtError when they cannot be read).
    int rowCount();
    bool isEmpty();
    int currentRow() const;
    void setCurrentRow(int row);
    // A field of a row of the result, whether shown or not, as text.
    QString text(int row, const QString& field) const;
    QString currentText(const QString& field) const { return text(currentRow(), field); }
    // Re-runs the grid's select and puts the current row back where it was.
    void refresh();
    // Shows a value the caller has just written to the table, in a field of one row or of
    // every row, without running the select again: rows, order and current row stay as they
    // are, and only the rows on screen are painted again.
    void showValue(int row, const QString& field, const QVariant& value);
    void showValueInEveryRow(const QString& field, const QVariant& value);

    GridModel* gridModel() const { return m_model; }

Q_SIGNALS:
    // A double click anywhere on the grid, on a row or not.
    void doubleClickedAnywhere();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyColumns();
    void reportReadError(const QString& message);
    // Fetches rows of the result until row is among them or the result has no more.
    void fetchUpTo(int row);

    GridModel* m_model = nullptr;
    QList<GridColumn> m_columns;
    QMenu* m_menu = nullptr;
    QString m_sql;
    QVariantList m_values;
    bool m_open = false;
    bool m_readErrorShown = false;
};
