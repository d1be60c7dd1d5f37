#include "PicturePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PicturePanel::PicturePanel(QWidget* parent) : QWidget(parent)
{
    auto* statusBar = new QWidget(this);
    statusBar->setObjectName(u"StatusBar"_s);
    statusBar->setFixedHeight(19);
    statusBar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(statusBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const int widths[] = {80, 300, 200, 50};
    for (int width : widths) {
        auto* panel = new QLabel(statusBar);
        panel->setFixedWidth(width);
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        row->addWidget(panel);
        m_panels << panel;
    }
    // The calendar panel is 50 pixels at least and widens to its whole text ("丙午 马年十一月十九")
    // where the window has room for it.
    m_panels[3]->setMinimumWidth(widths[3]);
    m_panels[3]->setMaximumWidth(QWIDGETSIZE_MAX);
    m_panels[3]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addStretch();
    m_panels[0]->setText(u"Quorvel"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(statusBar);
}

void PicturePanel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PicturePanel::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}
