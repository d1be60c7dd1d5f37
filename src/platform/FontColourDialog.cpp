#include "FontColourDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FontColourDialog::FontColourDialog(const QFont& font, const QColor& colour, QWidget* parent)
    : QDialog(parent), m_colour(colour)
{
    setWindowTitle(u"字体"_s);
    m_fonts = new QFontDialog(font, this);
    m_fonts->setWindowFlags(Qt::Widget);
    m_fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // The embedded chooser is a dialog of its own: Escape in it would hide it alone and leave
    // an empty window. It cancels the whole window instead.
    connect(m_fonts, &QDialog::rejected, this, &QDialog::reject);

    auto* colourLabel = new QLabel(u"颜色(&C)："_s, this);
    m_colourButton = new QPushButton(this);
    m_colourButton->setAccessibleName(u"颜色"_s);
    m_colourButton->setFixedWidth(80);
    colourLabel->setBuddy(m_colourButton);
    connect(m_colourButton, &QPushButton::clicked, this, [this] {
        const QColor picked = QColorDialog::getColor(m_colour, this, u"颜色"_s);
        if (picked.isValid()) {
            m_colour = picked;
            showColour();
        }
    });
    showColour();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(colourLabel);
    colourRow->addWidget(m_colourButton);
    colourRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
}

QFont FontColourDialog::chosenFont() const
{
    return m_fonts->currentFont();
}

void FontColourDialog::showColour()
{
    m_colourButton->setStyleSheet(u"background-color: %1;"_s.arg(m_colour.name()));
}
