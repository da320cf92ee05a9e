#include "X11SelectionServer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using namespace std::chrono_literals;

// A requestor that has not asked for the next part for this long has gone
// or hung, and its text is let go (Qt waits as long for its own readers).
constexpr auto StalledTransferTimeout = 5s;
constexpr auto StallCheckInterval = 1s;

// The bytes of a ChangeProperty request ahead of its data, with room for
// the longer length field of BIG-REQUESTS.
constexpr std::uint32_t ChangePropertyHeaderBytes = 28;
constexpr std::uint32_t BytesPerRequestUnit = 4;

constexpr std::uint8_t ByteFormat = 8;
constexpr std::uint8_t LongFormat = 32;

// The MIME type of UTF-8 text, also the name of an X11 target.
constexpr char PlainTextUtf8[] = "text/plain;charset=utf-8";

// The event's kind without the flag set on events sent by SendEvent.
constexpr std::uint8_t EventKindMask = 0x7f;

// The part size that readers took in quickest on Xvfb (docs/PERFORMANCE.md):
// larger parts are slower for the server and the reader alike.
constexpr std::uint32_t PreferredPartBytes = 1 << 20;

std::uint32_t largestPart(xcb_connection_t* connection)
{
    const std::uint32_t requestBytes = xcb_get_maximum_request_length(connection) * BytesPerRequestUnit;
    return std::min(PreferredPartBytes, requestBytes - ChangePropertyHeaderBytes);
}

void notifyRequestor(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                     xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, false, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
}

void watchProperties(xcb_connection_t* connection, xcb_window_t window, bool watch)
{
    const std::uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

void X11SelectionServer::installOnX11()
{
    // Qt's offscreen platform offers the X11 interface too, without a
    // connection to serve from.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 != nullptr && x11->connection() != nullptr)
        new X11SelectionServer(x11->connection(), 0, qGuiApp);
}

X11SelectionServer::X11SelectionServer(xcb_connection_t* connection, std::uint32_t partBytes, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_partBytes(partBytes != 0 ? partBytes : largestPart(connection))
    , m_atoms(internAtoms(connection))
{
    m_stallCheck.setInterval(StallCheckInterval);
    connect(&m_stallCheck, &QTimer::timeout, this, &X11SelectionServer::dropStalledTransfers);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11SelectionServer::~X11SelectionServer()
{
    while (!m_transfers.empty())
        endTransfer(m_transfers.begin());
    xcb_flush(m_connection);
}

// All asked for before any answer is awaited: one round trip at start-up.
X11SelectionServer::Atoms X11SelectionServer::internAtoms(xcb_connection_t* connection)
{
    const std::array<const char*, 4> names = {"CLIPBOARD", "UTF8_STRING", PlainTextUtf8, "INCR"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies {};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, false, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<Atom, names.size()> atoms {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : Atom{XCB_ATOM_NONE};
        std::free(reply);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

bool X11SelectionServer::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & EventKindMask) {
    case XCB_SELECTION_REQUEST:
        return serveRequest(event);
    case XCB_PROPERTY_NOTIFY:
        return continueTransfer(event);
    default:
        return false;
    }
}

bool X11SelectionServer::serveRequest(const void* event)
{
    const auto& request = *static_cast<const xcb_selection_request_event_t*>(event);
    if (request.target != m_atoms.utf8String && request.target != m_atoms.plainTextUtf8)
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QClipboard::Mode mode;
    if (request.selection == m_atoms.clipboard && clipboard->ownsClipboard())
        mode = QClipboard::Clipboard;
    else if (request.selection == XCB_ATOM_PRIMARY && clipboard->ownsSelection())
        mode = QClipboard::Selection;
    else
        return false;
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !data->hasText())
        return false;

    // Clients older than ICCCM 2 name no property: the target stands for it.
    const Atom property = request.property != XCB_ATOM_NONE ? request.property : request.target;
    const QByteArray bytes = utf8Text(data);
    if (static_cast<std::size_t>(bytes.size()) <= m_partBytes) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target,
                            ByteFormat, static_cast<std::uint32_t>(bytes.size()), bytes.constData());
    } else {
        startTransfer(request.requestor, property, request.target, bytes);
    }
    notifyRequestor(m_connection, request, property);
    xcb_flush(m_connection);
    ++m_servedCount;
    return true;
}

QByteArray X11SelectionServer::utf8Text(const QMimeData* data)
{
    // Data that keeps its text as UTF-8 hands it over as it is.
    QByteArray bytes = data->data(QLatin1String(PlainTextUtf8));
    if (bytes.isEmpty())
        bytes = data->text().toUtf8();
    return bytes;
}

void X11SelectionServer::startTransfer(Window requestor, Atom property, Atom type, const QByteArray& bytes)
{
    // A requestor asking again for the same property starts over.
    const auto same = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& transfer) {
        return transfer.requestor == requestor && transfer.property == property;
    });
    if (same != m_transfers.end())
        m_transfers.erase(same);

    // The requestor's deletion of the property asks for each part, so its
    // property changes are watched before the first is made.
    watchProperties(m_connection, requestor, true);
    const auto sizeAtLeast = static_cast<std::uint32_t>(std::min<qsizetype>(bytes.size(), UINT32_MAX));
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, requestor, property, m_atoms.incr, LongFormat, 1,
                        &sizeAtLeast);
    m_transfers.push_back({requestor, property, type, bytes, 0, QDeadlineTimer(StalledTransferTimeout)});
    m_stallCheck.start();
}

bool X11SelectionServer::continueTransfer(const void* event)
{
    const auto& change = *static_cast<const xcb_property_notify_event_t*>(event);
    const auto transfer = std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& candidate) {
        return candidate.requestor == change.window && candidate.property == change.atom;
    });
    if (transfer == m_transfers.end())
        return false;
    if (change.state == XCB_PROPERTY_DELETE) {
        // The empty part ends the transfer: nothing more will be asked.
        if (!sendNextPart(*transfer))
            endTransfer(transfer);
        xcb_flush(m_connection);
    }
    return true;
}

bool X11SelectionServer::sendNextPart(Transfer& transfer)
{
    const auto part = static_cast<std::uint32_t>(std::min<qsizetype>(transfer.bytes.size() - transfer.sent, m_partBytes));
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type,
                        ByteFormat, part, transfer.bytes.constData() + transfer.sent);
    transfer.sent += part;
    transfer.deadline = QDeadlineTimer(StalledTransferTimeout);
    return part != 0;
}

void X11SelectionServer::endTransfer(std::vector<Transfer>::iterator transfer)
{
    const Window requestor = transfer->requestor;
    m_transfers.erase(transfer);
    const bool stillWatched = std::any_of(m_transfers.begin(), m_transfers.end(),
                                          [&](const Transfer& other) { return other.requestor == requestor; });
    if (!stillWatched)
        watchProperties(m_connection, requestor, false);
    if (m_transfers.empty())
        m_stallCheck.stop();
}

void X11SelectionServer::dropStalledTransfers()
{
    for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
        if (transfer->deadline.hasExpired()) {
            endTransfer(transfer);
            transfer = m_transfers.begin();
        } else {
            ++transfer;
        }
    }
    xcb_flush(m_connection);
}
