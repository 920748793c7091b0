#include "tools/atomic_output.h"

#include <atomic>
#include <cerrno>
#include <random>

#include "tools/path_names.h"

namespace bmp2bw {
namespace {

// Names already taken are skipped; more than this many in a row means something else is wrong.
constexpr int kNameAttempts = 100;

// A name no other run is likely to choose: this run's random tag and a count of its own.
std::string FreshName() {
  static const unsigned long long tag = std::random_device()();
  static std::atomic<unsigned long long> count{0};
  return ".bmp2bw-" + std::to_string(tag) + "-" + std::to_string(count++) + ".tmp";
}

}  // namespace

OutputPlan PlanOutput(const std::string& name) {
  OutputPlan plan;
  if (name == "-") {
    plan.kind = OutputKind::kStandardOutput;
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
    case OutputKind::kStandardOutput:
      UseBinaryMode(stdout);
      return true;
    case OutputKind::kWrittenAsItIs:
      file = OpenForWriting(plan.target, error);
      return file != nullptr;
    case OutputKind::kReplacedFile:
      return CreateBesideTarget();
  }
  return false;
}

bool AtomicOutput::CreateBesideTarget() {
  const std::string directory = DirectoryOf(plan.target);
  const std::string modeFrom = plan.facts.kind == FileKind::kRegular ? plan.target : "";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = JoinPath(directory, FreshName());
    // Registered before it exists, so that no interrupt can come between and leave it behind.
    pending = std::make_unique<PendingOutput>(temporary);
    if (!pending->Registered()) {
      // An interrupt could not remove it: better no output than a stray file.
      pending.reset();
      temporary.clear();
      error = ENAMETOOLONG;
      return false;
    }
    file = CreateNewFile(temporary, modeFrom, error);
    if (file != nullptr) {
      fileSink = std::make_unique<bwshade::FileSink>(file);
      counted = std::make_unique<CountingSink>(*fileSink);
      return true;
    }
    pending.reset();
    temporary.clear();
    if (error != EEXIST) return false;
  }
  return false;
}

bwshade::ByteSink& AtomicOutput::Sink() {
  if (counted != nullptr) return *counted;
  return buffer;
}

bool AtomicOutput::Commit() {
  const bool committed =
      plan.kind == OutputKind::kReplacedFile ? CommitReplacement() : CommitInOnePiece();
  if (!committed) Discard();
  return committed;
}

bool AtomicOutput::CommitReplacement() {
  if (!FlushToStorage(file, error)) return false;
  // The file must hold exactly what was written before it may take the output's place.
  const std::int64_t size = SizeOfStream(file, error);
  if (size < 0) return false;
  if (static_cast<std::uint64_t>(size) != counted->BytesTaken()) {
    error = EIO;
    return false;
  }
  std::FILE* closing = file;
  file = nullptr;
  if (std::fclose(closing) != 0) {
    error = errno;
    return false;
  }
  if (!MoveIntoPlace(temporary, plan.target, error)) return false;
  temporary.clear();
  pending.reset();
  return true;
}

bool AtomicOutput::CommitInOnePiece() {
  std::FILE* stream = plan.kind == OutputKind::kStandardOutput ? stdout : file;
  bwshade::FileSink sink(stream);
  if (!sink.Write(bytes.data(), bytes.size()) || std::fflush(stream) != 0) {
    error = sink.Error() != 0 ? sink.Error() : errno;
    return false;
  }
  return true;
}

void AtomicOutput::Discard() {
  if (file != nullptr) {
    std::fclose(file);
    file = nullptr;
  }
  if (!temporary.empty()) {
    RemoveFileNow(temporary.c_str());
    temporary.clear();
  }
  pending.reset();
}

}  // namespace bmp2bw
