// The template designer: fields dragged over the form picture; also prints a record.
#pragma once

#include "ModalWindow.h"
#include "OperationLog.h"
#include "PrintRequest.h"
#include "TemplateElement.h"
#include "TemplateStore.h"

#include <QHash>
#include <QList>

class ElementBox;
class FormPicture;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QUndoStack;
class SpacedLabel;

// The waybill template designer: the template's fields laid over the picture of the blank
// form, moved and resized with the mouse, given fonts, and saved. It reads the template name
// (slot 0) and the print switch from the request when it is shown.
class TemplateDesigner : public ModalWindow {
    Q_OBJECT
public:
    TemplateDesigner(LogWriter& log, PrintRequest& request, QWidget* parent = nullptr);

    const QString& templateName() const { return m_templateName; }

    // Every element in designer order (the 25 stored ones, then the two handles), as it is
    // now on screen, with its current text.
    QList<TemplateElement> elements() const;
    TemplateElement element(const QString& name) const;
    // Hides or shows an element (a postcode with its handle), as one step that can be undone.
    void setElementShown(const QString& name, bool shown);
    // The character spacing of postcode 0 or 1, as one step that can be undone.
    void setPostcodeSpacing(int which, int spacing);
    // The two spaced postcode labels: 0 the receiver's, 1 the sender's.
    SpacedLabel* postcodeLabel(int which) const { return m_postcodes[which]; }
    ElementBox* box(const QString& name) const { return m_boxes.value(name); }
    QWidget* elementWidget(const QString& name) const;

    // The page the template prints on: margins, paper size, orientation, picture path.
    TemplatePage& page() { return m_page; }
    const TemplatePage& page() const { return m_page; }

    QWidget* picturePanel() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The red note shown while the barcode field is too narrow for a scanner to read the
    // longest number it is expected to hold (modules under 0.25 mm).
    QLabel* barcodeNote() const { return m_barcodeNote; }
    QPushButton* button(const QString& objectName) const;

    // Moves, resizes, font changes, hiding and spacing while the window is open (Ctrl+Z and
    // Ctrl+Y).
    QUndoStack* undoStack() const { return m_undo; }
    // True when the elements or the page differ from what was loaded or last saved.
    bool hasUnsavedChanges() const;

    // Set while the print button is printing (the preview button's action then prints).
    bool PrintNow = false;

    // The close timer of print mode: started once the record has been output, it closes
    // the window 1 ms later, when the show step is over and the window is up.
    QTimer* closeTimer() const { return m_closeTimer; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadOnShow();
    // Puts the stored template on screen: every element from its built-in state with the
    // stored row over it, the picture and the page; undo and the unsaved-changes question
    // start from there.
    void showTemplate(const StoredTemplate& stored);
    // Reads the template again and shows it, dropping the changes made here.
    void reloadTemplate();
    // Another desk changed (or deleted) the template since it was opened here: says who and
    // when, and lets the user reload it, keep this design under another name, or overwrite.
    // True when this design ended up stored (under this name or another).
    bool resolveConflict(const TemplateVersion& found);
    // Stores this design as a new template; false when the user gave up or it failed.
    bool saveUnderAnotherName();
    // Print mode: put the record's texts into the elements, then compose, output and start
    // the close timer. Runs in the show step after the template has loaded.
    void runPrintMode();

    void onSaveClicked();          // save
    bool saveTemplate();           // false when the save failed (the error has been shown)
    void onPreviewClicked();       // preview (printing)
    void onPrintSettingsClicked(); // print settings
    void onClearPictureClicked();  // clear picture
    void onSetPictureClicked();    // set picture
    void onPrintClicked();         // print (printing)
    void closeAfterPrinting();     // closes the window after print mode
    void chooseElementFont(const QString& name);
    void placeLabelOnHandle(int which);

    void setElement(const TemplateElement& element);
    // Puts the elements into the given places, sizes, fonts and shown states, keeping their
    // texts; the undo stack's steps call it.
    void applyStates(const QList<TemplateElement>& states);
    // Makes the change of the named elements since the last step one step of the undo stack.
    void recordChange(const QStringList& names, const QString& description);
    void nudgeElement(const QString& name, QPoint offset);
    // What a save would store now: the stored elements without their texts, and the page.
    QList<TemplateElement> storedStates() const;
    // What a save stores: the stored elements with their texts.
    QList<TemplateElement> storedElements() const;
    void markSaved();
    void loadPicture(const QString& path);
    void placePanel();
    void updateBarcodeNote();

    LogWriter& m_log;
    PrintRequest& m_request;
    QString m_templateName;
    TemplateVersion m_opened; // the version stored when the template was read or last saved here
    TemplatePage m_page;
    bool m_shown = false;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    FormPicture* m_picture = nullptr;
    QHash<QString, ElementBox*> m_boxes;
    SpacedLabel* m_postcodes[2] = {nullptr, nullptr};
    qint32 m_postcodeColours[2] = {kWindowTextColour, kWindowTextColour};
    QHash<QString, QPushButton*> m_buttons;
    QTimer* m_closeTimer = nullptr;
    QLabel* m_barcodeNote = nullptr;
    QUndoStack* m_undo = nullptr;
    QHash<QString, TemplateElement> m_settled; // each element as the last undo step left it
    QList<TemplateElement> m_savedStates;
    TemplatePage m_savedPage;
};
