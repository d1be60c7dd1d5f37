// The user guide window (帮助 → 使用说明, F1).
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

// Where the Chinese user guide is: help/guide.zh_CN.md beside the program (a build, a portable
// copy) or ../share/kddprint/help/ from it (the installed program).
namespace UserGuide {

inline constexpr char16_t kRelativePath[] = u"help/guide.zh_CN.md";

// The guide for a program in executableFolder; empty when neither place holds it.
QString find(const QString& executableFolder);
// The guide of the running program (tests may point it at a file with setFile).
QString file();
void setFile(const QString& path); // empty goes back to find()

} // namespace UserGuide

// Shows the user guide in a QTextBrowser beside the program's other windows, which stay usable
// while it is open; Escape or 关闭 closes it. A missing guide file is said in the window.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(const QString& guideFile, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_close = nullptr;
};
