#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The main window's client area: a picture stretched over the whole panel, with the status
// bar of four centred panels along its bottom edge. Hidden, with its status bar, while no
// picture has loaded.
class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QLabel* statusPanel(int index) const { return m_panels.value(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    QList<QLabel*> m_panels;
};
