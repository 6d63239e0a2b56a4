// One request/reply exchange through the serial-port control on a
// pseudo-terminal: send 8 bytes, the far end answers 9 bytes at once, wait for
// them and extract them. The wait is woken by the received-bytes event, not
// by polling.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "bench/Runs.h"
#include "controls/serialport/KSSerialCommsIds.h"
#include "platform/com/ModuleServer.h"
#include "platform/com/ObjectFactory.h"
#include "support/PtyPair.h"

namespace {

// The far end: answers every 8-byte request with 9 bytes in one write.
class Responder {
 public:
  explicit Responder(PtyPair& pty) : pty_(pty), thread_([this] { run(); }) {}
  ~Responder() {
    stop_ = true;
    thread_.join();
  }
  // CPU seconds the far end has used so far.
  double CpuSeconds() const { return cpuNs_.load() / 1e9; }

 private:
  void run() {
    const QByteArray reply("\x01\x03\x04\x00\x00\x00\x2A\xFA\x1C", 9);
    QByteArray pending;
    while (!stop_) {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      cpuNs_ = t.tv_sec * 1000000000LL + t.tv_nsec;
      pollfd p{pty_.MasterFd(), POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      pending += pty_.ReadAvailable();
      while (pending.size() >= 8) {
        pending.remove(0, 8);
        pty_.Write(reply);
      }
    }
  }
  PtyPair& pty_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> cpuNs_{0};
  std::thread thread_;
};

double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

com::HRESULT call(com::IControl* c, com::DISPID id, std::vector<com::Variant> args, com::Variant* r = nullptr) {
  return c->Invoke(id, com::InvokeKind::Method, args, r);
}

void BM_SerialRoundTrip(benchmark::State& state) {
  QTemporaryDir config;  // keep the control-lookup entries out of the user's registry
  qputenv("VARNEL_WINDIR", config.path().toUtf8());
  PtyPair pty;
  qputenv("VARNEL_COM1", pty.SlavePath().toLocal8Bit());
  void* module = com::LoadModule(VARNEL_PROGRAM_DIR "/" + QString(kssc::kModuleFile));
  auto getClassObject = module ? reinterpret_cast<com::DllGetClassObjectFn>(dlsym(module, "DllGetClassObject")) : nullptr;
  com::ComPtr<com::IClassFactory> factory;
  com::ComPtr<com::IControl> ctl;
  if (!getClassObject || com::Failed(getClassObject(&kssc::kClsid, &com::IID_IClassFactory, factory.OutArg())) ||
      com::Failed(factory->CreateInstance(nullptr, com::IID_IControl, ctl.OutArg()))) {
    state.SkipWithError("the serial-port control could not be created");
    return;
  }
  com::Variant opened;
  call(ctl.Get(), kssc::OpenPort, {QString("COM1"), int32_t(9600), int16_t(8), QString("N"), int16_t(2)}, &opened);
  if (!opened.AsBool()) {
    state.SkipWithError("OpenPort failed");
    return;
  }
  Responder responder(pty);
  std::vector<uint8_t> request = {0x01, 0x03, 0x00, 0x10, 0x00, 0x02, 0xC5, 0xCE};
  std::vector<uint8_t> rx(513);
  int16_t length = 8;
  const double processBefore = processCpuSeconds();
  const double farEndBefore = responder.CpuSeconds();
  for (auto _ : state) {
    call(ctl.Get(), kssc::FlushRXBuffer, {});
    call(ctl.Get(), kssc::SendMessage, {com::Variant::Bytes(request), com::Variant::ByRef(&length)});
    call(ctl.Get(), kssc::WaitForResponseBytes, {int16_t(9), int32_t(1000)});
    com::Variant got;
    call(ctl.Get(), kssc::ExtractRXResponse, {com::Variant::Bytes(rx), int16_t(512), int16_t(9)}, &got);
    if (got.AsI2() != 9) {
      state.SkipWithError("short reply");
      break;
    }
    // The window thread's share: the reader's notifications.
    QCoreApplication::sendPostedEvents();
  }
  // The program's own CPU time (window and reader threads) per exchange:
  // the process's time less the far end's.
  const double own = (processCpuSeconds() - processBefore) - (responder.CpuSeconds() - farEndBefore);
  state.counters["program_cpu_us"] =
      benchmark::Counter(own * 1e6 / std::max<double>(1, state.iterations()));
  call(ctl.Get(), kssc::ClosePort, {});
  qunsetenv("VARNEL_COM1");
}
BENCHMARK(BM_SerialRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(9)->Apply(MedianAndRange);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
