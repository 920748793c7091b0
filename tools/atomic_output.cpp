#include "tools/atomic_output.h"

#include <atomic>
#include <cerrno>
#include <random>

#include "tools/path_names.h"

namespace bmp2bw {
namespace {

// Names already taken are skipped; more than this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;

std::string InBase36(unsigned long long value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[value % 36]);
    value /= 36;
  } while (value != 0);
  return digits;
}

// A short name no other run is likely to choose: this run's random tag and a count of its own.
std::string FreshName() {
  static const unsigned long long tag = std::random_device()();
  static std::atomic<unsigned long long> count{0};
  return ".bmp2bw-" + InBase36(tag) + "-" + InBase36(count++) + ".tmp";
}

// Writes in place only while no interrupt has come: one that comes cuts the file back, and no
// write may land after that.
// A file opened to append takes every write at its end, wherever it was asked to seek.
class GuardedSink final : public bwshade::ByteSink {
 public:
  GuardedSink(bwshade::ByteSink& inner, bool appends) : inner(inner), appends(appends) {}
  bool Write(const void* bytes, std::size_t count) override {
    const auto lock = HoldOffInterrupts();
    return inner.Write(bytes, count);
  }
  int Error() const override { return inner.Error(); }
  bool CanSeek() const override { return !appends && inner.CanSeek(); }
  bool Seek(std::uint64_t offset) override { return CanSeek() && inner.Seek(offset); }

 private:
  bwshade::ByteSink& inner;
  bool appends;
};

}  // namespace

OutputPlan PlanOutput(const std::string& name) {
  OutputPlan plan;
  plan.descriptor = DescriptorOfName(name);
  if (plan.descriptor >= 0) {
    plan.kind = OutputKind::kDescriptor;
    return plan;
  }
  if (!ResolveLinks(name, plan.target, plan.error)) return plan;
  plan.facts = FactsOfPath(plan.target);
  plan.error = plan.facts.error;
  if (plan.facts.kind == FileKind::kDirectory) plan.error = EISDIR;
  if (plan.facts.kind == FileKind::kOther) plan.kind = OutputKind::kWrittenAsItIs;
  return plan;
}

AtomicOutput::~AtomicOutput() { Discard(); }

bool AtomicOutput::Open() {
  switch (plan.kind) {
    case OutputKind::kDescriptor:
      file = StreamOfDescriptor(plan.descriptor, error);
      if (file == nullptr) return false;
      UseBinaryMode(file);
      return !WritesInPlace() || OpenFileDescriptor();
    case OutputKind::kWrittenAsItIs:
      file = OpenForWriting(plan.target, error);
      return file != nullptr;
    case OutputKind::kReplacedFile:
      return CreateBesideTarget();
  }
  return false;
}

bool AtomicOutput::WritesInPlace() const {
  return plan.kind == OutputKind::kDescriptor && FactsOfStream(file).kind == FileKind::kRegular;
}

bool AtomicOutput::CreateBesideTarget() {
  if (!OpenFolder(DirectoryOf(plan.target), folder, error)) return false;
  const std::string modeFrom = plan.facts.kind == FileKind::kRegular ? plan.target : "";
  file = CreateUnnamedFile(folder, modeFrom, error);
  unnamed = file != nullptr;
  if (!unnamed) {
    if (error != ENOTSUP) return false;
    error = 0;  // a named file is the way here, not a failure; Windows's calls see a clean slate
    if (!CreateNamedBesideTarget(modeFrom)) return false;
  }
  UseFileSink();
  return true;
}

bool AtomicOutput::CreateNamedBesideTarget(const std::string& modeFrom) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // Created and registered in one step, so that no interrupt can come between.
    const auto lock = HoldOffInterrupts();
    temporary = FreshName();
    file = CreateNewFile(folder, temporary, modeFrom, error);
    if (file != nullptr) {
      pending = std::make_unique<PendingFile>(folder, temporary);
      return true;
    }
    temporary.clear();
    if (error != EEXIST) return false;
  }
  return false;
}

bool AtomicOutput::OpenInPlace() {
  startSize = SizeOfStream(file, error);
  if (startSize < 0) return false;
  cutBack = std::make_unique<PendingCutBack>(file, startSize);
  UseFileSink();
  guarded = std::make_unique<GuardedSink>(*fileSink, AppendsOnly(file));
  counted = std::make_unique<CountingSink>(*guarded);
  return true;
}

