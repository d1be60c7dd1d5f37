#include "PaperForm.h"

#include "Db.h"
#include "Dialogs.h"

#include <QStringEncoder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int kFormListBuffer = 31968;

QByteArray formNameField()
{
    QStringEncoder gbk("GBK");
    QByteArray bytes = gbk.encode(PaperFormSetup::formName());
    bytes = bytes.left(31);
    bytes.append(QByteArray(32 - bytes.size(), '\0'));
    return bytes;
}
} // namespace

PaperFormSetup::PaperFormSetup(Spooler& spooler, QWidget* messageParent)
    : m_spooler(spooler), m_parent(messageParent)
{
}

QString PaperFormSetup::formName()
{
    return u"Quorvel快递打印"_s;
}

QSize PaperFormSetup::formSize(double widthMm, double heightMm)
{
    return {int(std::lround(widthMm * 1000)), int(std::lround(heightMm * 1000))};
}

bool PaperFormSetup::run(double widthMm, double heightMm)
{
    if (!OpenPrinterFullAccess() || !AddPaperForm(formSize(widthMm, heightMm)) || !SetDefaultPaper()) {
        if (m_open)
            m_spooler.closePrinter(m_handle);
        m_open = false;
        return false;
    }
    m_spooler.closePrinter(m_handle);
    m_open = false;
    CheckFormAndReadPaperNumber();
    SelectFormOnApplicationPrinter();
    return true;
}

bool PaperFormSetup::OpenPrinterFullAccess()
{
    m_printer = m_spooler.currentPrinterName();
    m_open = m_spooler.openPrinter(m_printer, true, &m_handle);
    return m_open;
}

bool PaperFormSetup::AddPaperForm(const QSize& size)
{
    m_formCount = 0;
    if (const auto forms = m_spooler.enumForms(m_handle)) {
        m_formCount = int(forms->size());
        // An old form of this name is replaced, whatever its size.
        if (m_spooler.deleteForm(m_handle, formName()))
            --m_formCount;
    }
    Spooler::Form form{formName(), size, QRect(0, 0, size.width(), size.height()), 0};
    return m_spooler.addForm(m_handle, form);
}

bool PaperFormSetup::SetDefaultPaper()
{
    std::optional<Spooler::DeviceSettings> settings = m_spooler.printerDefaults(m_handle);
    if (!settings)
        return false;
    settings->fields |= Spooler::DeviceSettings::kFormName | Spooler::DeviceSettings::kPaperSize;
    // Forms are numbered from 1 in listing order and the new one is last.
    settings->paperSize = m_formCount + 1;
    return m_spooler.setPrinterDefaults(m_handle, *settings);
}

void PaperFormSetup::CheckFormAndReadPaperNumber()
{
    m_paperNumber = 0;
    Spooler::Handle handle = 0;
    const bool opened = m_spooler.openPrinter(m_printer, false, &handle);
    if (!opened)
        dialogs().message(m_parent, u"快递单打印"_s, u"无法打开打印机设置纸张,"_s + m_printer + u"！"_s,
                          Dialogs::Icon::Critical);
    try {
        bool found = false;
        if (opened) {
            if (const auto forms = m_spooler.enumForms(handle, kFormListBuffer)) {
                found = std::any_of(forms->cbegin(), forms->cend(),
                                    [](const Spooler::Form& form) { return form.name == formName(); });
            }
        }
        if (!found)
            dialogs().message(m_parent, u"快递单打印"_s,
                              u"请在发票打印机的打印首选项里将纸张类型设置为'Quorvel快递打印'"_s,
                              Dialogs::Icon::Warning);
        if (!opened)
            throw ZtError(u"无法打开打印机 "_s + m_printer);
        m_paperNumber = m_spooler.documentProperties(handle).paperSize;
    } catch (const ZtError& error) {
        dialogs().message(m_parent, u"快递单打印"_s, u"打印机设置失败\r"_s + error.message(),
                          Dialogs::Icon::Critical);
    }
    if (opened)
        m_spooler.closePrinter(handle);
}

void PaperFormSetup::SelectFormOnApplicationPrinter()
{
    std::optional<Spooler::DeviceSettings> settings = m_spooler.applicationSettings();
    if (!settings)
        return;
    settings->fields |= Spooler::DeviceSettings::kFormName | Spooler::DeviceSettings::kPaperSize;
    // Without a paper number read back, the form just added is selected by its place.
    settings->paperSize = m_paperNumber > 0 ? m_paperNumber : m_formCount + 1;
    settings->formName = formNameField();
    m_spooler.resetApplicationPrinter(*settings);
}
