#include "HotKey.h"

#include <QGuiApplication>

#ifdef ZT_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
Display* x11Display()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

constexpr unsigned int kModifiers = ControlMask | Mod1Mask;
} // namespace

HotKey::HotKey(const QString& atomName)
{
    if (Display* display = x11Display())
        m_atom = XInternAtom(display, atomName.toUtf8().constData(), False);
}

HotKey::~HotKey()
{
    Display* display = x11Display();
    if (m_grabbed && display)
        XUngrabKey(display, m_keycode, kModifiers, DefaultRootWindow(display));
}

void HotKey::registerCtrlAltZ()
{
    Display* display = x11Display();
    if (!display)
        return;
    m_keycode = XKeysymToKeycode(display, XK_Z);
    if (m_keycode == 0)
        return;
    // Another program holding the combination makes the grab fail; that is not reported.
    auto* previous = XSetErrorHandler(ignoreXErrors);
    XGrabKey(display, m_keycode, kModifiers, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XSetErrorHandler(previous);
    m_grabbed = true;
}

#else

HotKey::HotKey(const QString&) {}
HotKey::~HotKey() = default;
void HotKey::registerCtrlAltZ() {}

#endif
