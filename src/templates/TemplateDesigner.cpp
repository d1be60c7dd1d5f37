// The template designer: fields dragged over the form picture; also prints a record.
#include "TemplateDesigner.h"

#include "BarcodeDrawing.h"
#include "Db.h"
#include "DesignSteps.h"
#include "Dialogs.h"
#include "ElementBox.h"
#include "FormPicture.h"
#include "PaperForm.h"
#include "PictureFile.h"
#include "PrintComposition.h"
#include "PrintOutput.h"
#include "PrintSettingsDialog.h"
#include "ProgramFolder.h"
#include "SpacedLabel.h"
#include "TemplateStore.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr const char16_t* kHandles[2] = {u"suiMemo17", u"suiMemo18"};
constexpr const char16_t* kPostcodes[2] = {u"SqhLabel1", u"SqhLabel2"};

int postcodeIndex(const QString& name)
{
    for (int which = 0; which < 2; ++which) {
        if (name == QString::fromUtf16(kPostcodes[which]))
            return which;
    }
    return -1;
}

int handleIndex(const QString& name)
{
    for (int which = 0; which < 2; ++which) {
        if (name == QString::fromUtf16(kHandles[which]))
            return which;
    }
    return -1;
}

} // namespace

TemplateDesigner::TemplateDesigner(LogWriter& log, PrintRequest& request, QWidget* parent)
    : ModalWindow(parent), m_log(log), m_request(request)
{
    setObjectName(u"TemplateDesigner"_s);
    setWindowTitle(u"快递单设计"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);

    // The note and the buttons across the top.
    auto* top = new QWidget(this);
    top->setObjectName(u"NotePanel"_s);
    top->setFixedHeight(84);
    top->setAutoFillBackground(true);
    QPalette white = top->palette();
    white.setColor(QPalette::Window, Qt::white);
    top->setPalette(white);
    auto* note =
        new QLabel(u"注意:鼠标成手状时可拖动控件到指定位置,鼠标成双箭头时可改变控件大小,鼠标成手状时双击"
                   "可修改控件字体,控件请不要相互重叠!!"_s,
                   top);
    note->setGeometry(20, 8, 1000, 20);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    // Said while the barcode is too narrow for a scanner (updateBarcodeNote).
    m_barcodeNote = new QLabel(top);
    m_barcodeNote->setObjectName(u"barcodeNote"_s);
    m_barcodeNote->setGeometry(20, 63, 1000, 20);
    m_barcodeNote->setPalette(red);
    m_barcodeNote->hide();
    struct ButtonLayout {
        const char16_t* name;
        const char16_t* caption;
        int x;
        const char16_t* hint;
    };
    const ButtonLayout buttons[] = {
        {u"saveButton", u"保存", 20, u"做任何改动后请点击保存按钮!!"},
        {u"printSettingsButton", u"打印设置", 114, u"注意:打印设置可设置纸张大小"},
        {u"setPictureButton", u"设置图片", 208, u""},
        {u"clearPictureButton", u"清除图片", 302, u"点击清除按钮后,下次登录将清除图片!!"},
        {u"previewButton", u"预览", 396, u""},
        {u"printButton", u"打印", 490, u""},
        {u"exitButton", u"退出", 584, u""},
    };
    for (const ButtonLayout& entry : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(entry.caption), top);
        button->setObjectName(QString::fromUtf16(entry.name));
        button->setGeometry(entry.x, 34, 80, 27);
        button->setToolTip(QString::fromUtf16(entry.hint));
        button->setAutoDefault(false);
        m_buttons.insert(button->objectName(), button);
    }
    connect(button(u"saveButton"_s), &QPushButton::clicked, this, &TemplateDesigner::onSaveClicked);
    connect(button(u"previewButton"_s), &QPushButton::clicked, this, &TemplateDesigner::onPreviewClicked);
    connect(button(u"printSettingsButton"_s), &QPushButton::clicked, this,
            &TemplateDesigner::onPrintSettingsClicked);
    connect(button(u"clearPictureButton"_s), &QPushButton::clicked, this,
            &TemplateDesigner::onClearPictureClicked);
    connect(button(u"setPictureButton"_s), &QPushButton::clicked, this,
            &TemplateDesigner::onSetPictureClicked);
    connect(button(u"printButton"_s), &QPushButton::clicked, this, &TemplateDesigner::onPrintClicked);
    connect(button(u"exitButton"_s), &QPushButton::clicked, this, &QWidget::close);

    m_undo = new QUndoStack(this);
    QAction* undo = m_undo->createUndoAction(this, u"撤销"_s);
    undo->setShortcut(QKeySequence::Undo);
    addAction(undo);
    QAction* redo = m_undo->createRedoAction(this, u"重做"_s);
    // Ctrl+Y on every desktop, besides the desktop's own redo keys (a key twice would be
    // ambiguous and do nothing).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence controlY(Qt::ControlModifier | Qt::Key_Y);
    if (!redoKeys.contains(controlY))
        redoKeys.prepend(controlY);
    redo->setShortcuts(redoKeys);
    addAction(redo);

    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(1);
    connect(m_closeTimer, &QTimer::timeout, this, &TemplateDesigner::closeAfterPrinting);

    // The scrolling area with the picture panel; the canvas only gives the scroll range.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    m_scroll->installEventFilter(this);
    m_canvas = new QWidget;
    m_picture = new FormPicture(m_canvas);
    m_scroll->setWidget(m_canvas);

    for (const BuiltInElement& entry : builtInElements()) {
        const TemplateElement& element = entry.element;
        if (element.kind == ElementKind::Postcode) {
            const int which = postcodeIndex(element.name);
            auto* label = new SpacedLabel(m_picture);
            label->setObjectName(element.name);
            label->setAccessibleName(entry.hint);
            label->setToolTip(entry.hint);
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
            m_postcodes[which] = label;
            setElement(element);
            continue;
        }
        auto* box = new ElementBox(entry, m_picture);
        m_boxes.insert(element.name, box);
        const QString name = element.name;
        if (element.kind == ElementKind::Handle) {
            const int which = handleIndex(name);
            connect(box, &ElementBox::dragFinished, this, [this, which, name] {
                placeLabelOnHandle(which);
                recordChange({name, QString::fromUtf16(kPostcodes[which])}, u"移动邮编"_s);
            });
        } else {
            connect(box, &ElementBox::fontRequested, this, [this, name] { chooseElementFont(name); });
            connect(box, &ElementBox::dragFinished, this,
                    [this, name] { recordChange({name}, u"移动或改变大小"_s); });
            connect(box, &ElementBox::optionChanged, this,
                    [this, name](const QString& description) { recordChange({name}, description); });
        }
        connect(box, &ElementBox::nudgeRequested, this,
                [this, name](QPoint offset) { nudgeElement(name, offset); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_scroll, 1);

    placeCentred(739, 554);
    placePanel();
    setWindowState(windowState() | Qt::WindowMaximized);
    button(u"printSettingsButton"_s)->setFocus();
}

QList<TemplateElement> TemplateDesigner::elements() const
{
    QList<TemplateElement> list;
    for (const BuiltInElement& entry : builtInElements())
        list << element(entry.element.name);
    return list;
}

TemplateElement TemplateDesigner::element(const QString& name) const
{
    if (ElementBox* found = m_boxes.value(name))
        return found->state();
    const int which = postcodeIndex(name);
    if (which < 0)
        return {};
    const SpacedLabel* label = m_postcodes[which];
    TemplateElement result = findElement(name)->element;
    result.left = label->x();
    result.top = label->y();
    result.width = label->width();
    result.height = label->height();
    result.shown = !label->isHidden();
    result.fontFace = label->font().family();
    result.fontSize = label->font().pointSize();
    result.colour = m_postcodeColours[which];
    result.style = styleOf(label->font());
    result.charSpacing = label->CharSpacing();
    result.text = label->text();
    return result;
}

void TemplateDesigner::setElement(const TemplateElement& element)
{
    if (ElementBox* found = m_boxes.value(element.name)) {
        found->setState(element);
        return;
    }
    const int which = postcodeIndex(element.name);
    if (which < 0)
        return;
    SpacedLabel* label = m_postcodes[which];
    label->setGeometry(element.geometry());
    label->setVisible(element.shown);
    label->setFont(element.font());
    m_postcodeColours[which] = element.colour;
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, element.textColour());
    label->setPalette(colours);
    label->setText(element.text);
    label->setCharSpacing(element.charSpacing);
    label->growToFit();
}

