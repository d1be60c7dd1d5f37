// The about window (帮助 → 关于): product, version, memory and system.
#include "AboutDialog.h"

#include "DataFile.h"
#include "Db.h"
#include "SystemInfo.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The status bar along the bottom: three sunken panels; a click anywhere on it runs onClick.
class ClickableStatusBar : public QFrame {
public:
    ClickableStatusBar(const QStringList& texts, const QList<int>& widths, std::function<void()> onClick,
                       QWidget* parent)
        : QFrame(parent), m_onClick(std::move(onClick))
    {
        setObjectName(u"StatusBar1"_s);
        setAccessibleName(u"状态栏"_s);
        setFixedHeight(19);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        for (qsizetype index = 0; index < texts.size(); ++index) {
            auto* panel = new QLabel(texts.at(index), this);
            panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            panel->setAlignment(Qt::AlignCenter);
            panel->setFixedWidth(widths.at(index));
            // The panels let clicks through, so the whole bar answers them.
            panel->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(panel);
        }
        layout->addStretch();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

QLabel* line(const QString& name, const QString& family, int pixels, bool bold, const QColor& colour,
             QWidget* parent)
{
    auto* label = new QLabel(u"Label"_s, parent);
    label->setObjectName(name);
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

AboutDialog::AboutDialog(const QString& unitName, const QString& versionText,
                         std::function<void()> revealClearData, QWidget* parent)
    : ModalWindow(parent)
{
    setObjectName(u"AboutDialog"_s);
    setWindowTitle(u"关于"_s);

    const QColor maroon(0x80, 0x00, 0x00);
    m_product = line(u"ProductLabel"_s, u"楷体_GB2312"_s, 16, true, Qt::red, this);
    m_product->setFixedWidth(366);
    m_product->setAlignment(Qt::AlignCenter);
    m_version = line(u"VersionLabel"_s, u"楷体_GB2312"_s, 16, true, Qt::blue, this);
    m_memory = line(u"MemoryLabel"_s, u"宋体"_s, 12, false, maroon, this);
    m_system = line(u"SystemLabel"_s, u"宋体"_s, 12, false, maroon, this);

    m_product->setText(unitName + u"快递单打印软件"_s);
    m_version->setText(u"版本："_s + versionText);
    m_memory->setText(memoryLine(SystemInfo::physicalMemoryBytes()));
    const SystemInfo::OsVersion os = SystemInfo::osVersion();
    m_system->setText(os.version + u"(Build "_s + os.versionNumber + u")"_s);
    // A long path is shortened in its middle to fit; the tooltip and a screen reader get it whole.
    m_dataFile = line(u"DataFileLabel"_s, u"宋体"_s, 12, false, maroon, this);
    const QString dataFile = Db::onServer() ? serverLine() : u"数据文件："_s + dataFilePath();
    m_dataFile->setText(QFontMetrics(m_dataFile->font()).elidedText(dataFile, Qt::ElideMiddle, 330));
    m_dataFile->setToolTip(dataFile);
    m_dataFile->setAccessibleName(dataFile);

    auto* details = new QFrame(this);
    details->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(24, 10, 12, 10);
    detailsLayout->addWidget(m_version);
    detailsLayout->addWidget(m_memory);
    detailsLayout->addWidget(m_system);
    detailsLayout->addWidget(m_dataFile);

    m_return = new QPushButton(u"返回(&R)"_s, this);
    m_return->setObjectName(u"returnButton"_s);
    m_statusBar = new ClickableStatusBar({u"Quorvel"_s, unitName, versionText}, {80, 220, 50},
                                         std::move(revealClearData), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(m_product, 0, Qt::AlignHCenter);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(10, 0, 10, 0);
    middle->addWidget(details);
    layout->addLayout(middle, 1);
    layout->addWidget(m_return, 0, Qt::AlignHCenter);
    layout->addWidget(m_statusBar);
    placeCentred(389, 274);

    connect(m_return, &QPushButton::clicked, this, &QWidget::close);
}

QString AboutDialog::serverLine()
{
    const Db::ServerAddress& address = Db::serverAddress();
    // What libpq takes for the parts left empty in the settings: the local server's socket,
    // port 5432, and the login's own name as the user (which the server knows for certain).
    QString user = address.user;
    if (user.isEmpty()) {
        try {
            QSqlQuery current = Db::exec(u"select current_user"_s);
            if (current.next())
                user = current.value(0).toString();
        } catch (const ZtError&) {
            // The line still names the server; the user stays blank.
        }
    }
    const QString host = address.host.isEmpty() ? u"本机"_s : address.host;
    const int port = address.port > 0 ? address.port : 5432;
    return u"数据库服务器：%1  端口：%2  数据库：%3  用户：%4"_s.arg(host).arg(port).arg(address.name, user);
}

QString AboutDialog::memoryLine(quint64 bytes)
{
    // "#,###": digits grouped by threes, and nothing at all for zero.
    const quint64 kilobytes = bytes / 1024;
    const QString figure = kilobytes == 0 ? QString() : QLocale().toString(kilobytes);
    return u"系统内存："_s + figure + u"KB"_s;
}
