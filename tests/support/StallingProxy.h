#pragma once

#include <QByteArray>
#include <QThread>

#include <atomic>
#include <mutex>

// A TCP proxy in front of the test server that can stop forwarding while it
// goes on reading both sides, so that the kernel keeps acknowledging every
// byte and every keepalive: what a hung proxy, firewall or server looks like
// to a client. It runs in a thread of its own, since the client under test
// blocks its thread in the driver.
class StallingProxy : public QThread
{
public:
    explicit StallingProxy(quint16 serverPort);
    ~StallingProxy() override;

    quint16 port() const { return m_port.load(); }
    /// The connection whose client sends `marker` stops forwarding from
    /// those bytes on (they are not passed either); others go on.
    void stallWhenClientSends(const QByteArray &marker);
    /// Every connection open now stops forwarding (later ones do not).
    void stallNow() { ++m_stallRequests; }
    /// How many connections stalled so far.
    int stalls() const { return m_stalls.load(); }

protected:
    void run() override;

private:
    friend class ProxyPair;
    bool matches(const QByteArray &clientBytes) const;
    void countStall() { ++m_stalls; }

    const quint16 m_serverPort;
    std::atomic<quint16> m_port{0};
    std::atomic<int> m_stalls{0};
    std::atomic<int> m_stallRequests{0};
    mutable std::mutex m_markerMutex;
    QByteArray m_marker;
};
