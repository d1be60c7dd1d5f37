#pragma once

#include <QLabel>

// The spaced label: a plain text label that draws its text with CharSpacing extra pixels
// after every character (used for postcodes, whose digits must meet the boxes of a form).
// It widens itself when the spaced text needs more room and never narrows; an ampersand is
// shown as itself; a disabled label shows its text embossed.
class SpacedLabel : public QLabel {
    Q_OBJECT
public:
    explicit SpacedLabel(QWidget* parent = nullptr);

    int CharSpacing() const { return m_charSpacing; }
    // Repaints only when the value really changes.
    void setCharSpacing(int spacing);
    int LineSpacing() const { return m_lineSpacing; }

    // Widens the label to the width its spaced text needs, if that is more than it has.
    void growToFit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_charSpacing = 0;
    int m_lineSpacing = 0;
};
