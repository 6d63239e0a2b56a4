#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// Keeps the program to one running instance per user and configuration
// folder. The first instance listens on a local socket named after the
// application title; a later start connects, asks it to come forward and
// ends. A socket left behind by a crashed run answers no connection, so it
// is removed and does not block the next start.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(const QString& title, QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when no other instance runs: this one now listens for later starts.
  // False when another instance runs: it has been asked to come forward.
  bool Claim();

  QString ServerName() const { return name_; }
  // The socket name for a title: the title, the user and the configuration folder.
  static QString ServerNameFor(const QString& title);

 signals:
  // A later start asked this instance to restore and raise its main window.
  void ActivationRequested();

 private:
  void acceptConnections();
  QString name_;
  QLocalServer* server_ = nullptr;
};
