#include "TdyszForm.h"

#include "TSqhLabel.h"
#include "TemplateElement.h"
#include "TsjkddForm.h"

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

// Check box name and the element it stands for, per group, top to bottom.
struct CheckBoxFor {
    const char16_t* box;
    const char16_t* element;
};
constexpr CheckBoxFor kReceiver[] = {
    {u"suiCheckBox1", u"suiMemo1"}, {u"suiCheckBox16", u"suiMemo16"}, {u"suiCheckBox2", u"suiMemo2"},
    {u"suiCheckBox3", u"suiMemo3"}, {u"suiCheckBox4", u"suiMemo4"},   {u"suiCheckBox17", u"SqhLabel1"},
};
constexpr CheckBoxFor kSender[] = {
    {u"suiCheckBox5", u"suiMemo5"}, {u"suiCheckBox9", u"suiMemo9"}, {u"suiCheckBox6", u"suiMemo6"},
    {u"suiCheckBox7", u"suiMemo7"}, {u"suiCheckBox8", u"suiMemo8"}, {u"suiCheckBox18", u"SqhLabel2"},
};
constexpr CheckBoxFor kOther[] = {
    {u"suiCheckBox10", u"suiMemo10"}, {u"suiCheckBox11", u"suiMemo11"}, {u"suiCheckBox12", u"suiMemo12"},
    {u"suiCheckBox13", u"suiMemo13"}, {u"suiCheckBox14", u"suiMemo14"}, {u"suiCheckBox15", u"suiMemo15"},
    {u"B1CheckBox", u"B1Memo"},       {u"B2CheckBox", u"B2Memo"},       {u"B3CheckBox", u"B3Memo"},
    {u"C1CheckBox", u"C1Memo"},       {u"C2CheckBox", u"C2Memo"},       {u"C3CheckBox", u"C3Memo"},
    {u"C4CheckBox", u"C4Memo"},
};

template <std::size_t N>
void forEachCheck(const CheckBoxFor (&group)[N], const std::function<void(const CheckBoxFor&)>& action)
{
    for (const CheckBoxFor& entry : group)
        action(entry);
}

void forAllChecks(const std::function<void(const CheckBoxFor&)>& action)
{
    forEachCheck(kReceiver, action);
    forEachCheck(kSender, action);
    forEachCheck(kOther, action);
}

QSpinBox* unlimitedSpin(const QString& name, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setSingleStep(1);
    return spin;
}

} // namespace

