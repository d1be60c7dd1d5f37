// The print settings window of the designer: paper, margins, orientation, shown fields.
#pragma once

#include "ModalWindow.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TemplateDesigner;

// The print settings of the template open in the designer: which elements are shown and the
// postcodes' character spacing (both applied at once), the margins and paper size in tenths
// of a millimetre and the orientation (applied on OK). Nothing is stored until the designer
// saves.
class PrintSettingsDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit PrintSettingsDialog(TemplateDesigner& designer);

    // Check boxes by the stored key of the element they show or hide.
    QCheckBox* checkBox(const QString& name) const { return m_checks.value(name); }
    // "receiverPostcodeSpacing", "senderPostcodeSpacing", "topMargin", "leftMargin", "paperWidth",
    // "paperHeight".
    QSpinBox* spinBox(const QString& name) const { return m_spins.value(name); }
    QRadioButton* landscapeButton() const { return m_landscape; }
    QRadioButton* portraitButton() const { return m_portrait; }
    QTabWidget* pages() const { return m_pages; }
    QWidget* okButton() const;
    QWidget* cancelButton() const;
    // The sheet as it leaves the printer for the size and orientation chosen now.
    QString sheetSizeText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadOnShow();
    void onOkClicked(); // OK
    void showSheetSize();

    TemplateDesigner& m_designer;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QSpinBox*> m_spins;
    QRadioButton* m_landscape = nullptr;
    QRadioButton* m_portrait = nullptr;
    QLabel* m_sheet = nullptr;
    QWidget* m_ok = nullptr;
    QWidget* m_cancel = nullptr;
    bool m_shown = false;
};