void TemplateDesigner::setElementShown(const QString& name, bool shown)
{
    QWidget* widget = elementWidget(name);
    if (!widget)
        return;
    widget->setVisible(shown);
    QStringList changed{name};
    // A postcode's handle comes and goes with it.
    const int which = postcodeIndex(name);
    if (which >= 0) {
        changed << QString::fromUtf16(kHandles[which]);
        m_boxes.value(changed.last())->setVisible(shown);
    }
    recordChange(changed, shown ? u"显示"_s : u"隐藏"_s);
}

void TemplateDesigner::setPostcodeSpacing(int which, int spacing)
{
    m_postcodes[which]->setCharSpacing(spacing);
    recordChange({QString::fromUtf16(kPostcodes[which])}, u"邮编字间距"_s);
}

void TemplateDesigner::applyStates(const QList<TemplateElement>& states)
{
    for (TemplateElement state : states) {
        state.text = element(state.name).text;
        setElement(state);
        m_settled.insert(state.name, withoutText(state));
    }
    updateBarcodeNote();
}

void TemplateDesigner::recordChange(const QStringList& names, const QString& description)
{
    QList<TemplateElement> before;
    QList<TemplateElement> after;
    for (const QString& name : names) {
        const TemplateElement now = withoutText(element(name));
        const TemplateElement was = m_settled.value(name, now);
        if (was == now)
            continue;
        before << was;
        after << now;
    }
    if (after.isEmpty())
        return;
    updateBarcodeNote();
    m_undo->push(new ElementsChange([this](const QList<TemplateElement>& states) { applyStates(states); },
                                    before, after, description));
}