TdyszForm::TdyszForm(TsjkddForm& designer) : ModalWindow(&designer), m_designer(designer)
{
    setObjectName(u"TdyszForm"_s);
    setWindowTitle(u"打印设置"_s);
    setFont(QFont(u"宋体"_s, 9));

    m_pages = new QTabWidget(this);

    // The display page: shows which elements are shown; it takes no input.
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
        for (const CheckBoxFor& entry : group) {
            auto* check = new QCheckBox(box);
            check->setObjectName(QString::fromUtf16(entry.box));
            m_checks.insert(check->objectName(), check);
            grid->addWidget(check, index % 8, index / 8);
            ++index;
        }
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
    addGroup(u"收件方"_s, kReceiver, u"SuiSpinEdit1"_s);
    addGroup(u"发件方"_s, kSender, u"SuiSpinEdit2"_s);
    addGroup(u"其他"_s, kOther, QString());
    display->setEnabled(false);

    // The page setup page.
    auto* setup = new QWidget;
    setup->setObjectName(u"PageSetupPage"_s);
    auto* form = new QFormLayout;
    const std::pair<const char16_t*, const char16_t*> spins[] = {
        {u"SuiSpinEdit3", u"上 边 距(0.1mm)"},
        {u"SuiSpinEdit4", u"左 边 距(0.1mm)"},
        {u"SuiSpinEdit5", u"纸张宽度(0.1mm)"},
        {u"SuiSpinEdit6", u"纸张高度(0.1mm)"},
    };
    for (const auto& [name, caption] : spins) {
        QSpinBox* spin = unlimitedSpin(QString::fromUtf16(name), setup);
        m_spins.insert(spin->objectName(), spin);
        auto* label = new QLabel(QString::fromUtf16(caption), setup);
        label->setBuddy(spin);
        form->addRow(label, spin);
    }
    m_spins.value(u"SuiSpinEdit3"_s)->setValue(100);
    m_spins.value(u"SuiSpinEdit4"_s)->setValue(100);
    m_spins.value(u"SuiSpinEdit5"_s)->setValue(1480);
    m_spins.value(u"SuiSpinEdit6"_s)->setValue(2100);
    auto* orientation = new QGroupBox(u"纸张方向"_s, setup);
    m_landscape = new QRadioButton(u"横向"_s, orientation);
    m_portrait = new QRadioButton(u"纵向"_s, orientation);
    m_landscape->setChecked(true);
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(m_landscape);
    orientationLayout->addWidget(m_portrait);
    auto* setupLayout = new QVBoxLayout(setup);
    setupLayout->addLayout(form);
    setupLayout->addWidget(orientation);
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
    ok->setObjectName(u"suiButton1"_s);
    auto* cancel = new QPushButton(u"取消"_s, bottom);
    cancel->setObjectName(u"suiButton2"_s);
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
    connect(m_spins.value(u"SuiSpinEdit1"_s), &QSpinBox::valueChanged, this,
            [this](int value) { m_designer.postcodeLabel(0)->setCharSpacing(value); });
    connect(m_spins.value(u"SuiSpinEdit2"_s), &QSpinBox::valueChanged, this,
            [this](int value) { m_designer.postcodeLabel(1)->setCharSpacing(value); });
    connect(ok, &QPushButton::clicked, this, &TdyszForm::suiButton1Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

QWidget* TdyszForm::okButton() const
{
    return m_ok;
}

QWidget* TdyszForm::cancelButton() const
{
    return m_cancel;
}

void TdyszForm::showEvent(QShowEvent* event)
{
    ModalWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TdyszForm::FormShow()
{
    forAllChecks([this](const CheckBoxFor& entry) {
        const TemplateElement element = m_designer.element(QString::fromUtf16(entry.element));
        QCheckBox* check = m_checks.value(QString::fromUtf16(entry.box));
        // The caption is what the element shows now; an ampersand in it is no shortcut.
        QString caption = element.text;
        caption.replace(u"&"_s, u"&&"_s);
        check->setText(caption);
        check->setChecked(element.shown);
    });
    m_checks.value(u"suiCheckBox17"_s)->setText(u"收件方邮编"_s);
    m_checks.value(u"suiCheckBox18"_s)->setText(u"发件方邮编"_s);
    m_spins.value(u"SuiSpinEdit1"_s)->setValue(m_designer.postcodeLabel(0)->CharSpacing());
    m_spins.value(u"SuiSpinEdit2"_s)->setValue(m_designer.postcodeLabel(1)->CharSpacing());

    const TemplatePage& page = m_designer.page();
    m_spins.value(u"SuiSpinEdit3"_s)->setValue(tenthsOfMillimetre(page.topMargin));
    m_spins.value(u"SuiSpinEdit4"_s)->setValue(tenthsOfMillimetre(page.leftMargin));
    m_spins.value(u"SuiSpinEdit5"_s)->setValue(tenthsOfMillimetre(page.paperWidth));
    m_spins.value(u"SuiSpinEdit6"_s)->setValue(tenthsOfMillimetre(page.paperHeight));
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
}

void TdyszForm::suiButton1Click()
{
    forAllChecks([this](const CheckBoxFor& entry) {
        m_designer.setElementShown(QString::fromUtf16(entry.element),
                                   m_checks.value(QString::fromUtf16(entry.box))->isChecked());
    });
    m_designer.setElementShown(u"suiMemo17"_s, m_checks.value(u"suiCheckBox17"_s)->isChecked());
    m_designer.setElementShown(u"suiMemo18"_s, m_checks.value(u"suiCheckBox18"_s)->isChecked());

    TemplatePage& page = m_designer.page();
    page.topMargin = millimetresFromTenths(m_spins.value(u"SuiSpinEdit3"_s)->value());
    page.leftMargin = millimetresFromTenths(m_spins.value(u"SuiSpinEdit4"_s)->value());
    page.paperWidth = millimetresFromTenths(m_spins.value(u"SuiSpinEdit5"_s)->value());
    page.paperHeight = millimetresFromTenths(m_spins.value(u"SuiSpinEdit6"_s)->value());
    page.landscape = m_landscape->isChecked();
    close();
}
