#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy per user and per display: the first start holds a lock named after the
// application title, the user, the computer and the display, in the user's own runtime folder;
// a later start of the same user on the same display finds it held. Another user, the same
// user on another display, or on another computer sharing the home folder, has a lock of
// their own.
class SingleInstance {
public:
    enum class Outcome {
        Claimed,        // no other copy runs; this copy holds the lock until it ends
        AlreadyRunning, // another live copy holds the lock
        Failed          // the lock could not be made at all; reason() says why
    };

    // hostName: the computer's name as the lock knows it; empty for this computer's own name.
    explicit SingleInstance(const QString& title, const QString& hostName = {});
    ~SingleInstance();

    Outcome claim();
    // Why the claim failed, in words for the user.
    QString reason() const { return m_reason; }
    // The lock file (empty when no folder was fit to hold it).
    QString lockPath() const;

    // The folder for the lock: XDG_RUNTIME_DIR when it is a folder of this user that no one
    // else may write into, otherwise a folder of our own in the user's cache folder. Empty,
    // with the reason, when neither can be had.
    static QString lockFolder(QString* reason);

private:
    QString m_title;
    QString m_hostName;
    QString m_reason;
    std::unique_ptr<QLockFile> m_lock;
};
