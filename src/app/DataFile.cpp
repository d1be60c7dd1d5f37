#include "DataFile.h"

#include "Db.h"
#include "ProgramFolder.h"

using namespace Qt::StringLiterals;

QString dataFilePath()
{
    return ProgramFolder::file(u"data/zt.db"_s);
}

void OpenDataFile()
{
    Db::openFile(dataFilePath());
}
