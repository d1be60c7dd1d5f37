#include "ChineseQtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

// The texts of the file dialog's type column that Qt's Chinese translation does not carry.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> texts{
            {"Folder", u"文件夹"_s},   {"File Folder", u"文件夹"_s}, {"Shortcut", u"快捷方式"_s},
            {"Alias", u"快捷方式"_s},  {"Drive", u"驱动器"_s},       {"File", u"文件"_s},
            {"%1 File", u"%1 文件"_s},
        };
        return texts.value(QByteArray(sourceText));
    }
};

} // namespace

namespace ChineseQtTexts {

void preferChineseDates()
{
    if (qEnvironmentVariableIsEmpty("LC_ALL") &&
        !qEnvironmentVariable("LC_TIME", qEnvironmentVariable("LANG")).startsWith(u"zh"_s))
        qputenv("LC_TIME", "zh_CN.UTF-8");
}

void install(QCoreApplication& application)
{
    // Installed first, asked last: Qt's own translation answers wherever it has a text.
    application.installTranslator(new MissingTexts(&application));
    auto* qtChinese = new QTranslator(&application);
    if (qtChinese->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(qtChinese);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

} // namespace ChineseQtTexts
