// The print settings window of the designer: paper, margins, orientation, shown fields.
#include "PrintSettingsDialog.h"

#include "Dialogs.h"
#include "PageRenderer.h"
#include "PrintComposition.h"
#include "SpacedLabel.h"
#include "TemplateDesigner.h"
#include "TemplateElement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// The elements whose check boxes the 显示 page shows, per group, top to bottom. Each check box
// is named after its element's stored key.
using ElementKey = const char16_t*;
// Each key names a check box and is handed to the designer's setElementShown when that box is
// toggled; the order is the order of the boxes.
constexpr ElementKey kReceiver[] = {
    u"suiMemo1", u"suiMemo16", u"suiMemo2", u"suiMemo3", u"suiMemo4", u"SqhLabel1",
};
constexpr ElementKey kSender[] = {
    u"suiMemo5", u"suiMemo9", u"suiMemo6", u"suiMemo7", u"suiMemo8", u"SqhLabel2",
};
// Fourteen keys, so this group fills two columns of the grid: eight, then six.
constexpr ElementKey kOther[] = {
    u"suiMemo10", u"suiMemo11", u"suiMemo12", u"suiMemo13", u"suiMemo14", u"suiMemo15", u"B1Memo",
    u"B2Memo",    u"B3Memo",    u"C1Memo",    u"C2Memo",    u"C3Memo",    u"C4Memo",    u"Barcode1",
};

// Takes the array by reference so its length N is kept and the range loop sees every entry.
template <std::size_t N>
void forEachCheck(const ElementKey (&group)[N], const std::function<void(const ElementKey&)>& action)
{
    for (const ElementKey& entry : group)
        action(entry);
}

// Visits receiver, sender, then other; every key has a box in m_checks, built from the same three
// arrays in the constructor.
void forAllChecks(const std::function<void(const ElementKey&)>& action)
{
    forEachCheck(kReceiver, action);
    forEachCheck(kSender, action);
    forEachCheck(kOther, action);
}

// The full int range means the box never clamps a value it is given; whether a page size or margin
// can be used is checked by pageProblem on 确定.
QSpinBox* unlimitedSpin(const QString& name, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setSingleStep(1);
    return spin;
}

} // namespace

