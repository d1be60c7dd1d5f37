#include "Spooler.h"

#include "Db.h"

InMemorySpooler::InMemorySpooler(QString name) : printerName(std::move(name)) {}

bool InMemorySpooler::openPrinter(const QString& name, bool fullAccess, Handle* handle)
{
    if (name != printerName || !mayOpen || (fullAccess && !mayAdminister))
        return false;
    *handle = ++openHandles;
    return true;
}

void InMemorySpooler::closePrinter(Handle) {}

int InMemorySpooler::listBytes(const QList<Form>& list)
{
    int bytes = 0;
    for (const Form& form : list)
        bytes += 40 + 2 * (int(form.name.size()) + 1);
    return bytes;
}

std::optional<QList<Spooler::Form>> InMemorySpooler::enumForms(Handle, int bufferBytes)
{
    if (bufferBytes > 0 && listBytes(forms) > bufferBytes)
        return std::nullopt;
    return forms;
}

bool InMemorySpooler::deleteForm(Handle, const QString& name)
{
    for (qsizetype index = 0; index < forms.size(); ++index) {
        if (forms[index].name == name) {
            forms.removeAt(index);
            return true;
        }
    }
    return false;
}

bool InMemorySpooler::addForm(Handle, const Form& form)
{
    if (refuseAdd)
        return false;
    for (const Form& existing : forms) {
        if (existing.name == form.name)
            return false;
    }
    forms.append(form);
    return true;
}

std::optional<Spooler::DeviceSettings> InMemorySpooler::printerDefaults(Handle)
{
    return defaults;
}

bool InMemorySpooler::setPrinterDefaults(Handle, const DeviceSettings& settings)
{
    if (refuseSetDefaults)
        return false;
    defaults = settings;
    return true;
}

Spooler::DeviceSettings InMemorySpooler::documentProperties(Handle)
{
    if (!documentPropertiesError.isEmpty())
        throw ZtError(documentPropertiesError);
    return defaults.value_or(DeviceSettings{});
}

void InMemorySpooler::resetApplicationPrinter(const DeviceSettings& settings)
{
    application = settings;
    resets.append(settings);
}