void TemplateDesigner::nudgeElement(const QString& name, QPoint offset)
{
    ElementBox* moved = m_boxes.value(name);
    moved->move(moved->pos() + offset);
    const int which = handleIndex(name);
    if (which >= 0) {
        placeLabelOnHandle(which);
        recordChange({name, QString::fromUtf16(kPostcodes[which])}, u"移动邮编"_s);
    } else {
        recordChange({name}, u"移动"_s);
    }
}

QList<TemplateElement> TemplateDesigner::storedStates() const
{
    QList<TemplateElement> states;
    for (const TemplateElement& each : elements()) {
        if (each.isStored())
            states << withoutText(each);
    }
    return states;
}

void TemplateDesigner::markSaved()
{
    m_savedStates = storedStates();
    m_savedPage = m_page;
}

bool TemplateDesigner::hasUnsavedChanges() const
{
    return m_page != m_savedPage || storedStates() != m_savedStates;
}

QWidget* TemplateDesigner::elementWidget(const QString& name) const
{
    if (ElementBox* found = m_boxes.value(name))
        return found;
    const int which = postcodeIndex(name);
    return which < 0 ? nullptr : m_postcodes[which];
}

QWidget* TemplateDesigner::picturePanel() const
{
    return m_picture;
}

QPushButton* TemplateDesigner::button(const QString& objectName) const
{
    return m_buttons.value(objectName);
}

void TemplateDesigner::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    loadOnShow();
}

bool TemplateDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize) {
        // The window opens maximised after the show step; keep the picture centred.
        placePanel();
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        for (SpacedLabel* label : m_postcodes) {
            if (watched == label) {
                chooseElementFont(label->objectName());
                return true;
            }
        }
    }
    return ModalWindow::eventFilter(watched, event);
}

void TemplateDesigner::loadOnShow()
{
    m_templateName = m_request.Texts.value(0);
    StoredTemplate stored;
    if (!guarded(this, [&] { stored = TemplateStore::load(m_templateName); }))
        return;
    showTemplate(stored);

    if (m_request.PrintMode)
        runPrintMode();

    for (ElementBox* box : std::as_const(m_boxes)) {
        if (box->kind() != ElementKind::Handle)
            box->setReadOnly(false);
    }
}

