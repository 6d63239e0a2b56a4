#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>
#include <optional>

#include "platform/FileOwnership.h"
#include "platform/Paths.h"

namespace {
constexpr char kActivate[] = "activate\n";
// Only for talking to an instance that is known to listen; a missing or stale
// socket fails at once.
constexpr int kTalkTimeoutMs = 2000;
}  // namespace

SingleInstance::SingleInstance(const QString& title, QObject* parent, uid_t ownUid)
    : QObject(parent), name_(ServerNameFor(title)), ownUid_(ownUid) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && FileOwnership::IsPrivateFolder(runtime)) return runtime;
  const QString own = QDir::tempPath() + QStringLiteral("/varnel-%1").arg(::getuid());
  // mkdir fails harmlessly when the folder exists; then it must be ours, and
  // one of ours that others may enter is closed to them first.
  const QByteArray path = QFile::encodeName(own);
  ::mkdir(path.constData(), S_IRWXU);
  struct stat st {};
  if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid())
    ::chmod(path.constData(), S_IRWXU);
  return FileOwnership::IsPrivateFolder(own) ? own : QString();
}

QString SingleInstance::ServerNameFor(const QString& title) {
  const QString folder = SocketFolder();
  if (folder.isEmpty()) return QString();
  const QByteArray config = QCryptographicHash::hash(Paths::ConfigFolder().toUtf8(), QCryptographicHash::Sha1);
  return folder + QStringLiteral("/%1-%2").arg(title, QString::fromLatin1(config.toHex().left(12)));
}

namespace {
// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> PeerUid(const QLocalSocket& socket) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
    return std::nullopt;
  return cred.uid;
}
}  // namespace

bool SingleInstance::Claim() {
  // Without a private folder there is no safe meeting place: run unguarded.
  if (name_.isEmpty()) return true;
  {
    QLocalSocket other;
    other.connectToServer(name_);
    if (other.waitForConnected(kTalkTimeoutMs)) {
      // Whatever listens there for another user is not an earlier instance:
      // start normally, and leave its socket alone.
      if (PeerUid(other) != ownUid_) return true;
      other.write(kActivate);
      other.waitForBytesWritten(kTalkTimeoutMs);
      other.disconnectFromServer();
      return false;
    }
  }
  // Nobody answers: whatever socket file is left belongs to a run that ended.
  QLocalServer::removeServer(name_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  // Failing to listen leaves this instance running without the guard.
  server_->listen(name_);
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    // One request per connection; it may already have arrived with the connection.
    auto check = [this, client] {
      if (client->property("handled").toBool()) return;
      if (client->readAll().contains("activate")) {
        client->setProperty("handled", true);
        emit ActivationRequested();
      }
    };
    connect(client, &QLocalSocket::readyRead, this, check);
    connect(client, &QLocalSocket::disconnected, this, [client, check] {
      check();
      client->deleteLater();
    });
    check();
  }
}
