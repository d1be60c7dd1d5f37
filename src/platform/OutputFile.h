#pragma once

#include <QByteArray>
#include <QString>

// A file the program writes for the user (an export, a PDF, the goods file, the skipped rows of
// an import), written so that nothing short ever stands under the file's name and nothing of
// the program's own is overwritten:
// - the target is checked first: the data file, its write-ahead log and shared-memory files,
//   the settings file and any database file (a backup) are refused, compared as files and not
//   as spellings of a path, and so is an existing target that is not a regular file;
// - the content goes to a temporary file beside the target, every write checked for its full
//   count;
// - commit() writes it through to the disk and renames it over the target in one step, so the
//   earlier file stays whole until the new one replaces it;
// - a file not committed is removed.
// A symbolic link to a regular file stays a link: the file it points to is replaced.
class OutputFile {
public:
    // Checks the target and creates the temporary file. kind names the file in messages
    // ("无法写入PDF文件 …"). Raises ZtError.
    explicit OutputFile(const QString& target, const QString& kind = QStringLiteral("文件"));
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The temporary file, for writers that write a file by its name; commit() checks what
    // they left there.
    QString temporaryName() const { return m_temporary; }

    // Appends the bytes to the temporary file; ZtError when not all of them were written.
    void write(const QByteArray& bytes);

    // Writes the file through to the disk and renames it over the target. Raises ZtError and
    // removes the temporary file when that fails.
    void commit();

    // Raises ZtError when target must not be written (see above).
    static void checkTarget(const QString& target);

    // The message for a file that could not be written: what went wrong in Chinese, the file
    // as the user named it, then the system's own text. errorNumber is the system's error
    // number (0 when unknown): a full disk, a disk quota or a file-size limit say "磁盘已满".
    static QString failureText(const QString& target, int errorNumber, const QString& systemText = {},
                               const QString& kind = QStringLiteral("文件"));

    // The reason alone: "磁盘已满（No space left on device）".
    static QString failureReason(int errorNumber, const QString& systemText = {});

    // Whether a writer that does not report its failed writes (the PDF writer, the XLSX
    // library) most likely stopped for lack of room: the folder of path, or the temporary
    // folder, is (nearly) full, or the process has a file-size limit.
    static bool roomRanOut(const QString& path);

    // Whether the system's error number means the disk (or the user's share of it) is full.
    static bool isDiskFull(int errorNumber);

private:
    [[noreturn]] void fail(int errorNumber, const QString& systemText = {});
    void discard();

    QString m_target;    // as the user named it, for messages
    QString m_kind;      // what the file is, for messages
    QString m_replaced;  // the file the rename replaces: the target, or the file a link names
    QString m_temporary; // beside m_replaced
    int m_descriptor = -1;
    bool m_committed = false;
};
