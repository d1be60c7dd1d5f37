#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running copy per desktop: the first start holds a lock named after the application
// title; a later start finds it held.
class SingleInstance {
public:
    explicit SingleInstance(const QString& title);
    ~SingleInstance();

    // True when no other copy runs; this copy then holds the lock until it ends.
    bool claim();

private:
    std::unique_ptr<QLockFile> m_lock;
};
