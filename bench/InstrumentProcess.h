#pragma once
// The stand-alone simulated instrument (build/tools/instrument-sim) in a
// process of its own, on a pseudo-terminal linked into a temporary folder.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>

class InstrumentProcess {
 public:
  // `args`: the instrument's options but --link.
  explicit InstrumentProcess(QStringList args) {
    link_ = dir_.filePath("com");
    args << "--link" << link_;
    process_.start(QString(VARNEL_PROGRAM_DIR) + "/../tools/instrument-sim", args);
    process_.waitForStarted();
    // Ready once it printed the device and the hint.
    QByteArray out;
    for (int i = 0; i < 200 && out.count('\n') < 2 && process_.state() == QProcess::Running; ++i) {
      process_.waitForReadyRead(50);
      out += process_.readAllStandardOutput();
    }
    ready_ = out.count('\n') >= 2;
  }
  ~InstrumentProcess() {
    Resume();
    process_.terminate();
    process_.waitForFinished();
  }
  InstrumentProcess(const InstrumentProcess&) = delete;
  InstrumentProcess& operator=(const InstrumentProcess&) = delete;

  bool Ready() const { return ready_; }
  // Stops and resumes the process: while stopped no request is answered,
  // as with a unit unplugged, and the line stays open.
  void Pause() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
  void Resume() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }
  QString Path() const { return link_; }
  // A command on the instrument's standard input; true once acknowledged.
  bool Command(const QByteArray& line) {
    process_.readAllStandardOutput();
    process_.write(line + '\n');
    process_.waitForBytesWritten();
    QByteArray out;
    for (int i = 0; i < 100 && !out.contains('\n') && process_.state() == QProcess::Running; ++i) {
      process_.waitForReadyRead(50);
      out += process_.readAllStandardOutput();
    }
    return out.contains('\n');
  }

 private:
  QTemporaryDir dir_;
  QString link_;
  QProcess process_;
  bool ready_ = false;
};
