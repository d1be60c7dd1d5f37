// Writes the provinces, cities and counties of the divisions data as a C++ table the program
// compiles in (the divisions a pasted address is parsed with): each name with its level and the
// entry it belongs to, and its short form (广东, 深圳, 南山). A county whose city is a placeholder (the
// districts of a municipality, the county-level cities a province governs directly) belongs to its province.

#include "Divisions.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: zt-division-table DIVISIONS_FOLDER OUTPUT.cpp\n");
        return 2;
    }
    QString error;
    const QList<Divisions::Division> divisions = Divisions::read(arguments.at(1), &error);
    if (divisions.isEmpty()) {
        std::fprintf(stderr, "zt-division-table: %s\n", qPrintable(error));
        return 1;
    }
    QHash<QString, int> indexOfCode;
    QStringList lines;
    for (const Divisions::Division& division : divisions) {
        if (division.level == Divisions::Level::Town)
            continue;
        int parent = -1;
        if (division.level != Divisions::Level::Province) {
            parent = indexOfCode.value(division.parentCode, -1);
            if (parent < 0)
                parent = indexOfCode.value(division.code.left(2), -1);
            if (parent < 0) {
                std::fprintf(stderr, "zt-division-table: %s has no province\n", qPrintable(division.code));
                return 1;
            }
        }
        indexOfCode.insert(division.code, int(lines.size()));
        lines << u"    {u\"%1\", u\"%2\", %3, %4},"_s.arg(division.name, Divisions::stem(division.name))
                     .arg(int(division.level))
                     .arg(parent);
    }
    QFile output(arguments.at(2));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "zt-division-table: cannot write %s\n", qPrintable(output.fileName()));
        return 1;
    }
    QTextStream out(&output);
    out << "// Made at build time by zt-division-table from the divisions data; not to be edited.\n"
           "#include \"DivisionTable.h\"\n\nnamespace DivisionTable {\n\nconst Entry kEntries[] = {\n"
        << lines.join(u'\n') << "\n};\n\nconst int kEntryCount = " << lines.size()
        << ";\n\n} // namespace DivisionTable\n";
    return out.status() == QTextStream::Ok && output.flush() ? 0 : 1;
}
