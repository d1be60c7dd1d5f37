#pragma once

#include "ModalWindow.h"

#include <QHash>

class QCheckBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TsjkddForm;

// The print settings of the template open in the designer: which elements are shown (for
// display only), the postcodes' character spacing (applied at once), the margins and paper
// size in tenths of a millimetre and the orientation (applied on OK). Nothing is stored until
// the designer saves.
class TdyszForm : public ModalWindow {
    Q_OBJECT
public:
    explicit TdyszForm(TsjkddForm& designer);

    // Check boxes by name ("suiCheckBox1" … "suiCheckBox18", "B1CheckBox" …, "C4CheckBox").
    QCheckBox* checkBox(const QString& name) const { return m_checks.value(name); }
    // "SuiSpinEdit1" … "SuiSpinEdit6".
    QSpinBox* spinBox(const QString& name) const { return m_spins.value(name); }
    QRadioButton* landscapeButton() const { return m_landscape; }
    QRadioButton* portraitButton() const { return m_portrait; }
    QTabWidget* pages() const { return m_pages; }
    QWidget* okButton() const;
    QWidget* cancelButton() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void suiButton1Click(); // OK

    TsjkddForm& m_designer;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QSpinBox*> m_spins;
    QRadioButton* m_landscape = nullptr;
    QRadioButton* m_portrait = nullptr;
    QWidget* m_ok = nullptr;
    QWidget* m_cancel = nullptr;
    bool m_shown = false;
};
