// Chinese for the texts Qt's own windows show (the file dialog, the standard buttons).
#pragma once

class QCoreApplication;

namespace ChineseQtTexts {

// Before the application object exists: dates in Qt's own windows (the file dialog's 修改日期
// column) follow the system's time locale, which on many desks is English or plain C. Unless
// the user has set LC_ALL, the program's dates are Chinese.
void preferChineseDates();

// Installs Qt's Chinese translation and the few texts it lacks (the file dialog's type column
// says "Folder" in every Debian translation), and makes Chinese the default locale.
void install(QCoreApplication& application);

} // namespace ChineseQtTexts
