#include "PrintEngine.h"

#include "Db.h"
#include "Dialogs.h"
#include "PageRenderer.h"
#include "PaperForm.h"
#include "PrintOutput.h"
#include "PrintRequest.h"
#include "TemplateStore.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QPrinter>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

PrintEngine::PrintEngine(const QString& templateName) : m_templateName(templateName)
{
    const StoredTemplate stored = TemplateStore::load(templateName);
    m_vanished = stored.isEmpty();
    // The elements as the designer shows them after reading the template: built-in places
    // and looks, replaced by the stored rows; the page as the designer opens it.
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement element = entry.element;
        if (element.isStored() && stored.rows.contains(element.name))
            applyRow(element, stored.rows.value(element.name));
        m_layout << element;
    }
    m_page = stored.openedPage();
    m_page.picturePath = stored.page.picturePath.trimmed();
}

ComposedPage PrintEngine::compose(const QStringList& texts) const
{
    QList<TemplateElement> elements = m_layout;
    PrintComposition::putRecordTexts(elements, texts);
    return PrintComposition::composePage(m_page, elements);
}

ComposedPage PrintEngine::emptyPage() const
{
    return PrintComposition::composePage(m_page, {});
}

QStringList PrintEngine::fieldsOffPaper() const
{
    QStringList texts(PrintRequest::kSlots, u"000000"_s);
    texts[0] = m_templateName;
    return PrintComposition::fieldsOutsidePage(compose(texts));
}

int PrintEngine::print(QPrinter& printer, const PrintRecords& records, const PageDrawn& pageDrawn,
                       const KeepGoing& keepGoing) const
{
    PageRenderer::Job job(printer);
    m_unencodable.clear();
    // What pageDrawn writes (a log row a page) is committed in groups, at most every 100 ms,
    // rather than waiting for the disk once a page; a job that fails drops its last group.
    std::optional<Db::Transaction> group;
    QElapsedTimer sinceCommit;
    sinceCommit.start();
    for (int index = 0; index < records.count; ++index) {
        if (keepGoing && !keepGoing(index))
            break;
        const QStringList texts = records.texts(index);
        if (texts.isEmpty())
            continue;
        const ComposedPage page = compose(texts);
        for (const QString& number : PrintComposition::unencodableBarcodes(page)) {
            qWarning().noquote() << PrintComposition::unencodableWarning({number});
            if (!m_unencodable.contains(number))
                m_unencodable << number;
        }
        job.addPage(page);
        if (!pageDrawn)
            continue;
        if (!group)
            group.emplace();
        pageDrawn(job.pages());
        if (sinceCommit.elapsed() >= 100) {
            group->commit();
            group.reset();
            sinceCommit.restart();
        }
    }
    job.finish();
    if (group)
        group->commit();
    return job.pages();
}

int PrintEngine::printForUser(QWidget* parent, const PrintRecords& records, bool preview,
                              const PageDrawn& pageDrawn) const
{
    if (records.count <= 0)
        return 0;
    // A template deleted or emptied meanwhile (by another desk, or 清空数据) would print blank
    // pages: say so instead.
    if (m_vanished)
        throw ZtError(u"模板 %1 已被删除或清空（可能是另一台电脑删除了它或执行了清空数据），没有打印。\n"
                      "请重新打开窗口选择模板，或在快递单设计中重新设计这个模板。"_s.arg(m_templateName));
    if (!preview) {
        // Fields off the paper would print cut or not at all: the user decides, 取消 by default.
        const QStringList outside = fieldsOffPaper();
        if (!outside.isEmpty() &&
            !dialogs().question(parent, u"提示"_s,
                                PrintComposition::outsidePageWarning(outside) + u"\n是否继续打印?"_s))
            return 0;
    }
    // Without a printer the user may still print into a PDF folder chosen now.
    if (!preview && !PrintOutput::readyToPrint(parent))
        return 0;
    if (Spooler* spooler = PrintOutput::formSpooler()) {
        // Where the spooler keeps named forms the page size is registered first, once for
        // the job; a refusal (no right to administer the printer) stops here without a word.
        PaperFormSetup form(*spooler, parent);
        if (!form.run(m_page.paperWidth, m_page.paperHeight))
            return 0;
    }

    if (preview) {
        int pages = 0;
        PrintOutput::previewJob(
            parent, m_templateName, emptyPage(),
            [this, &records, &pages](QPrinter& printer) { pages = print(printer, records); });
        for (int page = 1; page <= pages; ++page)
            pageDrawn(page);
        if (!m_unencodable.isEmpty()) {
            dialogs().message(parent, u"提示"_s, PrintComposition::unencodableWarning(m_unencodable),
                              Dialogs::Icon::Warning);
        }
        return pages;
    }

    std::unique_ptr<Dialogs::Progress> progress;
    if (records.count > kPagesWithoutProgress)
        progress = dialogs().progress(parent, u"打印"_s, records.count);
    bool cancelled = false;
    int printed = 0;
    const KeepGoing keepGoing = [&](int done) {
        if (progress && !progress->advance(done, u"正在打印 %1 / %2"_s.arg(done + 1).arg(records.count)))
            cancelled = true;
        return !cancelled;
    };
    // Pages are logged as they come out of the renderer; the job then goes to the printer.
    const QString pdfFile = PrintOutput::printJob(m_templateName, emptyPage(), [&](QPrinter& printer) {
        printed = print(printer, records, pageDrawn, keepGoing);
    });
    progress.reset();
    if (!m_unencodable.isEmpty()) {
        dialogs().message(parent, u"提示"_s, PrintComposition::unencodableWarning(m_unencodable),
                          Dialogs::Icon::Warning);
    }
    if (cancelled)
        tip(parent, u"打印已取消: 已打印 %1 张, 共 %2 张。"_s.arg(printed).arg(records.count));
    if (!pdfFile.isEmpty() && printed > 0)
        PrintOutput::tellPdfFile(parent, pdfFile);
    return printed;
}
