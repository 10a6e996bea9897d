#include "StallingProxy.h"

#include <QTcpServer>
#include <QTcpSocket>

// One client's connection and its connection to the server.
class ProxyPair : public QObject
{
    static constexpr qint64 kMaxPending = 64 * 1024;

public:
    ProxyPair(StallingProxy &proxy, QTcpSocket *client, quint16 serverPort, QObject *parent)
        : QObject(parent)
        , m_proxy(proxy)
        , m_client(client)
        , m_server(new QTcpSocket(this))
        , m_stallRequestsSeen(proxy.m_stallRequests.load())
    {
        m_client->setParent(this);
        // Flow control as a real proxy has it: bytes wait in the kernel, not
        // in this process, so that a stall stops what the client receives.
        for (QTcpSocket *socket : {m_client, m_server})
            socket->setReadBufferSize(kMaxPending);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { forward(m_client, m_server, true); });
        connect(m_server, &QTcpSocket::readyRead, this, [this] { forward(m_server, m_client, false); });
        connect(m_client, &QTcpSocket::bytesWritten, this, [this] { forward(m_server, m_client, false); });
        connect(m_server, &QTcpSocket::bytesWritten, this, [this] { forward(m_client, m_server, true); });
        connect(m_server, &QTcpSocket::connected, this, [this] { forward(m_client, m_server, true); });
        connect(m_client, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        connect(m_server, &QTcpSocket::disconnected, m_client, &QTcpSocket::disconnectFromHost);
        m_server->connectToHost(QHostAddress::LocalHost, serverPort);
    }

private:
    void forward(QTcpSocket *from, QTcpSocket *to, bool fromClient)
    {
        if (fromClient && m_server->state() != QAbstractSocket::ConnectedState && !m_stalled)
            return; // kept until the server's side is up
        if (!m_stalled && to->bytesToWrite() > kMaxPending)
            return; // read again once the other side has taken these
        const QByteArray bytes = from->readAll(); // read even when stalled: the kernel goes on acknowledging
        const bool asked = m_proxy.m_stallRequests.load() != m_stallRequestsSeen;
        if (!m_stalled && (asked || (fromClient && m_proxy.matches(bytes)))) {
            m_stalled = true;
            m_proxy.countStall();
        }
        if (!m_stalled)
            to->write(bytes);
    }

    StallingProxy &m_proxy;
    QTcpSocket *m_client;
    QTcpSocket *m_server;
    const int m_stallRequestsSeen;
    bool m_stalled = false;
};

StallingProxy::StallingProxy(quint16 serverPort)
    : m_serverPort(serverPort)
{
    start();
    while (m_port.load() == 0)
        QThread::msleep(5);
}

StallingProxy::~StallingProxy()
{
    quit();
    wait();
}

void StallingProxy::stallWhenClientSends(const QByteArray &marker)
{
    const std::lock_guard<std::mutex> lock(m_markerMutex);
    m_marker = marker;
}

bool StallingProxy::matches(const QByteArray &clientBytes) const
{
    const std::lock_guard<std::mutex> lock(m_markerMutex);
    return !m_marker.isEmpty() && clientBytes.contains(m_marker);
}

void StallingProxy::run()
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost)) {
        m_port.store(1); // nobody listens there: the client's connection fails
        return;
    }
    QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this, &listener] {
        while (QTcpSocket *client = listener.nextPendingConnection())
            new ProxyPair(*this, client, m_serverPort, &listener); // gone with the listener at the end
    });
    m_port.store(listener.serverPort());
    exec();
}