// A regular file behind the descriptor: written where it stands when nothing follows its
// position; else a write there would overwrite bytes before the conversion is known to succeed,
// so the picture is held and written over them once complete.
bool AtomicOutput::OpenFileDescriptor() {
  if (AppendsOnly(file)) return OpenInPlace();
  startSize = SizeOfStream(file, error);
  const std::int64_t position = PositionOfStream(file, error);
  if (startSize < 0 || position < 0) return false;
  if (position >= startSize) return OpenInPlace();
  overwriteFrom = position;
  counted = std::make_unique<CountingSink>(held);
  return true;
}

// Under the interrupt's lock from first to last byte. The storage for the picture is taken
// first, so that a full disk or a size limit fails before an old byte is written over; after
// that only an error of the device can stop the write, and leave part of it.
bool AtomicOutput::CommitOverwrite() {
  const auto lock = HoldOffInterrupts();
  const auto end = overwriteFrom + static_cast<std::int64_t>(counted->Extent());
  cutBack = std::make_unique<PendingCutBack>(file, startSize);
  if (!ReserveSpace(file, end, error)) return false;
  if (!held.SendTo(file)) {
    error = held.Error();
    return false;
  }
  if (!CutBack(file, end, error)) return false;
  cutBack.reset();
  return true;
}

void AtomicOutput::UseFileSink() {
  fileSink = std::make_unique<bwshade::FileSink>(file);
  counted = std::make_unique<CountingSink>(*fileSink);
}

bwshade::ByteSink& AtomicOutput::Sink() {
  if (counted != nullptr) return *counted;
  return held;
}

bool AtomicOutput::Commit() {
  bool committed = false;
  if (plan.kind == OutputKind::kReplacedFile) {
    committed = CommitReplacement();
  } else if (overwriteFrom >= 0) {
    committed = CommitOverwrite();
  } else if (cutBack != nullptr) {
    committed = CommitInPlace();
  } else {
    committed = CommitHeld();
  }
  if (!committed) Discard();
  return committed;
}

bool AtomicOutput::CommitReplacement() {
  if (!FlushToStorage(file, error)) return false;
  // The file must hold exactly what was written before it may take the output's place.
  const std::int64_t size = SizeOfStream(file, error);
  if (size < 0) return false;
  if (static_cast<std::uint64_t>(size) != counted->Extent()) {
    error = EIO;
    return false;
  }
  if (unnamed && !NameOverTarget()) return false;
  std::FILE* closing = file;
  file = nullptr;
  if (std::fclose(closing) != 0 && !unnamed) {
    error = errno;
    return false;
  }
  if (!unnamed) {
    const auto lock = HoldOffInterrupts();
    if (!MoveIntoPlace(folder, temporary, BaseName(plan.target), error)) return false;
    temporary.clear();
    pending.reset();
  }
  SyncFolder(folder);
  return true;
}

// Named and renamed in one step: an interrupt finds the file either unnamed or in place, and a
// kill can leave its name only between the two calls.
bool AtomicOutput::NameOverTarget() {
  const auto lock = HoldOffInterrupts();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = FreshName();
    if (!NameUnnamedFile(folder, file, name, error)) {
      if (error == EEXIST) continue;
      return false;
    }
    if (MoveIntoPlace(folder, name, BaseName(plan.target), error)) return true;
    RemoveFileNow(folder, name);
    return false;
  }
  return false;
}

bool AtomicOutput::CommitInPlace() {
  const auto lock = HoldOffInterrupts();
  if (std::fflush(file) != 0) {
    error = errno;
    return false;
  }
  cutBack.reset();
  return true;
}

bool AtomicOutput::CommitHeld() {
  if (held.SendTo(file)) return true;
  error = held.Error();
  return false;
}

void AtomicOutput::Discard() {
  if (cutBack != nullptr) {
    const auto lock = HoldOffInterrupts();
    int ignored = 0;
    CutBack(file, startSize, ignored);
    cutBack.reset();
  }
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temporary.empty()) {
    const auto lock = HoldOffInterrupts();
    RemoveFileNow(folder, temporary);
    temporary.clear();
    pending.reset();
  }
  CloseFolder(folder);
}

}  // namespace bmp2bw
