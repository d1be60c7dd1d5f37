// Writes the pinyin initial and the full wubi 86 code of every Chinese character that the
// installed sources know, as two sorted arrays in a C++ source file:
//
//   zt-pywb [--bzip2 PROGRAM] READINGS WUBI OUTPUT
//
// READINGS is Unihan_Readings.txt (or its .bz2, unpacked with PROGRAM); only kMandarin is read,
// whose first reading is the most customary one. WUBI is the rime wubi86.dict.yaml.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

struct WubiChoice {
    QByteArray code;
    double weight = -1;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "zt-pywb: %s\n", qPrintable(message));
    std::exit(1);
}

QByteArray readFile(const QString& path, const QString& bzip2)
{
    if (path.endsWith(u".bz2"_s)) {
        QProcess unpack;
        unpack.start(bzip2.isEmpty() ? u"bzip2"_s : bzip2, {u"-dc"_s, path});
        if (!unpack.waitForFinished(120000) || unpack.exitStatus() != QProcess::NormalExit ||
            unpack.exitCode() != 0)
            fail(u"cannot unpack "_s + path + u": "_s +
                 QString::fromLocal8Bit(unpack.readAllStandardError()));
        return unpack.readAllStandardOutput();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(u"cannot read "_s + path);
    return file.readAll();
}

// The letter a reading starts with, without its tone mark ("ài" gives 'A').
char initialOf(const QString& reading)
{
    const QString base = reading.left(1).normalized(QString::NormalizationForm_D);
    if (base.isEmpty())
        return 0;
    const char16_t letter = base.at(0).toUpper().unicode();
    return letter >= u'A' && letter <= u'Z' ? char(letter) : 0;
}

// kMandarin: "U+5355<TAB>kMandarin<TAB>dān"; several readings are separated by blanks, the
// most customary first.
QHash<char32_t, char> pinyinInitials(const QByteArray& text)
{
    QHash<char32_t, char> initials;
    for (const QByteArray& raw : text.split('\n')) {
        const QList<QByteArray> fields = raw.trimmed().split('\t');
        if (fields.size() < 3 || fields[1] != "kMandarin" || !fields[0].startsWith("U+"))
            continue;
        bool ok = false;
        const char32_t codePoint = fields[0].mid(2).toUInt(&ok, 16);
        const QString first = QString::fromUtf8(fields[2]).split(u' ', Qt::SkipEmptyParts).value(0);
        if (const char initial = initialOf(first); ok && initial)
            initials.insert(codePoint, initial);
    }
    return initials;
}

// Entries follow the "..." line as "text<TAB>code<TAB>weight<TAB>stem"; lines starting with
// '#' are left out. A character's full code is its longest code; codes on the z key are the
// dictionary's wildcard entries for radicals and are not codes a user types. Among equally
// long codes the most frequent wins, then the first in letter order, so the result never
// depends on the order of the file.
QHash<char32_t, QByteArray> wubiCodes(const QByteArray& text)
{
    QHash<char32_t, WubiChoice> choices;
    bool inEntries = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (!inEntries) {
            inEntries = line == "...";
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2)
            continue;
        const QList<uint> text32 = QString::fromUtf8(fields[0]).toUcs4();
        const QByteArray code = fields[1].trimmed();
        if (text32.size() != 1 || code.isEmpty() || code.size() > 4 || code.startsWith('z'))
            continue;
        bool lettersOnly = true;
        for (char c : code)
            lettersOnly = lettersOnly && c >= 'a' && c <= 'y';
        if (!lettersOnly)
            continue;
        const double weight = fields.size() > 2 ? fields[2].toDouble() : 0;
        WubiChoice& best = choices[char32_t(text32[0])];
        const bool better = code.size() > best.code.size() ||
                            (code.size() == best.code.size() &&
                             (weight > best.weight || (weight == best.weight && code < best.code)));
        if (better)
            best = {code, weight};
    }
    if (!inEntries)
        fail(u"no entries in the wubi dictionary"_s);
    QHash<char32_t, QByteArray> codes;
    for (auto it = choices.cbegin(); it != choices.cend(); ++it)
        codes.insert(it.key(), it.value().code);
    return codes;
}

// A compatibility ideograph (U+F900 block and its supplement) stands for a unified one; it
// takes that one's codes where the sources give it none of its own.
char32_t canonical(char32_t codePoint)
{
    const QString decomposed = QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D);
    const QList<uint> points = decomposed.toUcs4();
    return points.size() == 1 ? char32_t(points[0]) : codePoint;
}

// Bits 0-4: the pinyin initial (1 = A ... 26 = Z, 0 = none); bits 5-24: up to four wubi
// letters of five bits each, first letter lowest (1 = a, 0 = no more letters).
std::uint32_t pack(char initial, const QByteArray& wubi)
{
    std::uint32_t packed = initial ? std::uint32_t(initial - 'A' + 1) : 0;
    for (int index = 0; index < wubi.size(); ++index)
        packed |= std::uint32_t(wubi[index] - 'a' + 1) << (5 + 5 * index);
    return packed;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    QString bzip2;
    if (arguments.size() >= 2 && arguments[0] == u"--bzip2"_s) {
        bzip2 = arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.size() != 3)
        fail(u"usage: zt-pywb [--bzip2 PROGRAM] READINGS WUBI OUTPUT"_s);

    const QHash<char32_t, char> initials = pinyinInitials(readFile(arguments[0], bzip2));
    const QHash<char32_t, QByteArray> wubi = wubiCodes(readFile(arguments[1], bzip2));
    if (initials.isEmpty() || wubi.isEmpty())
        fail(u"a source holds no codes"_s);

    QMap<char32_t, std::uint32_t> table;
    auto add = [&](char32_t codePoint) {
        const char32_t unified = canonical(codePoint);
        const char initial = initials.value(codePoint, initials.value(unified));
        const QByteArray code = wubi.value(codePoint, wubi.value(unified));
        if (initial || !code.isEmpty())
            table.insert(codePoint, pack(initial, code));
    };
    for (auto it = initials.cbegin(); it != initials.cend(); ++it)
        add(it.key());
    for (auto it = wubi.cbegin(); it != wubi.cend(); ++it)
        add(it.key());
    for (char32_t codePoint = 0xF900; codePoint <= 0xFAFF; ++codePoint)
        add(codePoint);
    for (char32_t codePoint = 0x2F800; codePoint <= 0x2FA1F; ++codePoint)
        add(codePoint);

    QSaveFile output(arguments[2]);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Text))
        fail(u"cannot write "_s + arguments[2]);
    QTextStream out(&output);
    out << "// Made by zt-pywb from the Unihan kMandarin readings and the wubi 86 dictionary.\n"
           "#include \"PinyinWubiTables.h\"\n\n"
           "namespace PinyinWubiTables {\n\n"
        << "const int kCount = " << table.size() << ";\n\n"
        << "const char32_t kCodePoints[] = {\n";
    int column = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        out << "0x" << QString::number(it.key(), 16) << (++column % 12 ? "," : ",\n");
    }
    out << "};\n\nconst std::uint32_t kCodes[] = {\n";
    column = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        out << "0x" << QString::number(it.value(), 16) << (++column % 12 ? "," : ",\n");
    }
    out << "};\n\n} // namespace PinyinWubiTables\n";
    out.flush();
    if (!output.commit())
        fail(u"cannot write "_s + arguments[2]);
    return 0;
}
