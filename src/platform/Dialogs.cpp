#include "Dialogs.h"

#include "FontColourDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool messageWithAction(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                           const QString& action) override
    {
        QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
        QPushButton* next = box.addButton(action, QMessageBox::ActionRole);
        QPushButton* ok = box.addButton(u"确定"_s, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return box.clickedButton() == next;
    }

    void error(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        parent);
        box.exec();
    }

    bool question(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok;
    }

    SaveChoice askToSave(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
        QPushButton* save = box.addButton(u"保存"_s, QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(u"不保存"_s, QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(u"取消"_s, QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save)
            return SaveChoice::Save;
        if (box.clickedButton() == discard)
            return SaveChoice::Discard;
        return SaveChoice::Cancel;
    }

    int choose(QWidget* parent, const QString& caption, const QString& text,
               const QStringList& buttons) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
        QList<QPushButton*> pushed;
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            const bool wayOut = index == buttons.size() - 1;
            pushed << box.addButton(buttons[index],
                                    wayOut ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        }
        if (!pushed.isEmpty()) {
            box.setDefaultButton(pushed.last());
            box.setEscapeButton(pushed.last());
        }
        box.exec();
        const qsizetype index = pushed.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
        return int(index < 0 ? buttons.size() - 1 : index);
    }

    QString openFileName(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    }

    QString saveFileName(QWidget* parent, const QString& title, const QString& start,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    }

    QString folderName(QWidget* parent, const QString& title, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, title, start);
    }

    bool chooseFont(QWidget* parent, QFont& font, QColor& colour) override
    {
        FontColourDialog dialog(font, colour, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        font = dialog.chosenFont();
        colour = dialog.chosenColour();
        return true;
    }

    bool inputText(QWidget* parent, const QString& caption, const QString& prompt, QString& answer) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, answer, &ok);
        if (ok)
            answer = text;
        return ok;
    }

    void preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override
    {
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(target); });
        dialog.exec();
    }

    std::unique_ptr<Progress> progress(QWidget* parent, const QString& caption, int total) override
    {
        return std::make_unique<ProgressWindow>(parent, caption, total);
    }

private:
    // A window-modal QProgressDialog. Redrawing it and letting the user's events in on every
    // step would cost more than a printed page, so that happens at most every 30 ms.
    class ProgressWindow final : public Progress {
    public:
        ProgressWindow(QWidget* parent, const QString& caption, int total)
            : m_dialog(QString(), u"取消"_s, 0, total, parent)
        {
            m_dialog.setWindowTitle(caption);
            m_dialog.setWindowModality(Qt::WindowModal);
            m_dialog.setMinimumDuration(0);
            m_dialog.setAutoClose(false);
            m_dialog.setAutoReset(false);
            m_dialog.setValue(0);
        }

        bool advance(int done, const QString& text) override
        {
            if (m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < 30 && done < m_dialog.maximum())
                return !m_dialog.wasCanceled();
            m_sinceUpdate.start();
            m_dialog.setLabelText(text);
            // A window-modal progress dialog lets the pending events in on each new value.
            m_dialog.setValue(done);
            return !m_dialog.wasCanceled();
        }

    private:
        QProgressDialog m_dialog;
        QElapsedTimer m_sinceUpdate;
    };

    static QMessageBox::Icon toQt(Icon icon)
    {
        switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }
};

Dialogs*& current()
{
    static Dialogs* installed = nullptr;
    return installed;
}

} // namespace

Dialogs& dialogs()
{
    static QtDialogs qtDialogs;
    return current() ? *current() : qtDialogs;
}

void setDialogs(Dialogs* replacement)
{
    current() = replacement;
}

void tip(QWidget* parent, const QString& text)
{
    dialogs().message(parent, u"提示"_s, text, Dialogs::Icon::Information);
}

QString choosePicture(QWidget* parent, const QString& start)
{
    return dialogs().openFileName(parent, u"选择背景图片..."_s, start,
                                  u"背景图片 (*.jpg *.jpeg *.png *.bmp)"_s);
}
