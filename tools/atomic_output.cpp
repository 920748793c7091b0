#include "tools/atomic_output.h"

#include <cerrno>

#include "tools/path_names.h"

namespace bmp2bw {
namespace {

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

// Created and registered in one step, so that no interrupt can come between.
bool AtomicOutput::CreateBesideTarget() {
  const auto lock = HoldOffInterrupts();
  replacement = NewReplacement(plan.target);
  if (!replacement->IsOpen()) {
    error = replacement->Error();
    return false;
  }
  pending = std::make_unique<PendingFile>(*replacement);
  return true;
}

bool AtomicOutput::OpenInPlace() {
  startSize = SizeOfStream(file, error);
  if (startSize < 0) return false;
  cutBack = std::make_unique<PendingCutBack>(file, startSize);
  fileSink = std::make_unique<bwshade::FileSink>(file);
  guarded = std::make_unique<GuardedSink>(*fileSink, AppendsOnly(file));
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
  return true;
}

// Under the interrupt's lock from first to last byte. The storage for the picture is taken
// first, so that a full disk or a size limit fails before an old byte is written over; after
// that only an error of the device can stop the write, and leave part of it.
bool AtomicOutput::CommitOverwrite() {
  const auto lock = HoldOffInterrupts();
  const auto end = overwriteFrom + static_cast<std::int64_t>(held.Extent());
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

bwshade::ByteSink& AtomicOutput::Sink() {
  if (replacement != nullptr) return *replacement;
  if (guarded != nullptr) return *guarded;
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

// Named and renamed under the lock: an interrupt finds the new file either with its temporary
// name, which it removes, or in place.
bool AtomicOutput::CommitReplacement() {
  const auto lock = HoldOffInterrupts();
  const bool committed = replacement->Commit();
  if (!committed) error = replacement->Error();
  pending.reset();
  replacement.reset();
  return committed;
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
  if (replacement != nullptr) {
    const auto lock = HoldOffInterrupts();
    pending.reset();
    replacement.reset();
  }
}

}  // namespace bmp2bw
