#include "platform/com/NamedEvent.h"

#include "platform/Paths.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <thread>

namespace com {

struct NamedEvent::Shared {
  std::atomic<uint32_t> ready;  // 1 once the creator has set up the rest
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  uint32_t signalled;
  uint32_t holders;
};

namespace {

void lock(pthread_mutex_t* m) {
  // A holder that died with the lock leaves it consistent enough: the flag
  // is a single word.
  if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

template <class Pred>
bool waitFor(Pred done) {
  // Another process is between creating and initialising the object: a
  // matter of microseconds, so a short bounded wait suffices.
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

}  // namespace

NamedEvent::NamedEvent(const QString& name) {
  const QByteArray session =
      QCryptographicHash::hash(QFile::encodeName(Paths::ConfigFolder()), QCryptographicHash::Sha1).toHex().left(12);
  shmName_ = "/" + name.toUtf8() + "." + QByteArray::number(static_cast<qulonglong>(::getuid())) + "." + session;
  for (int attempt = 0; attempt < 5 && !shared_; ++attempt) {
    bool created = true;
    int fd = ::shm_open(shmName_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      created = false;
      fd = ::shm_open(shmName_.constData(), O_RDWR | O_CLOEXEC, 0600);
      if (fd < 0) continue;  // removed meanwhile by its last holder: create it afresh
    }
    if (fd < 0) return;
    if (created) {
      if (::ftruncate(fd, sizeof(Shared)) != 0) {
        ::close(fd);
        ::shm_unlink(shmName_.constData());
        return;
      }
    } else if (!waitFor([fd] {
                 struct stat st {};
                 return ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(sizeof(Shared));
               })) {
      ::close(fd);
      return;
    }
    void* mem = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mem == MAP_FAILED) return;
    auto* s = static_cast<Shared*>(mem);
    if (created) {
      pthread_mutexattr_t ma;
      pthread_mutexattr_init(&ma);
      pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
      pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
      pthread_mutex_init(&s->mutex, &ma);
      pthread_mutexattr_destroy(&ma);
      pthread_condattr_t ca;
      pthread_condattr_init(&ca);
      pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
      pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
      pthread_cond_init(&s->cond, &ca);
      pthread_condattr_destroy(&ca);
      s->signalled = 0;
      s->holders = 0;
      s->ready.store(1, std::memory_order_release);
    } else if (!waitFor([s] { return s->ready.load(std::memory_order_acquire) == 1; })) {
      ::munmap(mem, sizeof(Shared));
      return;
    }
    lock(&s->mutex);
    ++s->holders;
    pthread_mutex_unlock(&s->mutex);
    shared_ = s;
  }
}

NamedEvent::~NamedEvent() {
  if (!shared_) return;
  lock(&shared_->mutex);
  if (--shared_->holders == 0) ::shm_unlink(shmName_.constData());
  pthread_mutex_unlock(&shared_->mutex);
  ::munmap(shared_, sizeof(Shared));
}

void NamedEvent::Set() {
  if (!shared_) return;
  lock(&shared_->mutex);
  shared_->signalled = 1;
  pthread_cond_broadcast(&shared_->cond);
  pthread_mutex_unlock(&shared_->mutex);
}

void NamedEvent::Reset() {
  if (!shared_) return;
  lock(&shared_->mutex);
  shared_->signalled = 0;
  pthread_mutex_unlock(&shared_->mutex);
}

bool NamedEvent::IsSet() const {
  if (!shared_) return false;
  lock(&shared_->mutex);
  const bool set = shared_->signalled != 0;
  pthread_mutex_unlock(&shared_->mutex);
  return set;
}

NamedEvent::WaitResult NamedEvent::Wait(uint32_t timeoutMs) {
  if (!shared_) return WaitResult::Failed;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += timeoutMs / 1000;
  deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  lock(&shared_->mutex);
  while (!shared_->signalled && timeoutMs != 0) {
    int rc = timeoutMs == kInfinite ? pthread_cond_wait(&shared_->cond, &shared_->mutex)
                                    : pthread_cond_timedwait(&shared_->cond, &shared_->mutex, &deadline);
    if (rc == EOWNERDEAD) pthread_mutex_consistent(&shared_->mutex);
    if (rc == ETIMEDOUT) break;
  }
  const bool signalled = shared_->signalled != 0;
  pthread_mutex_unlock(&shared_->mutex);
  return signalled ? WaitResult::Signalled : WaitResult::TimedOut;
}

}  // namespace com
