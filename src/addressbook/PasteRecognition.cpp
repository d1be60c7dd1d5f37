#include "PasteRecognition.h"

#include "AddressLine.h"
#include "Dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace PasteRecognition {

QPushButton* button(QWidget* window, const Inputs& inputs, const std::function<void()>& filled,
                    QWidget* parent)
{
    auto* paste = new QPushButton(u"粘贴识别"_s, parent ? parent : window);
    paste->setAccessibleName(u"粘贴识别"_s);
    paste->setToolTip(u"把复制的一行收件信息（姓名、电话、地址）识别后填入 (Ctrl+Shift+V)"_s);
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    paste->setFocusPolicy(Qt::NoFocus);
    QObject::connect(paste, &QPushButton::clicked, window, [window, inputs, filled] {
        if (fill(window, QGuiApplication::clipboard()->text(), inputs) && filled)
            filled();
    });
    return paste;
}

bool fill(QWidget* window, const QString& text, const Inputs& inputs)
{
    const ParsedAddress parsed = AddressLine::parse(text.left(1000));
    if (text.trimmed().isEmpty() || parsed.isEmpty()) {
        dialogs().message(window, u"粘贴识别"_s, u"剪贴板中没有可识别的收件信息（姓名、电话、地址）。"_s,
                          Dialogs::Icon::Information);
        return false;
    }
    const QList<std::pair<QLineEdit*, QString>> values{
        {inputs.name, parsed.name},         {inputs.mobile, parsed.mobile},
        {inputs.landline, parsed.landline}, {inputs.address, parsed.address()},
        {inputs.postcode, parsed.postcode}, {inputs.province, parsed.province},
    };
    const QString none = u"（未识别）"_s;
    const auto shown = [&none](const QString& value) { return value.isEmpty() ? none : value; };
    QString understood = u"姓名：%1\n手机：%2\n电话：%3\n省份：%4\n城市：%5\n区县：%6\n地址：%7"_s.arg(
        shown(parsed.name), shown(parsed.mobile), shown(parsed.landline), shown(parsed.province),
        shown(parsed.city), shown(parsed.district), shown(parsed.address()));
    if (!parsed.postcode.isEmpty())
        understood += u"\n邮编：%1"_s.arg(parsed.postcode);
    if (!dialogs().question(
            window, u"粘贴识别"_s,
            u"识别结果：\n\n%1\n\n把识别出的内容填入收货方的输入框吗？（未识别的项不改变）"_s.arg(
                understood)))
        return false;
    for (const auto& [input, value] : values) {
        if (input && !value.isEmpty())
            input->setText(value);
    }
    return true;
}

} // namespace PasteRecognition
