#pragma once

#include <QString>

// The system-wide hot key Ctrl+Alt+Z, registered under a global atom. No action is bound to
// it: holding it keeps other programs from receiving the combination while this one runs.
// On X11 it is a passive key grab on the root window; elsewhere registration does nothing.
class HotKey {
public:
    explicit HotKey(const QString& atomName);
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // The atom's number; 0 where the platform has none.
    unsigned long atom() const { return m_atom; }
    // Registers Ctrl+Alt+Z; the outcome is not reported.
    void registerCtrlAltZ();

private:
    unsigned long m_atom = 0;
    int m_keycode = 0;
    bool m_grabbed = false;
};
