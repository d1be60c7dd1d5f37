#include "HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace UserGuide {
namespace {

QString& chosenFile()
{
    static QString file;
    return file;
}

} // namespace

QString find(const QString& executableFolder)
{
    const QDir folder(executableFolder);
    const QString relative = QString::fromUtf16(kRelativePath);
    for (const QString& candidate : {relative, u"../share/kddprint/"_s + relative}) {
        const QString path = QDir::cleanPath(folder.absoluteFilePath(candidate));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString file()
{
    return chosenFile().isEmpty() ? find(QCoreApplication::applicationDirPath()) : chosenFile();
}

void setFile(const QString& path)
{
    chosenFile() = path;
}

} // namespace UserGuide

HelpWindow::HelpWindow(const QString& guideFile, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"HelpWindow"_s);
    setWindowTitle(u"使用说明"_s);
    resize(780, 640);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(u"guideBrowser"_s);
    m_browser->setOpenExternalLinks(true);
    QFont font = m_browser->font();
    font.setPixelSize(14);
    m_browser->setFont(font);
    if (QFileInfo(guideFile).isFile()) {
        m_browser->setSearchPaths({QFileInfo(guideFile).absolutePath()});
        m_browser->setSource(QUrl::fromLocalFile(guideFile), QTextDocument::MarkdownResource);
    } else {
        m_browser->setPlainText(u"找不到使用说明文件 %1。\n请重新安装本程序。"_s.arg(
            guideFile.isEmpty() ? QString::fromUtf16(UserGuide::kRelativePath) : guideFile));
    }

    m_close = new QPushButton(u"关闭"_s, this);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addLayout(buttons);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Nothing is typed here, so Escape may close the window.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
