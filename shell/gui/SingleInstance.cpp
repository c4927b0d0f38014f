#include "shell/gui/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace tunola {

namespace {

    // The socket file is private to the user already; this also holds where another user got to
    // create the name first (a shared temporary folder), on both ends of the connection.
    bool peerIsThisUser(qintptr descriptor)
    {
        ucred cred {};
        socklen_t length = sizeof cred;
        return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0
            && cred.uid == ::getuid();
    }

} // namespace

QString singleInstanceName(const QString& suffix)
{
    return QStringLiteral("tunola-editor-%1%2").arg(::getuid()).arg(suffix);
}

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QString& commandLine, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsThisUser(socket.socketDescriptor()))
        return false;
    // Length-prefixed UTF-8, so a partial read is never taken for a whole path.
    const QByteArray body = commandLine.toUtf8();
    QByteArray packet = QByteArray::number(body.size()) + '\n' + body;
    socket.write(packet);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running editor answers once it has the whole message.
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered handOver(): the socket is what a crashed run left behind.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Nothing is taken from the socket until the whole message is there.
                const QByteArray data = socket->peek(socket->bytesAvailable());
                const qsizetype nl = data.indexOf('\n');
                if (nl < 0) {
                    if (data.size() > 12)
                        socket->abort();
                    return;
                }
                bool ok = false;
                const qsizetype length = data.left(nl).toLongLong(&ok);
                if (!ok || nl > 12 || length < 0 || length > 64 * 1024) {
                    socket->abort();
                    return;
                }
                if (data.size() - nl - 1 < length)
                    return;
                socket->read(nl + 1);
                const QByteArray body = socket->read(length);
                socket->write("ok\n");
                socket->flush();
                // Opening a document runs nested event loops, in which this socket may go away:
                // the command line is acted on once this handler has returned.
                QTimer::singleShot(
                    0, this, [this, text = QString::fromUtf8(body)] { Q_EMIT commandLineReceived(text); });
            });
        }
    });
    return true;
}

} // namespace tunola
