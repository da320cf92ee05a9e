#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

class QMimeData;
struct xcb_connection_t;

// Hands the text of the clipboard and of the primary selection to other X11
// programs while this program owns them, in Qt's place, which sends a long
// text slowly, in small parts. It answers the requests for UTF-8 text
// (targets UTF8_STRING and text/plain;charset=utf-8): text kept as UTF-8
// goes as it is, and a long one in parts of the size that the X server and
// readers take in quickest. Every other request (TARGETS, MULTIPLE, STRING,
// other formats, a selection this program does not own) stays Qt's.
class X11SelectionServer : public QObject, public QAbstractNativeEventFilter
{
public:
    // Serves the application's selections when it runs on X11; does
    // nothing on any other platform. The server belongs to the application.
    static void installOnX11();

    // `partBytes`: the largest part of a text sent in one property change;
    // zero for the size that serves readers quickest. Filters the
    // application's native events until destroyed.
    X11SelectionServer(xcb_connection_t* connection, std::uint32_t partBytes, QObject* parent = nullptr);
    ~X11SelectionServer() override;

    X11SelectionServer(const X11SelectionServer&) = delete;
    X11SelectionServer& operator=(const X11SelectionServer&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // For the tests: the requests served, and the texts being handed over
    // in parts.
    int servedCount() const { return m_servedCount; }
    int transferCount() const { return static_cast<int>(m_transfers.size()); }

private:
    using Window = std::uint32_t;
    using Atom = std::uint32_t;

    // One text handed over in parts (ICCCM's INCR): the requestor deletes
    // the property to ask for the next part, and an empty part ends it.
    struct Transfer
    {
        Window requestor;
        Atom property;
        Atom type;
        QByteArray bytes; // the text as it was when asked for
        qsizetype sent;
        QDeadlineTimer deadline; // a requestor that stops asking is left
    };

    bool serveRequest(const void* event);
    bool continueTransfer(const void* event);
    static QByteArray utf8Text(const QMimeData* data);
    void startTransfer(Window requestor, Atom property, Atom type, const QByteArray& bytes);
    // False once the empty part that ends the transfer is out.
    bool sendNextPart(Transfer& transfer);
    void endTransfer(std::vector<Transfer>::iterator transfer);
    void dropStalledTransfers();
    struct Atoms
    {
        Atom clipboard;
        Atom utf8String;
        Atom plainTextUtf8;
        Atom incr;
    };
    static Atoms internAtoms(xcb_connection_t* connection);

    xcb_connection_t* m_connection;
    std::uint32_t m_partBytes;
    Atoms m_atoms;
    std::vector<Transfer> m_transfers;
    int m_servedCount = 0;
    QTimer m_stallCheck;
};