void TemplateDesigner::showTemplate(const StoredTemplate& stored)
{
    m_opened = stored.version;
    // Every element from its built-in state (a reload drops what was changed here), keeping
    // the text it shows.
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement builtIn = entry.element;
        builtIn.text = element(builtIn.name).text;
        setElement(builtIn);
        if (builtIn.kind == ElementKind::Handle)
            m_boxes.value(builtIn.name)->setVisible(builtIn.shown);
    }
    if (!stored.isEmpty()) {
        for (const BuiltInElement& entry : builtInElements()) {
            const TemplateElement& builtIn = entry.element;
            if (!builtIn.isStored() || !stored.rows.contains(builtIn.name))
                continue;
            TemplateElement current = element(builtIn.name);
            applyRow(current, stored.rows.value(builtIn.name));
            setElement(current);
            const int which = postcodeIndex(builtIn.name);
            if (which >= 0) {
                // The handle sits 20 pixels right of and below its label and shares its fate.
                ElementBox* handle = m_boxes.value(QString::fromUtf16(kHandles[which]));
                handle->move(current.left + 20, current.top + 20);
                handle->setVisible(current.shown);
            }
        }
    }

    // A picture that has gone is skipped silently and its path kept for the next save. One
    // that cannot be read is reported and the template still opens, so that saving it does
    // not lose its page settings.
    m_page.picturePath = stored.page.picturePath.trimmed();
    const QString picture = resolvedPicturePath(m_page.picturePath);
    m_picture->clearPicture();
    if (!picture.isEmpty() && QFileInfo::exists(picture))
        guarded(this, [&] { loadPicture(picture); });
    placePanel();

    const TemplatePage opened = stored.openedPage();
    m_page.topMargin = opened.topMargin;
    m_page.leftMargin = opened.leftMargin;
    m_page.paperWidth = opened.paperWidth;
    m_page.paperHeight = opened.paperHeight;
    m_page.landscape = opened.landscape;

    // Undo starts from the template as loaded, and so does the question on closing.
    m_settled.clear();
    for (const TemplateElement& each : elements())
        m_settled.insert(each.name, withoutText(each));
    m_undo->clear();
    markSaved();
    updateBarcodeNote();
}

void TemplateDesigner::updateBarcodeNote()
{
    const TemplateElement barcode = element(u"Barcode1"_s);
    QString longest = QString::fromUtf16(BarcodeDrawing::kLongestExpectedNumber);
    const QString shown = barcode.text.trimmed();
    if (BarcodeDrawing::code128(shown).width > BarcodeDrawing::code128(longest).width)
        longest = shown;
    const double module = BarcodeDrawing::moduleMillimetres(barcode.width, longest);
    const bool narrow = barcode.shown && module > 0 && module < BarcodeDrawing::kSmallestModuleMillimetres;
    if (narrow) {
        m_barcodeNote->setText(
            u"条码太窄:%1 位的单号每条只有 %2 毫米宽(应不小于 %3 毫米),扫描枪可能读不出,请把条码框拉宽。"_s
                .arg(longest.size())
                .arg(module, 0, 'f', 2)
                .arg(BarcodeDrawing::kSmallestModuleMillimetres, 0, 'f', 2));
    }
    m_barcodeNote->setVisible(narrow);
}

void TemplateDesigner::reloadTemplate()
{
    StoredTemplate stored;
    if (guarded(this, [&] { stored = TemplateStore::load(m_templateName); }))
        showTemplate(stored);
}

bool TemplateDesigner::resolveConflict(const TemplateVersion& found)
{
    QString text;
    if (found.listed) {
        const QString desk = found.desk.trimmed().isEmpty() ? u"另一台电脑"_s : found.desk.trimmed();
        text = u"模板 %1 在您打开之后已被“%2”于 %3 修改。"_s.arg(m_templateName, desk, found.time);
    } else {
        text = u"模板 %1 在您打开之后已被另一台电脑删除。"_s.arg(m_templateName);
    }
    text += u"\n\n重新读取：放弃这里的修改，显示现在保存的模板；\n另存为：把这里的设计保存为另一个模板；\n"
            "覆盖：用这里的设计替换现在保存的模板。"_s;
    const int choice =
        dialogs().choose(this, u"快递单设计"_s, text, {u"重新读取"_s, u"另存为..."_s, u"覆盖"_s, u"取消"_s});
    switch (choice) {
    case 0:
        reloadTemplate();
        return false;
    case 1:
        return saveUnderAnotherName();
    case 2: {
        TemplateStore::SaveResult result;
        if (!guarded(this, [&] {
                result = TemplateStore::save(m_templateName, storedElements(), m_page, std::nullopt,
                                             TemplateStore::Relist::Yes);
            }))
            return false;
        m_opened = result.current;
        markSaved();
        return true;
    }
    default:
        return false;
    }
}