// Builds both tabs, fills the page setup with defaults and connects every box; the designer's own
// values are read in only on the first show.
PrintSettingsDialog::PrintSettingsDialog(TemplateDesigner& designer)
    : ModalWindow(&designer), m_designer(designer)
{
    setClosesOnEscape(true);
    setObjectName(u"PrintSettingsDialog"_s);
    setWindowTitle(u"打印设置"_s);
    setFont(QFont(u"宋体"_s, 9));

    m_pages = new QTabWidget(this);

    // The display page: a check box per field hides or shows it in the designer at once, and
    // the postcode spacing applies at once too; both are stored when the designer saves.
    auto* display = new QWidget;
    display->setObjectName(u"DisplayPage"_s);
    auto* displayLayout = new QHBoxLayout(display);
    // A group lists its boxes top to bottom, in columns of at most eight.
    auto addGroup = [&](const QString& title, const auto& group, const QString& spinName) {
        auto* box = new QGroupBox(title, display);
        auto* column = new QVBoxLayout(box);
        auto* grid = new QGridLayout;
        column->addLayout(grid);
        int index = 0;
        for (const ElementKey& entry : group) {
            auto* check = new QCheckBox(box);
            check->setObjectName(QString::fromUtf16(entry));
            m_checks.insert(check->objectName(), check);
            // Row is index % 8 and column index / 8; the tenth box (index 9) lands in row 1,
            // column 1.
            grid->addWidget(check, index % 8, index / 8);
            ++index;
        }
        // Only the receiver and sender groups pass a spin name; the other group gets no spacing
        // box.
        if (!spinName.isEmpty()) {
            auto* label = new QLabel(u"邮编字间距"_s, box);
            QSpinBox* spin = unlimitedSpin(spinName, box);
            spin->setFixedWidth(64); // room for a few digits, not for the widest integer
            label->setBuddy(spin);
            m_spins.insert(spinName, spin);
            auto* row = new QHBoxLayout;
            row->addWidget(label);
            row->addWidget(spin, 1);
            column->addLayout(row);
        }
        column->addStretch();
        displayLayout->addWidget(box);
    };
    addGroup(u"收件方"_s, kReceiver, u"receiverPostcodeSpacing"_s);
    addGroup(u"发件方"_s, kSender, u"senderPostcodeSpacing"_s);
    addGroup(u"其他"_s, kOther, QString());

    // The page setup page.
    auto* setup = new QWidget;
    setup->setObjectName(u"PageSetupPage"_s);
    auto* form = new QFormLayout;
    // Each pair is a box's object name and its caption; the boxes hold tenths of a millimetre.
    const std::pair<const char16_t*, const char16_t*> spins[] = {
        {u"topMargin", u"上 边 距(0.1mm)"},
        {u"leftMargin", u"左 边 距(0.1mm)"},
        {u"paperWidth", u"纸张宽度(0.1mm)"},
        {u"paperHeight", u"纸张高度(0.1mm)"},
    };
    for (const auto& [name, caption] : spins) {
        QSpinBox* spin = unlimitedSpin(QString::fromUtf16(name), setup);
        m_spins.insert(spin->objectName(), spin);
        auto* label = new QLabel(QString::fromUtf16(caption), setup);
        label->setBuddy(spin);
        form->addRow(label, spin);
    }
    // Defaults of 10 mm margins and a 148 × 210 mm sheet, shown until loadOnShow puts in the
    // designer's page.
    m_spins.value(u"topMargin"_s)->setValue(100);
    m_spins.value(u"leftMargin"_s)->setValue(100);
    m_spins.value(u"paperWidth"_s)->setValue(1480);
    m_spins.value(u"paperHeight"_s)->setValue(2100);
    auto* orientation = new QGroupBox(u"纸张方向"_s, setup);
    m_landscape = new QRadioButton(u"横向"_s, orientation);
    m_portrait = new QRadioButton(u"纵向"_s, orientation);
    m_landscape->setChecked(true);
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(m_landscape);
    orientationLayout->addWidget(m_portrait);
    // Which way round the sheet comes out depends on the size and the orientation together
    // (纵向 on a 230 × 127 mm page is a wide sheet), so the window says it in plain figures.
    m_sheet = new QLabel(setup);
    m_sheet->setObjectName(u"sheetSize"_s);
    auto* setupLayout = new QVBoxLayout(setup);
    setupLayout->addLayout(form);
    setupLayout->addWidget(orientation);
    setupLayout->addWidget(m_sheet);
    setupLayout->addStretch();

    m_pages->addTab(display, u"显示"_s);
    m_pages->addTab(setup, u"页面设置"_s);
    m_pages->setCurrentWidget(setup);

    // The note and the buttons along the bottom.
    auto* bottom = new QWidget(this);
    bottom->setAutoFillBackground(true);
    QPalette white = bottom->palette();
    white.setColor(QPalette::Window, Qt::white);
    bottom->setPalette(white);
    auto* note = new QLabel(u"注意:做任何改动后请确定后再点击保存按钮!!"_s, bottom);
    QPalette red = note->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(red);
    auto* ok = new QPushButton(u"确定"_s, bottom);
    ok->setObjectName(u"okButton"_s);
    auto* cancel = new QPushButton(u"取消"_s, bottom);
    cancel->setObjectName(u"cancelButton"_s);
    m_ok = ok;
    m_cancel = cancel;
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->addWidget(note, 1);
    bottomLayout->addWidget(ok);
    bottomLayout->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(bottom);
    placeCentred(469, 409);

    // The spacing applies at once, also while the window fills the boxes.
    connect(m_spins.value(u"receiverPostcodeSpacing"_s), &QSpinBox::valueChanged, this,
            [this](int value) { m_designer.setPostcodeSpacing(0, value); });
    // Index 1 is the sender's postcode, index 0 above the receiver's; the same indexes are used
    // with postcodeLabel in loadOnShow.
    connect(m_spins.value(u"senderPostcodeSpacing"_s), &QSpinBox::valueChanged, this,
            [this](int value) { m_designer.setPostcodeSpacing(1, value); });
    // Connected before loadOnShow runs, so filling the boxes sends the designer the states it
    // already holds.
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it) {
        connect(it.value(), &QCheckBox::toggled, this,
                [this, name = it.key()](bool shown) { m_designer.setElementShown(name, shown); });
    }
    // The sheet text follows width, height and orientation; the portrait button needs no
    // connection, since toggling one of the two radio buttons also toggles the other.
    connect(m_spins.value(u"paperWidth"_s), &QSpinBox::valueChanged, this,
            &PrintSettingsDialog::showSheetSize);
    connect(m_spins.value(u"paperHeight"_s), &QSpinBox::valueChanged, this,
            &PrintSettingsDialog::showSheetSize);
    connect(m_landscape, &QRadioButton::toggled, this, &PrintSettingsDialog::showSheetSize);
    // Gives the label its text from the defaults before the first show.
    showSheetSize();
    connect(ok, &QPushButton::clicked, this, &PrintSettingsDialog::onOkClicked);
    // 取消 only drops the page setup: shown fields and spacing have already gone to the designer.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* PrintSettingsDialog::okButton() const
{
    return m_ok;
}

