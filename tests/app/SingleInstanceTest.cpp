/*
 * Checks the single-instance guard: a first SingleInstance that claims a title listens on a local
 * socket, a second claim under the same title fails and makes the first emit ActivationRequested.
 * The socket's folder and name depend on the title, the configuration folder and the user. Most
 * tests run both sides in this process, while others start the built program headless through
 * QProcess. SetUp points XDG_RUNTIME_DIR at a private temporary folder, and TearDown removes the
 * server and restores or unsets the variable.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>
#include <cstring>

#include "app/SingleInstance.h"
#include "support/TestEnvironment.h"

namespace {

class SingleInstanceTest : public IsolatedTest {
 protected:
  void SetUp() override {
    IsolatedTest::SetUp();
    // Both the value and whether it was set are kept, because an unset variable must be restored
    // by unsetting rather than by setting it empty.
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
  }
  void TearDown() override {
    // Removes any socket file left under the name, so the next test can claim afresh.
    QLocalServer::removeServer(SingleInstance::ServerNameFor("Varnel V6.2"));
    if (hadRuntime_) {
      qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    } else {
      qunsetenv("XDG_RUNTIME_DIR");
    }
    IsolatedTest::TearDown();
  }
  QString RuntimeDir() const { return runtime_.path(); }

  // Leaves a socket file that nobody listens on, as a crashed run does.
  static void LeaveStaleSocket(const QString& path) {
    const QByteArray bytes = path.toLocal8Bit();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The strict comparison leaves room in sun_path for a terminating zero, which the zero-filled
    // addr already holds after the copy.
    ASSERT_LT(static_cast<size_t>(bytes.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding without listen leaves the socket file on disk while connections to it are refused;
    // closing the descriptor does not remove the file.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
  }

  // The real program, headless, with this test's configuration folder.
  QProcess* Program(const QStringList& args = {}) {
    auto* p = new QProcess;
    // processes_ owns each QProcess, so they are deleted with the fixture.
    processes_.emplace_back(p);
    // The environment is read after SetUp set XDG_RUNTIME_DIR, so the child uses this test's
    // runtime folder; with the same configuration folder, the child and this process arrive at the
    // same server name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VARNEL_WINDIR", ConfigDir());
    env.insert("VARNEL_SPLASH_MS", "0");
    p->setProcessEnvironment(env);
    p->setProgram(QString(VARNEL_PROGRAM_DIR) + "/varnel6");
    p->setArguments(args);
    return p;
  }

  // Waits (bounded) until an instance answers on the program's socket.
  static bool WaitUntilListening(QProcess* p) {
    // Makes up to 400 tries of a 100 ms connect plus a 50 ms sleep, about a minute at most, and
    // stops early once the process has ended.
    for (int i = 0; i < 400 && p->state() != QProcess::NotRunning; ++i) {
      QLocalSocket probe;
      probe.connectToServer(SingleInstance::ServerNameFor("Varnel V6.2"));
      if (probe.waitForConnected(100)) return true;
      QThread::msleep(50);
    }
    return false;
  }

  std::vector<std::unique_ptr<QProcess>> processes_;

 private:
  QTemporaryDir runtime_;  // private (0700), as a session's runtime folder is
  QByteArray savedRuntime_;
  bool hadRuntime_ = false;
};

void ProcessEventsFor(QSignalSpy& spy) {
  // Waits in steps of 50 ms, up to 100 of them, for the first emission; spy.wait runs the event
  // loop the first instance needs in order to accept the connection.
  for (int i = 0; i < 100 && spy.isEmpty(); ++i) spy.wait(50);
}

}  // namespace

TEST_F(SingleInstanceTest, SecondClaimAsksTheFirstToComeForward) {
  SingleInstance first("Varnel V6.2");
  QSignalSpy asked(&first, &SingleInstance::ActivationRequested);
  ASSERT_TRUE(first.Claim());
  SingleInstance second("Varnel V6.2");
  EXPECT_FALSE(second.Claim());
  // The request reaches first only while the event loop runs.
  ProcessEventsFor(asked);
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(SingleInstanceTest, TheNameBelongsToTitleAndConfigurationFolder) {
  const QString name = SingleInstance::ServerNameFor("Varnel V6.2");
  EXPECT_TRUE(QFileInfo(name).fileName().startsWith("Varnel V6.2-"));
  EXPECT_NE(name, SingleInstance::ServerNameFor("Other"));
  const QByteArray saved = qgetenv("VARNEL_WINDIR");
  qputenv("VARNEL_WINDIR", QDir(ConfigDir()).filePath("elsewhere").toUtf8());
  // Changing the configuration folder changes the name, so runs with different folders do not
  // block each other.
  EXPECT_NE(SingleInstance::ServerNameFor("Varnel V6.2"), name);
  qputenv("VARNEL_WINDIR", saved);
}

TEST_F(SingleInstanceTest, AStaleSocketFromACrashedRunDoesNotBlock) {
  LeaveStaleSocket(SingleInstance::ServerNameFor("Varnel V6.2"));
  SingleInstance first("Varnel V6.2");
  // The stale file does not stop the first claim, and afterwards the name is live again.
  EXPECT_TRUE(first.Claim());
  SingleInstance second("Varnel V6.2");
  EXPECT_FALSE(second.Claim()) << "the new instance listens in place of the stale socket";
}

TEST_F(SingleInstanceTest, ProgramStartedAgainActivatesTheFirstAndEnds) {
  SingleInstance first("Varnel V6.2");
  QSignalSpy asked(&first, &SingleInstance::ActivationRequested);
  ASSERT_TRUE(first.Claim());
  QProcess* second = Program();
  second->start();
  ASSERT_TRUE(second->waitForFinished(60000));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  // The second program exits normally with 0 after asking the running instance to come forward.
  EXPECT_EQ(second->exitCode(), 0);
  ProcessEventsFor(asked);
  EXPECT_EQ(asked.size(), 1);
}

TEST_F(SingleInstanceTest, ConversionCommandLineEndsBeforeTheGuard) {
  SingleInstance first("Varnel V6.2");
  QSignalSpy asked(&first, &SingleInstance::ActivationRequested);
  ASSERT_TRUE(first.Claim());
  QFile values(QDir(ConfigDir()).filePath("values.txt"));
  ASSERT_TRUE(values.open(QIODevice::WriteOnly));
  values.write("V1.08\r\n");
  values.close();
  QProcess* conversion = Program({"/ARC", "dump", "3", values.fileName()});
  conversion->start();
  ASSERT_TRUE(conversion->waitForFinished(60000));
  EXPECT_EQ(conversion->exitCode(), 0);
  // Two event-loop turns give any connection from the conversion run time to arrive; none should,
  // since the /ARC run ends before the guard is reached.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SingleInstanceTest, TwoProgramsAndACrash) {
  QProcess* a = Program();
  a->start();
  ASSERT_TRUE(a->waitForStarted(60000));
  ASSERT_TRUE(WaitUntilListening(a)) << a->readAllStandardError().toStdString();

  QProcess* b = Program();
  b->start();
  ASSERT_TRUE(b->waitForFinished(60000));
  EXPECT_EQ(b->exitCode(), 0);
  // b exited with 0 while a is still running, so b yielded to a rather than replacing it.
  EXPECT_EQ(a->state(), QProcess::Running) << "the first instance runs on";

  a->kill();  // a crash: the socket file stays behind
  ASSERT_TRUE(a->waitForFinished(60000));

  QProcess* c = Program();
  c->start();
  ASSERT_TRUE(c->waitForStarted(60000));
  EXPECT_TRUE(WaitUntilListening(c)) << "a new start is not blocked by the crashed run";
  EXPECT_EQ(c->state(), QProcess::Running);
  c->kill();
  c->waitForFinished(60000);
}

TEST_F(SingleInstanceTest, TheSocketLiesInTheUsersPrivateRuntimeFolder) {
  // The socket lies directly in the runtime folder set in SetUp.
  EXPECT_EQ(QFileInfo(SingleInstance::ServerNameFor("Varnel V6.2")).path(), RuntimeDir());
  SingleInstance first("Varnel V6.2");
  ASSERT_TRUE(first.Claim());
  EXPECT_TRUE(QFileInfo::exists(first.ServerName()));
}

// Without a usable runtime folder the socket goes to a 0700 folder of the
// user's own in the temporary folder; a runtime folder that others may
// enter is not used.
TEST_F(SingleInstanceTest, FallbackFolderIsTheUsersOwnAndPrivate) {
  // The expected fallback is the temporary folder plus varnel- and the user's numeric id.
  const QString own = QDir::tempPath() + QStringLiteral("/varnel-%1").arg(getuid());
  // The empty entry unsets the variable, and "open" makes the runtime folder 0755 so that others
  // may enter it.
  for (const char* runtime : {"", "open"}) {
    SCOPED_TRACE(runtime);
    if (QByteArray(runtime).isEmpty()) {
      qunsetenv("XDG_RUNTIME_DIR");
    } else {
      ASSERT_EQ(::chmod(RuntimeDir().toLocal8Bit().constData(), 0755), 0);
      qputenv("XDG_RUNTIME_DIR", RuntimeDir().toUtf8());
    }
    EXPECT_EQ(SingleInstance::SocketFolder(), own);
    struct stat st {};
    // lstat does not follow a link, so a symbolic link at that path fails the S_ISDIR check.
    ASSERT_EQ(::lstat(own.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

// A listener that belongs to another user is not an earlier instance: the
// program starts normally and asks it nothing.
TEST_F(SingleInstanceTest, AListenerOfAnotherUserIsNotTheFirstInstance) {
  SingleInstance listener("Varnel V6.2");
  QSignalSpy asked(&listener, &SingleInstance::ActivationRequested);
  ASSERT_TRUE(listener.Claim());

  // The third argument gives a user id other than the caller's, under which the running listener
  // does not count as an earlier instance.
  SingleInstance otherUsersView("Varnel V6.2", nullptr, getuid() + 1);
  EXPECT_TRUE(otherUsersView.Claim());
  // It closed its connection without a word; whatever arrived is handled by now.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(listener.ServerName())) << "the other listener's socket stays";
}

// A socket under the program's name in the shared temporary folder, as
// another user could create it, is not where the program looks.
TEST_F(SingleInstanceTest, ASocketInTheSharedTemporaryFolderIsIgnored) {
  // Uses the guard's socket file name, but placed directly in the shared temporary folder;
  // removeServer first clears any file left there.
  const QString shared = QDir::tempPath() + "/" + QFileInfo(SingleInstance::ServerNameFor("Varnel V6.2")).fileName();
  QLocalServer squatter;
  QLocalServer::removeServer(shared);
  ASSERT_TRUE(squatter.listen(shared));
  SingleInstance first("Varnel V6.2");
  // The claim succeeds, since the guard never looks in the shared folder.
  EXPECT_TRUE(first.Claim());
  squatter.close();
}
