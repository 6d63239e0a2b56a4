#pragma once
// A pseudo-terminal pair standing in for a serial device: the program opens
// SlavePath() as its port, the test (or a simulated instrument) plays the
// device on the master side. The pair starts in raw mode, and the helper
// keeps a slave descriptor of its own so that the pair survives the
// program's closing and reopening of the port.
#include <QByteArray>
#include <QString>

class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool IsOpen() const { return master_ >= 0; }
  QString SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }
  // The helper's own slave descriptor: for termios and queue inspection.
  int SlaveFd() const { return slave_; }

  // Device side. Write sends every byte (false on failure).
  bool Write(const QByteArray& bytes);
  // Reads until `count` bytes came or `timeoutMs` passed without any; returns what came.
  QByteArray Read(int count, int timeoutMs = 5000);
  // Whatever is waiting now, without blocking.
  QByteArray ReadAvailable();
  // Bytes received by the program's side and not yet read by it.
  int SlaveQueued() const;

  // Hangs up: closes the master (and the helper's slave descriptor), as when
  // a USB adapter is pulled.
  void HangUp();

 private:
  int master_ = -1;
  int slave_ = -1;
  QString slavePath_;
};
