#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// Every message box, question, file dialog, font dialog, input box and print preview of the
// program goes through this one interface. The program uses the real Qt dialogs; tests
// install a recorder that notes what was asked and gives the programmed answer.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical };
    // The answers to closing a window with unsaved changes.
    enum class SaveChoice { Save, Discard, Cancel };

    virtual ~Dialogs() = default;

    // A message box with an OK button only.
    virtual void message(QWidget* parent, const QString& caption, const QString& text, Icon icon) = 0;
    // A message box with a button for a next step (action, e.g. "打开文件夹") beside OK; true
    // when the user pressed that button.
    virtual bool messageWithAction(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                                   const QString& action) = 0;
    // The standard error box that shows an error a command did not handle, with its own text.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // OK and Cancel, Cancel preselected; true when the user answered OK.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // 保存, 不保存 and 取消 for a window closing with unsaved changes, 取消 preselected.
    virtual SaveChoice askToSave(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with buttons of its own, in order (at least one); the last is the way out
    // (Escape, closing the box) and is preselected. Gives the index of the button pressed.
    virtual int choose(QWidget* parent, const QString& caption, const QString& text,
                       const QStringList& buttons) = 0;
    // File dialogs; an empty result means the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& start,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& start,
                                 const QString& filter) = 0;
    // A folder chooser; an empty result means the user cancelled.
    virtual QString folderName(QWidget* parent, const QString& title, const QString& start) = 0;
    // The font dialog with colour; false when cancelled, the arguments then stay unchanged.
    virtual bool chooseFont(QWidget* parent, QFont& font, QColor& colour) = 0;
    // An input box; false when cancelled.
    virtual bool inputText(QWidget* parent, const QString& caption, const QString& prompt,
                           QString& answer) = 0;
    // The modal print preview of a job; paint draws its pages onto the printer it is given.
    virtual void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;

    // The progress of long work that the user may stop, shown while it runs.
    class Progress {
    public:
        virtual ~Progress() = default;
        // Shows that done of the total steps are done, with the text (e.g. "正在打印 37 / 500");
        // false once the user has pressed 取消.
        virtual bool advance(int done, const QString& text) = 0;
    };
    // A progress window for total steps with a 取消 button; it closes when the report is dropped.
    virtual std::unique_ptr<Progress> progress(QWidget* parent, const QString& caption, int total) = 0;
};

// The dialogs in force. Set once by the program (the Qt dialogs by default) or by a test.
Dialogs& dialogs();
void setDialogs(Dialogs* replacement); // nullptr restores the Qt dialogs

// Shorthand for the program's own note box: caption "提示", information icon, OK button.
void tip(QWidget* parent, const QString& text);

// The picture dialog the main window and the designer share ("MainOpenDialog"): title
// "选择背景图片...", JPEG, PNG and BMP pictures. An empty result means the user cancelled.
QString choosePicture(QWidget* parent, const QString& start);
