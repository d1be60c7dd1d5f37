#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// A printer spooler that keeps named paper forms, as the Windows spooler does. The program's
// paper form set-up is written against this interface; CUPS has no named forms (the page size
// goes to the printer directly), so on Linux no spooler of this kind is in use and tests drive
// the set-up with the in-memory spooler below.
class Spooler {
public:
    using Handle = int;

    struct Form {
        QString name;
        QSize size;      // thousandths of a millimetre
        QRect imageable; // the printable area, same unit
        int flags = 0;   // 0: a user form
    };

    // The printer's default or current device settings, reduced to what the set-up touches.
    struct DeviceSettings {
        static constexpr unsigned kFormName = 0x00010000;  // the form name field is valid
        static constexpr unsigned kPaperSize = 0x00000002; // the paper number field is valid
        unsigned fields = 0;
        int paperSize = 0;
        QByteArray formName; // 32 bytes, in the system's multi-byte code page, zero padded
    };

    virtual ~Spooler() = default;

    // The name of the application's current printer (its entry in the printer list).
    virtual QString currentPrinterName() const = 0;
    // Opens a printer; full access asks for the right to administer it. False when refused.
    virtual bool openPrinter(const QString& name, bool fullAccess, Handle* handle) = 0;
    virtual void closePrinter(Handle handle) = 0;
    // The forms (level 1), or nothing when they do not fit in bufferBytes (0: no limit).
    virtual std::optional<QList<Form>> enumForms(Handle handle, int bufferBytes = 0) = 0;
    virtual bool deleteForm(Handle handle, const QString& name) = 0;
    virtual bool addForm(Handle handle, const Form& form) = 0;
    // Level-2 printer information: its default device settings; nothing when it has none.
    virtual std::optional<DeviceSettings> printerDefaults(Handle handle) = 0;
    virtual bool setPrinterDefaults(Handle handle, const DeviceSettings& settings) = 0;
    // The printer's current default settings as the driver reports them. Raises ZtError.
    virtual DeviceSettings documentProperties(Handle handle) = 0;
    // The application printer object's device settings; nothing when it has none or they
    // cannot be locked.
    virtual std::optional<DeviceSettings> applicationSettings() = 0;
    // Drops the application printer's device context and makes a new one with the settings.
    virtual void resetApplicationPrinter(const DeviceSettings& settings) = 0;
};

// A spooler held in memory: one printer, its forms and settings, and switches that make
// each operation fail, for testing the set-up against every failure it handles.
class InMemorySpooler : public Spooler {
public:
    explicit InMemorySpooler(QString printerName = QStringLiteral("测试打印机"));

    QString printerName;
    QList<Form> forms;
    std::optional<DeviceSettings> defaults = DeviceSettings{};
    std::optional<DeviceSettings> application = DeviceSettings{};
    bool mayAdminister = true; // full access granted
    bool mayOpen = true;       // plain access granted
    bool refuseAdd = false;
    bool refuseSetDefaults = false;
    QString documentPropertiesError; // not empty: documentProperties raises it
    int openHandles = 0;
    QList<DeviceSettings> resets; // every reset of the application printer

    QString currentPrinterName() const override { return printerName; }
    bool openPrinter(const QString& name, bool fullAccess, Handle* handle) override;
    void closePrinter(Handle handle) override;
    std::optional<QList<Form>> enumForms(Handle handle, int bufferBytes) override;
    bool deleteForm(Handle handle, const QString& name) override;
    bool addForm(Handle handle, const Form& form) override;
    std::optional<DeviceSettings> printerDefaults(Handle handle) override;
    bool setPrinterDefaults(Handle handle, const DeviceSettings& settings) override;
    DeviceSettings documentProperties(Handle handle) override;
    std::optional<DeviceSettings> applicationSettings() override { return application; }
    void resetApplicationPrinter(const DeviceSettings& settings) override;

    // Bytes the level-1 form list takes: a fixed record per form plus its wide-character name.
    static int listBytes(const QList<Form>& forms);
};
