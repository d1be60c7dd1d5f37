#include "BarcodeLocate.h"

#include "DataGrid.h"
#include "Dialogs.h"

using namespace Qt::StringLiterals;

namespace BarcodeLocate {

namespace {

QChar foldAscii(QChar c)
{
    return c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool beginsWith(const QString& text, const QString& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype index = 0; index < prefix.size(); ++index) {
        if (foldAscii(text[index]) != foldAscii(prefix[index]))
            return false;
    }
    return true;
}

} // namespace

int findRow(DataGrid& grid, const QString& prefix)
{
    const int rows = grid.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString barcode = grid.text(row, u"A19"_s);
        if (prefix.isEmpty() ? barcode.isEmpty() : beginsWith(barcode, prefix))
            return row;
    }
    return -1;
}

void locate(QWidget* parent, DataGrid& grid)
{
    if (grid.isEmpty())
        return;
    QString answer;
    if (!dialogs().inputText(parent, u"定位查询"_s, u"请输入要查询的条型码:       "_s, answer))
        answer.clear();
    const int row = findRow(grid, answer.trimmed());
    if (row >= 0)
        grid.setCurrentRow(row);
}

} // namespace BarcodeLocate
