#include "PasswordLayout.h"

#include "Passwords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace PasswordLayout {

void setUp(QWidget* window, const QString& caption, const QString& banner, QGridLayout*& grid,
           QPushButton*& ok, QPushButton*& cancel)
{
    window->setWindowTitle(caption);
    auto* title = new QLabel(banner, window);
    QFont font(u"楷体_GB2312"_s);
    font.setPixelSize(28);
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(u"color: red;"_s);
    title->setAlignment(Qt::AlignCenter);

    grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(1, 1);

    ok = new QPushButton(u"确定(&O)"_s, window);
    cancel = new QPushButton(u"取消(&C)"_s, window);
    ok->setObjectName(u"okButton"_s);
    cancel->setObjectName(u"cancelButton"_s);
    ok->setAutoDefault(true);
    cancel->setAutoDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addSpacing(24);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(36, 20, 36, 20);
    layout->addWidget(title);
    layout->addSpacing(12);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

QComboBox* addOperatorList(QWidget* window, QGridLayout* grid, int row)
{
    auto* label = new QLabel(u"操作员："_s, window);
    auto* list = new QComboBox(window);
    list->setObjectName(u"operatorList"_s);
    list->setAccessibleName(u"操作员"_s);
    list->addItem(Passwords::adminName());
    list->setCurrentIndex(0);
    label->setBuddy(list);
    grid->addWidget(label, row, 0, Qt::AlignRight);
    grid->addWidget(list, row, 1);
    return list;
}

QLineEdit* addPasswordEdit(QWidget* window, QGridLayout* grid, int row, const QString& label,
                           const QString& accessibleName)
{
    auto* caption = new QLabel(label, window);
    auto* edit = new QLineEdit(window);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(u"lineedit-password-character: 42;"_s); // shown as "*"
    edit->setAccessibleName(accessibleName);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0, Qt::AlignRight);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace PasswordLayout
