#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps the program to one running instance per user and configuration
// folder. The first instance listens on a local socket in the user's private
// runtime folder; a later start connects, asks it to come forward and ends.
// Only a listener of the same user counts: whatever else answers, the
// program starts normally. A socket left behind by a crashed run answers no
// connection, so it is removed and does not block the next start.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // ownUid: the user whose listener counts as the first instance (tests
  // play another user with it).
  explicit SingleInstance(const QString& title, QObject* parent = nullptr, uid_t ownUid = ::getuid());
  ~SingleInstance() override;

  // True when no other instance of this user runs: this one now listens for
  // later starts (when it can). False when another instance runs: it has
  // been asked to come forward.
  bool Claim();

  QString ServerName() const { return name_; }
  // The socket's full path for a title: in SocketFolder(), named after the
  // title and the configuration folder; "" when there is no private folder.
  static QString ServerNameFor(const QString& title);
  // $XDG_RUNTIME_DIR when it is a private folder of the user, else a 0700
  // folder of the user's own in the temporary folder (created when missing);
  // "" when neither can be had.
  static QString SocketFolder();

 signals:
  // A later start asked this instance to restore and raise its main window.
  void ActivationRequested();

 private:
  void acceptConnections();
  QString name_;
  uid_t ownUid_;
  QLocalServer* server_ = nullptr;
};
