/*
 * Recognises two raw X11 events for a given window: a close request and a left button press.
 * ofServer() asks the X server for the numbers that identify them, and the two tests then compare
 * an event with those numbers without contacting the server again. Each lookup waits for a reply,
 * so the codes are meant to be fetched once and passed in.
 */
#include "app/X11WindowEvents.h"

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr quint8 leftButton = 1;

// XInput 2's button press (XI_ButtonPress) and the start of its event, as it comes on the wire; the
// fields read here all lie in the first 32 bytes, which libxcb leaves where they are.
constexpr quint16 xiButtonPress = 4;
struct XIDeviceEventStart
{
    quint8 responseType;
    quint8 extension;
    quint16 sequence;
    quint32 length;
    quint16 eventType;
    quint16 deviceId;
    quint32 time;
    quint32 detail;
    quint32 root;
    quint32 event;
    quint32 child;
};
// isLeftPress() copies this many bytes straight from the event, so padding or a resized field
// would shift every later field.
static_assert(sizeof(XIDeviceEventStart) == 32);

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

quint8 extensionOpcode(xcb_connection_t *connection, const char *name)
{
    const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, quint16(qstrlen(name)), name);
    xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const quint8 opcode = reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

quint8 eventType(const void *event)
{
    // The top bit marks an event sent by another client. A window manager's close request arrives
    // that way, as 0xa1, and the mask turns it into 0x21, which is XCB_CLIENT_MESSAGE.
    return static_cast<const xcb_generic_event_t *>(event)->response_type & 0x7f;
}

} // namespace

namespace X11WindowEvents {

Codes ofServer()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t *connection = x11->connection();
    return {internAtom(connection, "WM_PROTOCOLS"), internAtom(connection, "WM_DELETE_WINDOW"),
            extensionOpcode(connection, "XInputExtension")};
}

bool isCloseRequest(const Codes &codes, const void *event, quint32 window)
{
    // Without this test, all-zero codes would match a message whose type and first data word are
    // zero.
    if (codes.protocols == XCB_ATOM_NONE || eventType(event) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(event);
    return request->format == 32 && request->type == codes.protocols &&
           request->data.data32[0] == codes.deleteWindow && request->window == window;
}

bool isLeftPress(const Codes &codes, const void *event, quint32 window)
{
    switch (eventType(event)) {
    case XCB_BUTTON_PRESS: {
        const auto *press = static_cast<const xcb_button_press_event_t *>(event);
        return press->detail == leftButton && press->event == window;
    }
    case XCB_GE_GENERIC: {
        XIDeviceEventStart press;
        std::memcpy(&press, event, sizeof press);
        // Generic events of all extensions share one response type, so the opcode has to match
        // before the event type means anything.
        return codes.inputExtension != 0 && press.extension == codes.inputExtension &&
               press.eventType == xiButtonPress && press.detail == leftButton && press.event == window;
    }
    default:
        return false;
    }
}

} // namespace X11WindowEvents