QWidget* PrintSettingsDialog::cancelButton() const
{
    return m_cancel;
}

void PrintSettingsDialog::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    // The boxes are filled on the first show only, so showing the window again keeps what the user
    // has changed.
    if (m_shown)
        return;
    m_shown = true;
    loadOnShow();
}

void PrintSettingsDialog::loadOnShow()
{
    forAllChecks([this](const ElementKey& entry) {
        const TemplateElement element = m_designer.element(QString::fromUtf16(entry));
        QCheckBox* check = m_checks.value(QString::fromUtf16(entry));
        // The caption is what the element shows now; an ampersand in it is no shortcut.
        QString caption = element.text;
        // Doubling each ampersand makes the check box show it as text instead of underlining the
        // next letter.
        caption.replace(u"&"_s, u"&&"_s);
        check->setText(caption);
        check->setChecked(element.shown);
    });
    // The postcode and barcode boxes get fixed captions in place of the text their elements show.
    m_checks.value(u"SqhLabel1"_s)->setText(u"收件方邮编"_s);
    m_checks.value(u"SqhLabel2"_s)->setText(u"发件方邮编"_s);
    m_checks.value(u"Barcode1"_s)->setText(u"条码"_s);
    // Setting the value fires valueChanged, which hands the same spacing back to the designer.
    m_spins.value(u"receiverPostcodeSpacing"_s)->setValue(m_designer.postcodeLabel(0)->CharSpacing());
    m_spins.value(u"senderPostcodeSpacing"_s)->setValue(m_designer.postcodeLabel(1)->CharSpacing());

    const TemplatePage& page = m_designer.page();
    // The page's millimetres go into the boxes in their unit of 0.1 mm.
    m_spins.value(u"topMargin"_s)->setValue(tenthsOfMillimetre(page.topMargin));
    m_spins.value(u"leftMargin"_s)->setValue(tenthsOfMillimetre(page.leftMargin));
    m_spins.value(u"paperWidth"_s)->setValue(tenthsOfMillimetre(page.paperWidth));
    m_spins.value(u"paperHeight"_s)->setValue(tenthsOfMillimetre(page.paperHeight));
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
}

QString PrintSettingsDialog::sheetSizeText() const
{
    // The label's current text; empty while the width or height is not positive.
    return m_sheet->text();
}

void PrintSettingsDialog::showSheetSize()
{
    // A page holding only paper and orientation is all layoutFor needs to work out the sheet.
    ComposedPage page;
    page.paperMillimetres = QSizeF(millimetresFromTenths(m_spins.value(u"paperWidth"_s)->value()),
                                   millimetresFromTenths(m_spins.value(u"paperHeight"_s)->value()));
    page.landscape = m_landscape->isChecked();
    // With a zero or negative size no sheet can be laid out, so the label is left empty.
    if (page.paperMillimetres.width() <= 0 || page.paperMillimetres.height() <= 0) {
        m_sheet->clear();
        return;
    }
    // The same page layout the printer is given.
    const QRectF sheet = PageRenderer::layoutFor(page, QPageLayout()).fullRect(QPageLayout::Millimeter);
    m_sheet->setText(u"打印出的纸张：宽 %1 毫米，高 %2 毫米"_s.arg(sheet.width(), 0, 'f', 1)
                         .arg(sheet.height(), 0, 'f', 1));
}

void PrintSettingsDialog::onOkClicked()
{
    // Starting from the designer's page keeps the fields this window does not edit, such as the
    // picture path.
    TemplatePage page = m_designer.page();
    page.topMargin = millimetresFromTenths(m_spins.value(u"topMargin"_s)->value());
    page.leftMargin = millimetresFromTenths(m_spins.value(u"leftMargin"_s)->value());
    page.paperWidth = millimetresFromTenths(m_spins.value(u"paperWidth"_s)->value());
    page.paperHeight = millimetresFromTenths(m_spins.value(u"paperHeight"_s)->value());
    page.landscape = m_landscape->isChecked();
    // A page that cannot be printed is not taken: the message says what is allowed and the
    // setting to correct gets the focus.
    const PageProblem problem = pageProblem(page);
    // An empty field name means the page can be printed.
    if (!problem.field.isEmpty()) {
        // Index 1 is the page setup tab, where every box pageProblem can name is found.
        m_pages->setCurrentIndex(1);
        tip(this, problem.message);
        // The field is a box's object name, so it is looked up in m_spins, which also holds the
        // spacing boxes.
        m_spins.value(problem.field)->setFocus();
        m_spins.value(problem.field)->selectAll();
        return;
    }
    // The designer's page is replaced only once the check has passed; a refused page leaves it as
    // it was.
    m_designer.page() = page;
    close();
}