bool TemplateDesigner::saveUnderAnotherName()
{
    QString name;
    if (!dialogs().inputText(this, u"另存为"_s, u"新模板名称："_s, name))
        return false;
    name = name.trimmed();
    if (name.isEmpty()) {
        tip(this, u"请完整输入数据!!"_s);
        return false;
    }
    bool inUse = false;
    if (!guarded(this, [&] { inUse = TemplateStore::nameInUse(name); }))
        return false;
    if (inUse) {
        tip(this, u"已经有相同的名称,请重新输入!!"_s);
        return false;
    }
    TemplateStore::SaveResult result;
    if (!guarded(this, [&] {
            result = TemplateStore::save(name, storedElements(), m_page, TemplateVersion{},
                                         TemplateStore::Relist::Yes);
        }))
        return false;
    if (!result.saved) {
        // Another desk made a template of that name a moment ago.
        tip(this, u"已经有相同的名称,请重新输入!!"_s);
        return false;
    }
    // The design goes on under its new name; the template it came from stays as it was.
    m_templateName = name;
    m_request.Texts[0] = name;
    m_opened = result.current;
    markSaved();
    return true;
}

void TemplateDesigner::closeEvent(QCloseEvent* event)
{
    // Printing a record changes nothing worth keeping; a design with changes asks first.
    if (!m_request.PrintMode && m_shown && hasUnsavedChanges()) {
        switch (dialogs().askToSave(this, u"快递单设计"_s,
                                    u"模板 %1 已经修改,是否保存修改?"_s.arg(m_templateName))) {
        case Dialogs::SaveChoice::Save:
            if (!saveTemplate()) {
                event->ignore();
                return;
            }
            break;
        case Dialogs::SaveChoice::Discard:
            break;
        case Dialogs::SaveChoice::Cancel:
            event->ignore();
            return;
        }
    }
    ModalWindow::closeEvent(event);
}

void TemplateDesigner::runPrintMode()
{
    QList<TemplateElement> states = elements();
    PrintComposition::putRecordTexts(states, m_request.Texts);
    for (const TemplateElement& each : std::as_const(states)) {
        if (each.kind != ElementKind::Handle)
            setElement(each);
    }
    onPreviewClicked();
}

void TemplateDesigner::loadPicture(const QString& path)
{
    QString reason;
    const QImage picture = PictureFile::read(path, &reason);
    if (picture.isNull())
        throw ZtError(u"无法读取图片 %1: %2"_s.arg(QFileInfo(path).fileName(), reason));
    m_picture->setPicture(picture);
}

void TemplateDesigner::placePanel()
{
    // Centred across the area; a picture wider than the area starts at its left edge, so that
    // scrolling reaches every part of it.
    const int left = std::max(0, (m_scroll->width() - m_picture->width()) / 2);
    m_picture->move(left, 0);
    m_canvas->resize(std::max(left + m_picture->width(), 1), m_picture->height());
}

void TemplateDesigner::placeLabelOnHandle(int which)
{
    const ElementBox* handle = m_boxes.value(QString::fromUtf16(kHandles[which]));
    m_postcodes[which]->move(handle->x() - 20, handle->y() - 20);
}

void TemplateDesigner::chooseElementFont(const QString& name)
{
    TemplateElement current = element(name);
    QFont font = current.font();
    // The font dialog lists installed faces only: it is given the face a stored name such as
    // 宋体 stands for, and when that comes back unchanged the stored name is kept.
    const QString installedFace = QFontInfo(font).family();
    font.setFamily(installedFace);
    QColor colour = current.textColour();
    if (!dialogs().chooseFont(this, font, colour))
        return;
    if (font.family() != installedFace)
        current.fontFace = font.family();
    if (font.pointSizeF() > 0)
        current.fontSize = qRound(font.pointSizeF());
    current.style = styleOf(font);
    // An unchanged colour keeps its stored code (a window system colour stays one).
    if (colour != current.textColour())
        current.colour = colourCode(colour);
    setElement(current);
    recordChange({name}, u"修改字体"_s);
}

void TemplateDesigner::onSaveClicked()
{
    saveTemplate();
}

