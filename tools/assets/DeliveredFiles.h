#pragma once

#include <QString>

// The files delivered beside the program: the data file made from the schema, the default
// background picture, the sample form picture and the settings defaults. The build writes
// each one only where it does not exist yet, so a rebuild never overwrites a user's data.
namespace DeliveredFiles {

// Creates an SQLite data file at path from the delivered schema (tables, indexes, default
// template rows). False with a message when it cannot.
bool createDataFile(const QString& path, QString* error = nullptr);

// Draws the default main window background picture and saves it as a JPEG file.
bool drawBackground(const QString& path);

// Draws the blank sample courier form (boxes for the receiver, the sender, the goods, the
// date, postcode digit boxes and tick boxes, in the light colours of a pre-printed form) and
// saves it as a JPEG file. Its fields match the sample template of the delivered data file.
bool drawSampleForm(const QString& path);

// Writes the default values of the settings store that a fresh installation needs.
bool writeSettingsDefaults(const QString& iniPath);

// Writes every delivered file that is missing under the program folder.
bool writeMissing(const QString& programFolder, QString* error = nullptr);

} // namespace DeliveredFiles
