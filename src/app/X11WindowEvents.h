#pragma once

#include <QtGlobal>

// The few raw X11 events a window blocked by a sheet still has to hear, read from the events libxcb
// hands to a native event filter. Qt drops them for a blocked window before any widget sees them.
namespace X11WindowEvents {

// The server's numbers the events are recognised by; all zero without an X server (Wayland,
// offscreen), and then no event is recognised.
struct Codes
{
    quint32 protocols = 0;    // the WM_PROTOCOLS atom
    quint32 deleteWindow = 0; // the WM_DELETE_WINDOW atom
    // The X Input extension's major opcode: Qt takes the pointer's presses through XInput 2, which
    // come as generic events of that extension instead of the core ButtonPress.
    quint8 inputExtension = 0;
};

Codes ofServer();

// The window manager asks to close `window`.
bool isCloseRequest(const Codes &codes, const void *event, quint32 window);
// The first (left) pointer button goes down in `window`, as a core or an XInput 2 event.
bool isLeftPress(const Codes &codes, const void *event, quint32 window);

} // namespace X11WindowEvents
