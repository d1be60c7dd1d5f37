// The picture panel of the template designer.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>

// The picture panel: the scan of the blank form at its own size, or a light blue field of
// 777 x 457 pixels while there is none. Every element is its child, so element positions are
// measured from the picture's top-left corner.
class FormPicture : public QWidget {
public:
    explicit FormPicture(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PicturePanel"));
        setFixedSize(kEmptySize);
    }

    void setPicture(const QImage& picture)
    {
        m_picture = picture;
        setFixedSize(picture.size());
        update();
    }

    // Back to the empty field, as before any picture.
    void clearPicture()
    {
        m_picture = QImage();
        setFixedSize(kEmptySize);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_picture.isNull())
            painter.fillRect(rect(), QColor(128, 128, 255));
        else
            painter.drawImage(0, 0, m_picture);
    }

private:
    static constexpr QSize kEmptySize{777, 457};
    QImage m_picture;
};
