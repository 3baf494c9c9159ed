/*
 * Feeds hand-built X events to X11WindowEvents::isLeftPress and isCloseRequest and checks the
 * answers, with no X connection needed. The builders fill an xcb struct or write bytes at wire
 * offsets, and each gives back the same fixed-size buffer, so one table can mix core, generic and
 * client message events. Each test walks such a table twice per row: once with the known codes and
 * once with empty ones. The tests share only constants, so their order does not matter.
 */
#include "app/X11WindowEvents.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr X11WindowEvents::Codes codes{101, 102, 131};
constexpr quint32 window = 0x2a00005;
constexpr quint32 otherWindow = 0x2a00009;

// Events as libxcb hands them over: 32 bytes of the wire and libxcb's own full sequence number.
using RawEvent = std::array<char, 36>;

template <typename Event> RawEvent raw(const Event &event)
{
    RawEvent bytes{};
    // The event must fit in 36 bytes. The xcb structs passed here take 32, so the sequence number
    // at the end stays zero.
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

RawEvent corePress(quint8 button, quint32 in, bool sent = false)
{
    xcb_button_press_event_t press{};
    // The top bit marks an event that came through SendEvent: 4 becomes 0x84, so a plain
    // comparison with XCB_BUTTON_PRESS would miss it.
    press.response_type = XCB_BUTTON_PRESS | (sent ? 0x80 : 0);
    press.detail = button;
    press.event = in;
    return raw(press);
}

// An XInput 2 device event: the generic event's header, the event type, the button, the window.
RawEvent inputEvent(quint8 extension, quint16 type, quint32 button, quint32 in)
{
    RawEvent bytes{};
    bytes[0] = char(XCB_GE_GENERIC);
    bytes[1] = char(extension);
    // These offsets follow the XInput 2 wire layout; the device, time and root window between them
    // stay zero.
    std::memcpy(bytes.data() + 8, &type, sizeof type);
    std::memcpy(bytes.data() + 16, &button, sizeof button);
    std::memcpy(bytes.data() + 24, &in, sizeof in);
    return bytes;
}

RawEvent clientMessage(quint32 type, quint32 first, quint32 to, quint8 format = 32)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = format;
    message.window = to;
    message.type = type;
    // The value is stored as 32-bit data even when format is 8, so that table row differs from a
    // real request in its format alone.
    message.data.data32[0] = first;
    return raw(message);
}

} // namespace

TEST(X11WindowEvents, ALeftPressIsHeardFromTheCoreAndFromXInputForItsWindowOnly)
{
    constexpr quint16 xiPress = 4, xiRelease = 5, xiMotion = 6;
    struct Case
    {
        const char *name;
        RawEvent event;
        bool press;
    };
    const Case cases[] = {
        {"core left press", corePress(1, window), true},
        {"core press sent by another client", corePress(1, window, true), true},
        {"core right press", corePress(3, window), false},
        {"core press in another window", corePress(1, otherWindow), false},
        {"XInput left press", inputEvent(codes.inputExtension, xiPress, 1, window), true},
        {"XInput middle press", inputEvent(codes.inputExtension, xiPress, 2, window), false},
        {"XInput release", inputEvent(codes.inputExtension, xiRelease, 1, window), false},
        {"XInput motion", inputEvent(codes.inputExtension, xiMotion, 0, window), false},
        {"XInput press in another window", inputEvent(codes.inputExtension, xiPress, 1, otherWindow), false},
        {"another extension's generic event", inputEvent(codes.inputExtension + 1, xiPress, 1, window),
         false},
        {"close request", clientMessage(codes.protocols, codes.deleteWindow, window), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(X11WindowEvents::isLeftPress(codes, c.event.data(), window), c.press);
        // Empty codes may still let a core press through, since it needs no extension number, so
        // the check covers generic events only.
        EXPECT_FALSE(X11WindowEvents::isLeftPress({}, c.event.data(), window) && c.event[0] == XCB_GE_GENERIC)
            << "without the extension's number no generic event is a press";
    }
}

TEST(X11WindowEvents, OnlyTheWindowManagersDeleteRequestForTheWindowIsACloseRequest)
{
    struct Case
    {
        const char *name;
        RawEvent event;
        bool close;
    };
    const Case cases[] = {
        {"delete request", clientMessage(codes.protocols, codes.deleteWindow, window), true},
        {"delete request for another window", clientMessage(codes.protocols, codes.deleteWindow, otherWindow),
         false},
        {"another protocol (take focus)", clientMessage(codes.protocols, 777, window), false},
        {"another message type", clientMessage(555, codes.deleteWindow, window), false},
        {"not 32-bit data", clientMessage(codes.protocols, codes.deleteWindow, window, 8), false},
        {"a press", corePress(1, window), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(X11WindowEvents::isCloseRequest(codes, c.event.data(), window), c.close);
        // With empty codes even the first row must fail: its message type 101 does not match zero.
        EXPECT_FALSE(X11WindowEvents::isCloseRequest({}, c.event.data(), window)) << "no server, no request";
    }
}
