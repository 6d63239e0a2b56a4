#include "app/SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include "platform/Paths.h"

namespace {
constexpr char kActivate[] = "activate\n";
// Only for talking to an instance that is known to listen; a missing or stale
// socket fails at once.
constexpr int kTalkTimeoutMs = 2000;
}  // namespace

SingleInstance::SingleInstance(const QString& title, QObject* parent)
    : QObject(parent), name_(ServerNameFor(title)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerNameFor(const QString& title) {
  const QByteArray folder = QCryptographicHash::hash(Paths::ConfigFolder().toUtf8(), QCryptographicHash::Sha1);
  return QStringLiteral("%1-%2-%3").arg(title).arg(getuid()).arg(QString::fromLatin1(folder.toHex().left(12)));
}

bool SingleInstance::Claim() {
  {
    QLocalSocket other;
    other.connectToServer(name_);
    if (other.waitForConnected(kTalkTimeoutMs)) {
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
