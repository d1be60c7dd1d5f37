#pragma once

#include <QString>
#include <QStringList>

// The print hand-off the main window holds for the life of the program. A record window fills
// it (the template name and the record's texts), sets the switches and opens the designer,
// which reads it in its show step; the template list uses it to open a template for design.
struct PrintRequest {
    static constexpr int kSlots = 23;

    // Slot 0: the template name; slots 1 to 21: the record's columns A01 to A18, B1, B2, B3;
    // slot 22: its barcode number A19.
    QStringList Texts = QStringList(kSlots, QString());
    // True: the designer opens to print the record; false: to design the template.
    bool PrintMode = false;
    // With PrintMode: true shows the preview, false prints straight away.
    bool PreviewWanted = false;
};