QList<TemplateElement> TemplateDesigner::storedElements() const
{
    QList<TemplateElement> stored;
    for (const TemplateElement& each : elements()) {
        if (each.isStored())
            stored << each;
    }
    return stored;
}

bool TemplateDesigner::saveTemplate()
{
    TemplateStore::SaveResult result;
    if (!guarded(this,
                 [&] { result = TemplateStore::save(m_templateName, storedElements(), m_page, m_opened); }))
        return false;
    if (!result.saved)
        return resolveConflict(result.current);
    m_opened = result.current;
    markSaved();
    return true;
}

void TemplateDesigner::onPreviewClicked()
{
    QPushButton* previewButton = button(u"previewButton"_s);
    previewButton->setEnabled(false);
    // Every composition starts again from what the elements show now.
    const ComposedPage composed = PrintComposition::composePage(m_page, elements());
    const bool print = m_request.PrintMode ? !m_request.PreviewWanted : PrintNow;

    // Fields off the paper would print cut or not at all: the user decides, 取消 by default.
    const QStringList outside = PrintComposition::fieldsOutsidePage(composed);
    if (print && !outside.isEmpty() &&
        !dialogs().question(this, u"提示"_s,
                            PrintComposition::outsidePageWarning(outside) + u"\n是否继续打印?"_s)) {
        if (m_request.PrintMode)
            m_closeTimer->start();
        previewButton->setEnabled(true);
        return;
    }

    if (Spooler* spooler = PrintOutput::formSpooler()) {
        // Where the spooler keeps named forms the page size is registered first; a refusal
        // (no right to administer the printer) stops here without a word.
        PaperFormSetup form(*spooler, this);
        if (!form.run(m_page.paperWidth, m_page.paperHeight)) {
            previewButton->setEnabled(true);
            return;
        }
    }

    if (print && !PrintOutput::readyToPrint(this)) {
        previewButton->setEnabled(true);
        return;
    }
    QString pdfFile;
    const bool done = guarded(this, [&] {
        if (print)
            pdfFile = PrintOutput::print(composed, m_templateName);
        else
            PrintOutput::preview(this, composed, m_templateName);
    });
    if (const QStringList unencodable = PrintComposition::unencodableBarcodes(composed);
        !unencodable.isEmpty()) {
        qWarning().noquote() << PrintComposition::unencodableWarning(unencodable);
        dialogs().message(this, u"提示"_s, PrintComposition::unencodableWarning(unencodable),
                          Dialogs::Icon::Warning);
    }
    if (done && !pdfFile.isEmpty())
        PrintOutput::tellPdfFile(this, pdfFile);
    // A record that could not be printed leaves the window open after the error, as a refused
    // paper form does, rather than closing as though it had been printed.
    if (m_request.PrintMode && done)
        m_closeTimer->start();
    previewButton->setEnabled(true);
}

void TemplateDesigner::onPrintSettingsClicked()
{
    showModal<PrintSettingsDialog>(*this);
    m_log.writeLog(u"打印设置"_s);
}

void TemplateDesigner::onClearPictureClicked()
{
    m_page.picturePath.clear();
    // The store forgets the picture at once, so there is nothing left to save for it; unless
    // another desk changed the template meanwhile, which the user is told of first.
    TemplateStore::SaveResult result;
    if (!guarded(this, [&] { result = TemplateStore::clearPicture(m_templateName, m_opened); }))
        return;
    if (!result.saved) {
        resolveConflict(result.current);
        return;
    }
    m_opened = result.current;
    m_savedPage.picturePath.clear();
}

void TemplateDesigner::onSetPictureClicked()
{
    const QString start = m_page.picturePath.isEmpty() ? ProgramFolder::file(u"jpg/"_s)
                                                       : resolvedPicturePath(m_page.picturePath);
    const QString chosen = choosePicture(this, start);
    if (chosen.isEmpty())
        return;
    guarded(this, [&] {
        loadPicture(chosen);
        m_page.picturePath = QFileInfo(chosen).absoluteFilePath();
        placePanel();
    });
}

void TemplateDesigner::onPrintClicked()
{
    PrintNow = true;
    onPreviewClicked();
    PrintNow = false;
}

void TemplateDesigner::closeAfterPrinting()
{
    close();
}
