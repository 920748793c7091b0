// What bmp2bw does to files when things go wrong or get unusual: a full disk, a file size limit,
// little memory, an output that is its own input, cut-short inputs, pipes, an interrupt in the
// middle of a write, batches on several cores. Every case checks the whole work directory
// afterwards: the files it may write hold exactly their expected bytes, every other file is as it
// was, and nothing else is there.
#ifdef BWSHADE_BMP2BW_PATH

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "bmp2bw_references.h"
#include "bmp2bw_runner.h"
#include "support/bmp_builder.h"
#include "support/memcheck.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// A picture of bright and dark pixels, large enough to span many writes.
Bytes Picture(int width, int height) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  // BMP rows are padded to a multiple of four bytes. A width of 5 gives 15 bytes of pixels and (15
  // + 3) / 4 * 4 = 16 in the file; a width of 300 gives 900 and needs no padding. The padding
  // bytes keep the 0 they are assigned here.
  const int rowLength = (width * 3 + 3) / 4 * 4;
  fields.pixels.assign(static_cast<std::size_t>(rowLength) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // x counts bytes, not pixels, so the three channels of one pixel differ by 7 and 14 modulo
    // 256. Neighbouring rows are shifted by 13, so a row that is lost, repeated or swapped changes
    // the output.
    for (int x = 0; x < width * 3; ++x) {
      fields.pixels[static_cast<std::size_t>(y * rowLength + x)] =
          static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
    }
  }
  return BuildBmp(fields);
}

// length must not be more than bytes.size(): the end iterator is computed from it without a check.
Bytes Prefix(const Bytes& bytes, std::size_t length) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// An RLE8 picture of width 4 and height 3, row by row bottom up: 4 pixels of index 1, then 2,
// then 3, each row closed by end-of-line, then end-of-bitmap; `rows` rows of it are kept, and
// the end-of-bitmap escape only with all three.
Bytes Rle8Picture(int rows, bool endOfBitmap) {
  BmpFields fields;
  fields.biWidth = 4;
  fields.biHeight = 3;
  fields.biBitCount = 8;
  fields.biCompression = 1;
  // An 8-bit picture needs its 256 colours between header and pixels. The casts wrap the last
  // channel: entry 100 stores 300 % 256 = 44. The entries therefore differ from one another, and a
  // wrong index shows as a wrong colour.
  for (int i = 0; i < 256; ++i) {
    AppendQuad(fields.afterHeader, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
               static_cast<std::uint8_t>(i * 3));
  }
  for (int row = 0; row < rows; ++row) {
    // One encoded row: the pair 4, index is a run of four pixels, and the pair 0, 0 is the
    // end-of-line escape. With 60 * row + 1 the rows use the indices 1, 61 and 121, whose palette
    // colours are far apart.
    fields.pixels.insert(fields.pixels.end(), {4, static_cast<std::uint8_t>(60 * row + 1), 0, 0});
  }
  // Without the pair 0, 1 the stream simply stops. That is how a caller tells a file that was cut
  // short from a picture that ends early on purpose.
  if (endOfBitmap) fields.pixels.insert(fields.pixels.end(), {0, 1});
  return BuildBmp(fields);
}

// An RLE8 picture of bright grey runs of 255 pixels, a few bytes a row for a large picture.
Bytes WhiteRle8Picture(int width, int height) {
  BmpFields fields;
  fields.biWidth = width;
  fields.biHeight = height;
  fields.biBitCount = 8;
  fields.biCompression = 1;
  // All 256 entries are the same grey, so the index chosen per row below does not change what the
  // picture looks like.
  for (int i = 0; i < 256; ++i) AppendQuad(fields.afterHeader, 200, 200, 200);
  for (int row = 0; row < height; ++row) {
    // A run's count is one byte, so a row is split into runs of at most 255. A width of 8000 takes
    // 31 full runs and one of 95, which is 64 bytes and two more for the end of line. At 6000 rows
    // that is about 400 kB of file for 144 MB of 24-bit pixels.
    for (int left = width; left > 0; left -= 255) {
      fields.pixels.insert(fields.pixels.end(), {static_cast<std::uint8_t>(std::min(left, 255)),
                                                 static_cast<std::uint8_t>(row % 256)});
    }
    fields.pixels.insert(fields.pixels.end(), {0, 0});
  }
  fields.pixels.insert(fields.pixels.end(), {0, 1});
  return BuildBmp(fields);
}

// A directory's content, file by file (symbolic links by their targets), subdirectories included.
struct Entry {
  // An entry uses either the link fields or the bytes. Since the comparison takes in isLink, a
  // link that was replaced by a regular file counts as a change even when reading either would
  // give the same bytes.
  bool isLink = false;
  std::string linkTarget;
  Bytes bytes;
  bool operator==(const Entry& other) const {
    return isLink == other.isLink && linkTarget == other.linkTarget && bytes == other.bytes;
  }
};
using Snapshot = std::map<std::string, Entry>;

Snapshot TakeSnapshot(const std::string& directory) {
  Snapshot snapshot;
  for (const auto& item : fs::recursive_directory_iterator(directory)) {
    const std::string name = fs::relative(item.path(), directory).string();
    Entry entry;
    // Links are tested first because is_regular_file follows them: a link to a picture would
    // otherwise be recorded as a copy of that picture, and a run that replaced the link would go
    // unnoticed.
    if (item.is_symlink()) {
      entry.isLink = true;
      entry.linkTarget = fs::read_symlink(item.path()).string();
    } else if (item.is_regular_file()) {
      entry.bytes = ReadFileBytes(item.path());
    } else if (!item.is_directory()) {
      // FIFOs are noted but not opened, since reading one would block until a writer came. The
      // marker in linkTarget still makes a FIFO differ from an ordinary file that took its place.
      entry.linkTarget = "(special file)";
    }
    // Directories get an entry as well, with nothing in it, so a folder that appears or vanishes
    // is noticed by its name.
    snapshot[name] = entry;
  }
  return snapshot;
}

// What Check compares a run with. A run ended by a signal has exitCode -1 and the signal's number,
// one that exits has signal 0, so both fields need to be set together. Files that were there
// before and are not named in written must come out unchanged.
struct Expected {
  int exitCode = 0;
  int signal = 0;
  std::string message;                   // in standard error; empty: standard error stays empty
  std::map<std::string, Bytes> written;  // the files the run may write, with their bytes
  std::string standardOutput;            // bytes expected on standard output
  // Names in here must not exist before the run: Check takes them out of the later snapshot once
  // their bytes are compared, and a name that was in the earlier one would then be reported as
  // gone.
  std::map<std::string, Bytes> perhaps;  // files it may leave or not, as far as it got
};

// One run with its expectations. Check does not look at skip; the table test does so before it
// calls Check. A function given as during has to return the result of the process it is handed, so
// it must wait for it, and it can clear output that it has compared by itself.
struct Scenario {
  Bmp2bwRun run;
  Expected expected;
  std::string skip;  // why the case cannot run here
  long mostKiB = 0;  // when not 0, the run's peak resident memory stays below it
  // Runs while bmp2bw runs, for interrupts; the default waits for it.
  std::function<Bmp2bwResult(Bmp2bwProcess&)> during;
};

// Fills in the parts that nearly all scenarios share. What is left, such as limits, redirections,
// signals and skip reasons, is set on the returned scenario by the caller.
Scenario Runs(std::vector<std::string> arguments, int exitCode, std::string message,
              std::map<std::string, Bytes> written, std::string standardOutput) {
  Scenario scenario;
  scenario.run.arguments = std::move(arguments);
  scenario.expected.exitCode = exitCode;
  scenario.expected.message = std::move(message);
  scenario.expected.written = std::move(written);
  scenario.expected.standardOutput = std::move(standardOutput);
  return scenario;
}

class Bmp2bwScenarioTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return work.File(name); }
  std::string Write(const std::string& name, const Bytes& bytes) const {
    return work.Write(name, bytes);
  }
  void Check(const Scenario& setup) {
    // The snapshot is taken after the scenario has made its files and before the fork, so inputs,
    // old outputs and FIFOs belong to the state that has to survive. Anything a scenario adds
    // while the run goes on must be removed again before during returns.
    const Snapshot before = TakeSnapshot(work.Path());
    // The process keeps its captured streams in a scratch directory of its own, so they do not
    // turn up as stray files in work.
    Bmp2bwProcess process(setup.run);
    const Bmp2bwResult result = setup.during ? setup.during(process) : process.Wait();
    EXPECT_EQ(result.exitCode, setup.expected.exitCode) << result.err;
    EXPECT_EQ(result.signal, setup.expected.signal) << result.err;
    // bmp2bw starts from a fork of this program, whose peak memory its own counts too: under
    // memcheck that fork is the whole instrumented test program.
    if (setup.mostKiB != 0 && !test::UnderMemcheck()) {
      EXPECT_LT(result.peakKiB, setup.mostKiB) << "KiB at the peak";
    }
    // No expected message means that standard error must be silent, so an unexpected warning fails
    // the case too. A given message only has to occur somewhere in the text.
    if (setup.expected.message.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(setup.expected.message), std::string::npos) << result.err;
    }
    EXPECT_TRUE(result.out == setup.expected.standardOutput)
        << "standard output of " << result.out.size() << " bytes";
    // The expected state is the earlier snapshot with the written files put in place, so a failure
    // case passes an empty map and thereby demands that nothing changed.
    Snapshot expected = before;
    for (const auto& [name, bytes] : setup.expected.written) {
      // Output written through a link must leave the link itself alone, so its old entry stays as
      // the expected one. To have the bytes checked, a scenario lists the link's target under the
      // target's own name.
      const bool wasLink = expected.count(name) != 0 && expected[name].isLink;
      if (!wasLink) expected[name] = Entry{false, "", bytes};
    }
    Snapshot after = TakeSnapshot(work.Path());
    for (const auto& [name, bytes] : setup.expected.perhaps) {
      const auto found = after.find(name);
      if (found == after.end()) continue;
      // A file that may be left or not is still held to its full bytes when it is there: a
      // half-written output under its final name fails. It is then erased so that the stray check
      // below passes over it.
      EXPECT_TRUE(found->second.bytes == bytes) << name << " does not hold what it should";
      after.erase(found);
    }
    for (const auto& [name, entry] : after) {
      EXPECT_EQ(expected.count(name), 1u) << "stray file " << name;
    }
    // The loop above finds files that are too many; this one finds files that are missing or
    // changed. Both directions are needed, since either alone would miss the other's failures.
    for (const auto& [name, entry] : expected) {
      const auto found = after.find(name);
      if (found == after.end()) {
        ADD_FAILURE() << name << " is gone";
      } else {
        EXPECT_TRUE(found->second == entry) << name << " does not hold what it should";
      }
    }
  }

  ScratchDirectory work;
};

// A small tmpfs inside the work directory, unmounted with the object.
// True once the process has `count` new files of directory open, named or unnamed, within ten
// seconds: its outputs are being written.
bool WaitForOpenOutputs(pid_t pid, const std::string& directory, std::size_t count) {
  // Linux lists a process's open descriptors here as links to what they refer to. That shows an
  // output file even while it has no name in its directory.
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  // 1000 tries with pauses of 10 ms make the ten seconds.
  for (int tries = 0; tries < 1000; ++tries) {
    std::size_t found = 0;
    // The process opens and closes files while it is looked at. A descriptor that is gone by the
    // time its link is read gives an error and an empty target, which is not counted, instead of
    // an exception.
    std::error_code error;
    for (const auto& item : fs::directory_iterator(descriptors, error)) {
      const std::string target = fs::read_symlink(item.path(), error).string();
      // The slash keeps a folder named out from matching one named outer. The kernel reports
      // resolved paths, so directory has to be given without symbolic links in it.
      const bool inDirectory = target.rfind(directory + "/", 0) == 0;
      // An unnamed file is shown with "(deleted)" behind its path; where such files cannot be
      // made, the new file is known by the .bwshade- start of its name. An old output that is
      // merely open has neither and does not count.
      const bool isNew = target.find("(deleted)") != std::string::npos ||
                         target.find("/.bwshade-") != std::string::npos;
      found += inDirectory && isNew ? 1 : 0;
    }
    if (found >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// True once the process runs bmp2bw, within ten seconds.
bool WaitForExec(pid_t pid) {
  // The exe link gives the resolved path of the running program, so the expected path is resolved
  // too. Until exec the link still names the test program. A run with user set starts from a copy
  // elsewhere and would not match.
  const fs::path expected = fs::weakly_canonical(BWSHADE_BMP2BW_PATH);
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  // The pauses are short because callers time their signal from this moment: 10000 tries of 1 ms
  // still give ten seconds.
  for (int tries = 0; tries < 10000; ++tries) {
    std::error_code error;
    if (fs::read_symlink(exe, error) == expected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The writing end of a FIFO, opened once its reader has opened the other end.
int OpenFifoWhenRead(const std::string& path) {
  for (int tries = 0; tries < 1000; ++tries) {
    // Opening a FIFO for writing without blocking fails as long as nobody has it open for reading.
    // Success therefore tells that bmp2bw has reached this input, and a run that never gets there
    // costs ten seconds instead of a hang.
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (descriptor >= 0) {
      // Clears O_NONBLOCK again, so that later writes wait for the reader. Left on, a write larger
      // than the room in the FIFO would be cut short.
      fcntl(descriptor, F_SETFL, 0);
      return descriptor;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Writes the first half of bytes into the FIFO: bmp2bw is then writing and waits for the rest.
int FeedHalf(const std::string& fifo, const Bytes& bytes) {
  // The caller has to keep the returned descriptor open until the run is over: closing it is the
  // end of input, and bmp2bw would then stop because of a cut-short picture and not because of the
  // signal under test. It is -1 when the FIFO was never opened.
  const int descriptor = OpenFifoWhenRead(fifo);
  EXPECT_GE(descriptor, 0) << fifo << " was never opened";
  if (descriptor >= 0) {
    // For kInput this is 180054 / 2 = 90027 bytes, more than the 65536 a Linux pipe holds by
    // default. The blocking write can then return only after bmp2bw has read at least 24491 of
    // them, so the header and some rows have arrived.
    EXPECT_EQ(write(descriptor, bytes.data(), bytes.size() / 2),
              static_cast<ssize_t>(bytes.size() / 2));
  }
  return descriptor;
}

// True once the file holds more than size bytes, within ten seconds: bmp2bw writes into it.
bool WaitForGrowth(const std::string& path, std::size_t size) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::error_code error;
    const auto now = fs::file_size(path, error);
    // The error has to be tested before the size: on failure file_size returns the largest
    // possible number, which would pass as growth.
    if (!error && now > size) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The most memory the running process has held so far (VmHWM), in KiB; 0 when not to be read.
long HighWaterKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The label has six characters. atol skips the blanks after it and stops at the unit, so
    // "VmHWM:    5120 kB" gives 5120. The line is there only while the process lives, so this must
    // be called before the wait.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// True once the FIFO read at descriptor is full, within ten seconds: its writer waits.
bool WaitForFullFifo(int descriptor) {
  // The capacity is asked for, not assumed, since it can differ between systems. A FIFO that holds
  // this many unread bytes blocks its writer, which keeps the process at a fixed point while it is
  // measured.
  const int capacity = fcntl(descriptor, F_GETPIPE_SZ);
  for (int tries = 0; tries < 1000; ++tries) {
    int unread = 0;
    if (ioctl(descriptor, FIONREAD, &unread) == 0 && unread >= capacity) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Gives a test a file system small enough to fill. Mounting usually needs privileges, so a failure
// is kept as text for the test to skip with. A test declares it as a local variable, so it is
// unmounted before the fixture's work directory is destroyed.
class SmallDisk {
 public:
  SmallDisk(const std::string& path, const char* size) : path(path) {
    fs::create_directory(path);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      reason = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    // Unmounts only what was mounted. MNT_DETACH takes the mount out of the tree at once even if
    // something still has a file open there, where a plain unmount would fail as busy.
    if (reason.empty()) umount2(path.c_str(), MNT_DETACH);
  }
  const std::string& Unavailable() const { return reason; }

 private:
  std::string path;
  std::string reason;
};

// An address-space limit leaves no room for a sanitizer's shadow memory, and ThreadSanitizer
// runs a thread of its own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BWSHADE_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define BWSHADE_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(BWSHADE_THREAD_SANITIZER)
// Skip reasons for the cases that depend on memory limits or thread counts; an empty text means
// that the cases run. They follow the flags this test is compiled with, which stand for those of
// bmp2bw.
const char kNoMemoryLimits[] = "bmp2bw is built with ThreadSanitizer";
const char kNoThreadCount[] = "bmp2bw is built with ThreadSanitizer, which adds a thread";
#elif defined(__SANITIZE_ADDRESS__) || defined(BWSHADE_ADDRESS_SANITIZER)
const char kNoMemoryLimits[] = "bmp2bw is built with AddressSanitizer";
// AddressSanitizer rules out the memory limits but adds no thread, so the thread count is still
// tested under it.
const char kNoThreadCount[] = "";
#else
const char kNoMemoryLimits[] = "";
const char kNoThreadCount[] = "";
#endif

// The old output is tiny and differs in size from a converted kInput, so the two cannot be
// confused. With a 54-byte header, kOld has 54 + 3 * 16 = 102 bytes, kInput 54 + 200 * 900 =
// 180054 and kBatchInput 720054.
const Bytes kOld = Picture(5, 3);
const Bytes kInput = Picture(300, 200);
const Bytes kBatchInput = Picture(600, 400);
// A file of 66 bytes: headers and 12 bytes of pixels, not even one row of 49152. Its 16384 * 16384
// = 268435456 pixels are exactly the default pixel limit, so it is not refused for its size, and
// buffers made from the declared size would take 768 MiB.
const Bytes kHugeTopDown = [] {
  BmpFields huge;
  huge.biWidth = 16384;
  huge.biHeight = -16384;
  huge.pixels.assign(12, 0);
  return BuildBmp(huge);
}();
const Bytes kPrefix = {'p', 'r', 'e', 'f', 'i', 'x', '\n'};

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Joins what a file held with what a run must append to it, for the expected content of the logs.
Bytes operator+(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Why no file can be made unnamed in directory, as bmp2bw makes its outputs; empty when it can.
std::string UnnamedFilesUnavailable(const std::string& directory) {
#ifdef O_TMPFILE
  // Tries it out, since support depends on the file system and not just on the headers at build
  // time. An unnamed file vanishes with its last descriptor, so the probe leaves nothing in the
  // directory.
  const int descriptor = open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (descriptor >= 0) {
    close(descriptor);
    return "";
  }
#endif
  return "this file system makes no unnamed files";
}

// A -j 8 batch of a dozen pictures and a FIFO that is never fed, so that it cannot end before
// the signal comes; whatever it converted by then is complete, and nothing else is left.
Scenario InterruptedBatch(const ScratchDirectory& work, int signalNumber,
                          std::chrono::milliseconds delay) {
  fs::create_directory(work.File("in"));
  fs::create_directory(work.File("out"));
  // The exit code is -1 because the batch is meant to end by the signal. -q and the empty message
  // together demand that standard error stays silent.
  Scenario setup = Runs({"-q", "-j", "8", "-o", work.File("out")}, -1, "", {}, "");
  const Bytes converted = ExportOutput(kBatchInput);
  for (int i = 0; i < 12; ++i) {
    const std::string name = std::to_string(i) + ".bmp";
    setup.run.arguments.push_back(work.Write("in/" + name, kBatchInput));
    // How many pictures are done when the signal arrives depends on timing, so each output may be
    // there or not. One that is there must be complete.
    setup.expected.perhaps["out/" + name] = converted;
  }
  // Opening a FIFO that has no writer blocks, so the worker that gets it waits until the signal.
  // It is made before Check takes its first snapshot and must still be there afterwards.
  setup.run.arguments.push_back(work.File("in/never.fifo"));
  mkfifo(work.File("in/never.fifo").c_str(), 0600);
  setup.expected.signal = signalNumber;
  // Captured by value: the function runs inside Check, after the parameters of InterruptedBatch
  // are gone.
  setup.during = [signalNumber, delay](Bmp2bwProcess& process) {
    // From the start of bmp2bw itself: before, the signal would hit the forked test program,
    // whose SIGQUIT leaves a core file.
    EXPECT_TRUE(WaitForExec(process.Pid())) << "bmp2bw did not start";
    std::this_thread::sleep_for(delay);
    kill(process.Pid(), signalNumber);
    return process.Wait();
  };
  return setup;
}

// One conversion from a FIFO fed half its picture, signalled while it writes its output: the old
// output stays and nothing else is left.
// A conversion from the FIFO in.fifo, fed half its picture, into output, signalled once busy()
// tells that it is at work on its output.
Scenario SignalledHalfway(const ScratchDirectory& work, const std::string& output, int signalNumber,
                          std::function<bool(pid_t)> busy) {
  // The scenario refers to work by reference, which holds because the fixture owns the directory
  // and outlives the run. Only busy decides when the signal is sent, so it has to wait for a state
  // that shows the output has been begun.
  mkfifo(work.File("in.fifo").c_str(), 0600);
  Scenario setup = Runs({work.File("in.fifo"), output}, -1, "", {}, "");
  setup.expected.signal = signalNumber;
  setup.during = [&work, signalNumber, busy](Bmp2bwProcess& process) {
    // Should bmp2bw end early, the write into its FIFO would raise SIGPIPE and kill the whole test
    // program. Ignored, the write fails instead and FeedHalf reports it. bmp2bw is already forked
    // by now and has its own default handling.
    signal(SIGPIPE, SIG_IGN);
    const int fifo = FeedHalf(work.File("in.fifo"), kInput);
    EXPECT_TRUE(busy(process.Pid())) << "the output was not being made";
    kill(process.Pid(), signalNumber);
    const Bmp2bwResult result = process.Wait();
    // Closed after the wait, so that the signal and not the end of the input is what stops the
    // run.
    close(fifo);
    signal(SIGPIPE, SIG_DFL);
    return result;
  };
  return setup;
}

// One conversion signalled while it writes its output: the old output stays and nothing else is
// left.
Scenario SignalledMidWrite(const ScratchDirectory& work, int signalNumber) {
  // The old output must be there before Check takes its snapshot: as the scenario lists nothing as
  // written, its bytes are then required to be unchanged after the signal.
  work.Write("out.bmp", kOld);
  return SignalledHalfway(work, work.File("out.bmp"), signalNumber,
                          [&work](pid_t pid) { return WaitForOpenOutputs(pid, work.Path(), 1); });
}

// The scenario with standard output on the file at path, opened to read and write as by 1<>.
Scenario OnReadWriteOutput(Scenario setup, const std::string& path) {
  // Such a file is opened without truncation, so its old bytes are still there when bmp2bw starts
  // and a failed run can be required to keep them.
  setup.run.standardOutput = path;
  setup.run.readWriteOutput = true;
  return setup;
}

// True once the process has read at least count bytes, within ten seconds.
bool WaitForReading(pid_t pid, std::size_t count) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);) {
      // rchar counts the bytes returned by read calls, those of loading the program included. The
      // count may therefore be reached slightly before that much of the input has been read.
      if (line.rfind("rchar:", 0) == 0 && std::stoull(line.substr(6)) >= count) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(Bmp2bwScenarioTest, FullDiskKeepsTheOldOutput) {
  const std::string in = Write("in.bmp", kInput);
  // 64 KiB hold the old output of 102 bytes but not a converted kInput of 180054, so the write
  // fails part of the way through.
  SmallDisk disk(File("disk"), "64k");
  if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
  Write("disk/out.bmp", kOld);
  Scenario single;
  single.run.arguments = {in, File("disk/out.bmp")};
  // The values go by position: exit code, signal, message, written files, standard output, files
  // that may be left. With nothing listed as written, disk/out.bmp must still hold kOld and the
  // partly written file must be gone.
  single.expected = {1,  0,  "disk/out.bmp: could not be written: No space left on device",
                     {}, "", {}};
  Check(single);
  Scenario batch;
  // Made after the first Check and before the second, which takes a fresh snapshot, so this file
  // counts as part of the starting state there.
  Write("b.bmp", kInput);
  batch.run.arguments = {"-j", "2", "-o", File("disk"), in, File("b.bmp")};
  // Neither disk/in.bmp nor disk/b.bmp is listed, so no trace of the two failed outputs may be
  // left beside the old one.
  batch.expected = {1, 0, "No space left on device", {}, "", {}};
  Check(batch);
}

// The bytes bmp2bw writes for kInput and kOld, made once.
const Bytes& Converted() {
  // Made on the first call and kept, since many cases compare with the same bytes and each making
  // goes through files.
  static const Bytes bytes = ExportOutput(kInput);
  return bytes;
}
const Bytes& OldConverted() {
  static const Bytes bytes = ExportOutput(kOld);
  return bytes;
}
// The 54 bytes of headers and one row of kInput, 300 * 3 = 900 bytes without padding. A prefix of
// this length holds one whole row; ten bytes more begin a second row, which must not be counted as
// present.
constexpr std::size_t kHeaderAndOneRow = 54 + 900;

// One scenario: its files made in the work directory, and what the run must leave there.
struct ScenarioCase {
  // The name doubles as the description in the test list. make is called inside the test with that
  // test's own work directory, so no files exist until the case runs and the cases do not share
  // any.
  std::string name;
  std::function<Scenario(const ScratchDirectory& work)> make;
};

// GoogleTest finds this by its name and uses it to print the parameter; without it the raw bytes
// of the object would be shown.
void PrintTo(const ScenarioCase& c, std::ostream* out) { *out << c.name; }

// The case's name as a test name: its words joined by underscores.
std::string CaseName(const testing::TestParamInfo<ScenarioCase>& info) {
  // "--jobs=N and --output-dir=DIR" becomes jobs_N_and_output_dir_DIR: other characters turn into
  // single underscores, with none at the start or end. GoogleTest refuses duplicate names, so two
  // cases must differ in more than punctuation.
  std::string name;
  for (const char c : info.param.name) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // have.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

std::vector<ScenarioCase> ScenarioCases() {
  // Each case makes its files, then states the command line and what must be left. Expected bytes
  // come from the export or from the whole-image steps, not from bmp2bw, unless a case says
  // otherwise. To add a case, list in written exactly the files it may change.
  std::vector<ScenarioCase> cases = {
      {"same file by path",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         return Runs({in, in}, 0, "", {{"in.bmp", Converted()}}, "");
       }},
      {"same file through a symbolic link, which stays a link",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // The link's target is relative and so is looked up from the link's own folder. Only
         // in.bmp is listed as written: link.bmp must still be a link with this target.
         fs::create_symlink("in.bmp", work.File("link.bmp"));
         return Runs({in, work.File("link.bmp")}, 0, "", {{"in.bmp", Converted()}}, "");
       }},
      {"same file through a hard link: the output name gets a new file, the other keeps the old",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         fs::create_hard_link(in, work.File("hard.bmp"));
         // Two names share one file here. Writing into it would change both, so listing hard.bmp
         // alone demands that the output is a new file put under that name while in.bmp keeps its
         // old bytes.
         return Runs({in, work.File("hard.bmp")}, 0, "", {{"hard.bmp", Converted()}}, "");
       }},
      {"a 3000 x 2000 picture converts in place in 16000 KiB of address space",
       [](const ScratchDirectory& work) {
         // The pixels take 9000 * 2000 = 18000000 bytes, more than the 16384000 bytes of address
         // space allowed below. The run can pass only if the picture is converted in parts,
         // although input and output are the same path.
         const Bytes large = Picture(3000, 2000);
         const std::string in = work.Write("in.bmp", large);
         Scenario setup = Runs({in, in}, 0, "", {{"in.bmp", ExportOutput(large)}}, "");
         setup.run.addressSpace = 16000u << 10;
         setup.skip = kNoMemoryLimits;
         return setup;
       }},
      {"too little memory for the rows leaves the input as it was",
       [](const ScratchDirectory& work) {
         BmpFields wide;
         // One row is 180000000 bytes, well over the 67108864 of the limit, while the 240000000
         // pixels stay under the default pixel limit. So the row buffer is what fails, not the
         // check of the size.
         wide.biWidth = 60000000;
         wide.biHeight = 4;
         const std::string in = work.Write("wide.bmp", BuildBmp(wide));
         // The reader's rows grow only as data arrives, so the shortage shows at the pipeline's
         // own row buffer: the memory ran out, not the output.
         Scenario setup = Runs({in, in}, 1, "wide.bmp: not enough memory for the picture", {}, "");
         setup.run.addressSpace = 64u << 20;
         setup.skip = kNoMemoryLimits;
         return setup;
       }},
      {"a file size limit keeps the old output",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("out.bmp", kOld);
         Scenario setup = Runs({in, work.File("out.bmp")}, 1,
                               "out.bmp: could not be written: File too large", {}, "");
         // Less than the 180054 bytes of the output. Going over such a limit raises SIGXFSZ, which
         // by default ends the process, so the expected exit code 1 and message also demand that
         // bmp2bw survives the signal and reports the failed write.
         setup.run.fileSize = 100000;
         return setup;
       }},
      {"pixel data cut short is refused and the old output kept",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("cut.bmp", Prefix(kInput, kHeaderAndOneRow + 10));
         work.Write("out.bmp", kOld);
         return Runs({in, work.File("out.bmp")}, 1,
                     "cut.bmp: picture cut short: 1 of 200 rows present", {}, "");
       }},
      {"pixel data cut short is converted as the export converts it with --keep-partial",
       [](const ScratchDirectory& work) {
         const Bytes cut = Prefix(kInput, kHeaderAndOneRow + 10);
         const std::string in = work.Write("cut.bmp", cut);
         // Success with a message: the shortage is a warning here. The expected bytes come from
         // the export given the same cut file, so the missing rows must look as it makes them.
         return Runs({"--keep-partial", in, work.File("out.bmp")}, 0, "1 of 200 rows present",
                     {{"out.bmp", ExportOutput(cut)}}, "");
       }},
      {"headers that declare a huge picture over no pixel data write nothing",
       [](const ScratchDirectory& work) {
         BmpFields huge;
         huge.biWidth = 16384;
         huge.biHeight = 16384;
         const std::string in = work.Write("huge.bmp", BuildBmp(huge));
         return Runs({in, work.File("out.bmp")}, 1,
                     "huge.bmp: picture cut short: 0 of 16384 rows present", {}, "");
       }},
      {"a load the export would turn into its one-pixel file is an error",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         const std::string text = work.Write("text.bmp", {'h', 'i'});
         work.Write("out.bmp", kOld);
         // The message is checked only as far as the file's name, so the wording of the reason is
         // free, but the run has to fail and name the file.
         return Runs({text, work.File("out.bmp")}, 1, "text.bmp: ", {}, "");
       }},
      {"standard input to standard output",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         Scenario setup =
             Runs({"-", "-"}, 0, "", {}, std::string(Converted().begin(), Converted().end()));
         // "-" reads descriptor 0, which is opened on this file. The output is captured in the
         // process's own directory and compared as standardOutput.
         setup.run.standardInput = in;
         return setup;
       }},
      {"a cut-short standard input sends nothing to standard output",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("cut.bmp", Prefix(kInput, kHeaderAndOneRow));
         // The expected standard output is empty, so not even a header may be sent before the
         // input has proved complete: bytes in a pipe cannot be taken back.
         Scenario setup = Runs({"-", "-"}, 1, "-: picture cut short", {}, "");
         setup.run.standardInput = in;
         return setup;
       }},
      {"standard output on a terminal is refused",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // Whatever reaches the terminal is added to the result's output, which must be empty
         // here, so the refusal has to come before the first byte of the picture.
         Scenario setup = Runs({in, "-"}, 2, "standard output is a terminal", {}, "");
         setup.run.terminalOutput = true;
         return setup;
       }},
      {"a FIFO as input and a FIFO as output",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         mkfifo(work.File("in.fifo").c_str(), 0600);
         mkfifo(work.File("out.fifo").c_str(), 0600);
         Scenario setup = Runs({work.File("in.fifo"), work.File("out.fifo")}, 0, "", {}, "");
         setup.during = [&work, in](Bmp2bwProcess& process) {
           // Feeding and reading must go on at the same time. Opening either FIFO blocks until its
           // other end is opened, and neither holds the 180054 bytes of a picture, so one thread
           // doing both in turn would wait for ever.
           std::thread feeder([&] { work.Write("in.fifo", kInput); });
           const Bytes out = ReadFileBytes(work.File("out.fifo"));
           feeder.join();
           EXPECT_TRUE(out == Converted()) << "the FIFO gave " << out.size() << " bytes";
           return process.Wait();
         };
         return setup;
       }},
      {"--skip-existing writes into a FIFO, which it never reads",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         mkfifo(work.File("out.fifo").c_str(), 0600);
         Scenario setup = Runs({"--skip-existing", in, work.File("out.fifo")}, 0, "", {}, "");
         setup.during = [&work](Bmp2bwProcess& process) {
           // The FIFO is read before the wait. In the other order bmp2bw would stay blocked on its
           // output until the deadline in Wait killed it.
           const Bytes out = ReadFileBytes(work.File("out.fifo"));
           EXPECT_TRUE(out == Converted()) << "the FIFO gave " << out.size() << " bytes";
           return process.Wait();
         };
         return setup;
       }},
      {"RLE data that ends before its end-of-bitmap escape is cut short",
       [](const ScratchDirectory& work) {
         // Run-length data can only be judged by its content: two rows are complete, the third is
         // absent, and no end-of-bitmap escape says that this was meant.
         const std::string in = work.Write("cut.bmp", Rle8Picture(2, false));
         work.Write("out.bmp", kOld);
         return Runs({in, work.File("out.bmp")}, 1,
                     "cut.bmp: picture cut short: 2 of 3 rows present", {}, "");
       }},
      {"an early end-of-bitmap escape is a whole picture",
       [](const ScratchDirectory& work) {
         // One row of three and then the escape. The format lets an encoder stop there, so the run
         // has to succeed and stay silent, unlike the case above.
         const Bytes early = Rle8Picture(1, true);
         const std::string in = work.Write("early.bmp", early);
         return Runs({in, work.File("out.bmp")}, 0, "", {{"out.bmp", WholeImageOutput(early)}}, "");
       }},
      {"a top-down picture converts as the whole-image path converts it",
       [](const ScratchDirectory& work) {
         Bytes topDown = kInput;
         // Byte 22 holds the height, and a negative one means that the first row in the file is
         // the top one. The row data is untouched, so this is the same picture upside down.
         Put32(topDown, 22, static_cast<std::uint32_t>(-200));
         const std::string in = work.Write("topdown.bmp", topDown);
         return Runs({in, work.File("out.bmp")}, 0, "", {{"out.bmp", WholeImageOutput(topDown)}},
                     "");
       }},
      {"SIGTERM in the middle of a write keeps the old output and leaves nothing behind",
       [](const ScratchDirectory& work) { return SignalledMidWrite(work, SIGTERM); }},
      {"SIGINT during a batch of two at a time removes both unfinished outputs",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         // One output has an old version and the other has none, so the case covers both keeping a
         // file and leaving no new one. Outputs are named after their inputs, hence the .fifo
         // ending.
         work.Write("out/a.fifo", kOld);
         mkfifo(work.File("a.fifo").c_str(), 0600);
         mkfifo(work.File("b.fifo").c_str(), 0600);
         Scenario setup =
             Runs({"-j", "2", "-o", work.File("out"), work.File("a.fifo"), work.File("b.fifo")}, -1,
                  "", {}, "");
         setup.expected.signal = SIGINT;
         setup.during = [&work](Bmp2bwProcess& process) {
           signal(SIGPIPE, SIG_IGN);
           const int a = FeedHalf(work.File("a.fifo"), kInput);
           const int b = FeedHalf(work.File("b.fifo"), kInput);
           // Both conversions must have begun their outputs before the signal comes. With one
           // worker the second FIFO would not be opened and FeedHalf would already have failed.
           EXPECT_TRUE(WaitForOpenOutputs(process.Pid(), work.File("out"), 2))
               << "the two outputs were not being written";
           kill(process.Pid(), SIGINT);
           const Bmp2bwResult result = process.Wait();
           close(a);
           close(b);
           signal(SIGPIPE, SIG_DFL);
           return result;
         };
         return setup;
       }},
      {"-o refuses an output that would replace its input",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // The folder of the input is also the output folder, so the output's path is the input's
         // own. Without --in-place that is an error, and nothing may change.
         return Runs({"-o", work.Path(), in}, 1, "would replace the input", {}, "");
       }},
      {"-o with --in-place converts its inputs in place",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         return Runs({"--in-place", "-o", work.Path(), in}, 0, "", {{"in.bmp", Converted()}}, "");
       }},
      {"--skip-existing leaves an existing output and converts a missing one",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("in"));
         fs::create_directory(work.File("out"));
         const std::string a = work.Write("in/a.bmp", kInput);
         const std::string b = work.Write("in/b.bmp", kInput);
         // The existing output is a conversion of another picture. Were it converted again it
         // would hold Converted(), so the unchanged bytes prove that it was skipped.
         work.Write("out/a.bmp", OldConverted());
         return Runs({"--skip-existing", "-o", work.File("out"), a, b}, 0, "",
                     {{"out/b.bmp", Converted()}}, "");
       }},
      {"/dev/stdout opened to append appends the picture",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("app.log", kPrefix);
         Scenario setup =
             Runs({in, "/dev/stdout"}, 0, "", {{"app.log", kPrefix + Converted()}}, "");
         setup.run.standardOutput = work.File("app.log");
         setup.run.appendOutput = true;
         return setup;
       }},
      {"run-length rows to /dev/stdout opened to append are refused, the file as it was",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("app.log", kPrefix);
         // Run-length rows have sizes that are known only at the end and belong in the headers. A
         // file opened to append puts each write at its end, so the headers could not be filled in
         // afterwards.
         Scenario setup =
             Runs({"--depth", "8", "--rle", in, "/dev/stdout"}, 1,
                  "/dev/stdout: opened to append, it cannot take run-length rows", {}, "");
         setup.run.standardOutput = work.File("app.log");
         setup.run.appendOutput = true;
         return setup;
       }},
      {"--top-down to /dev/stdout opened to append holds the rows and appends the picture",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("app.log", kPrefix);
         // The steps have to repeat the options on the command line by hand. The input's rows come
         // bottom up and the output's go top down, so the first row to be written is the last to
         // be read.
         OutputSteps steps;
         steps.depth = 4;
         steps.method = DitherMethod::kBayer8;
         steps.save.topDown = true;
         Scenario setup =
             Runs({"--depth", "4", "--dither", "bayer", "--top-down", in, "/dev/stdout"}, 0, "",
                  {{"app.log", kPrefix + WholeImageOutput(kInput, steps)}}, "");
         setup.run.standardOutput = work.File("app.log");
         setup.run.appendOutput = true;
         return setup;
       }},
      {"a failed conversion to /dev/stdout opened to append leaves what the file held",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("cut.bmp", Prefix(kInput, kHeaderAndOneRow + 10));
         work.Write("app.log", kPrefix);
         Scenario setup = Runs({in, "/dev/stdout"}, 1, "cut.bmp: picture cut short", {}, "");
         setup.run.standardOutput = work.File("app.log");
         setup.run.appendOutput = true;
         return setup;
       }},
      {"/dev/stdout and /proc/self/fd/1 as a pipe get the picture",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         Scenario setup = Runs({in, "/proc/self/fd/1"}, 0, "", {}, AsText(Converted()));
         setup.run.pipedOutput = true;
         // The first run's pipe is emptied by a thread of its process object, so a whole second
         // run can be made here before it is waited for.
         setup.during = [in](Bmp2bwProcess& process) {
           Bmp2bwRun other;
           other.arguments = {in, "/dev/stdout"};
           other.pipedOutput = true;
           const Bmp2bwResult result = RunBmp2bw(other);
           EXPECT_EQ(result.exitCode, 0) << result.err;
           EXPECT_TRUE(result.out == AsText(Converted())) << "the pipe gave " << result.out.size();
           return process.Wait();
         };
         return setup;
       }},
      {"--skip-existing converts over an empty and a cut-short file and fails on a folder",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         std::vector<std::string> arguments = {"--skip-existing", "-o", work.File("out")};
         for (const char* name : {"empty.bmp", "cut.bmp", "folder.bmp"}) {
           arguments.push_back(work.Write(name, kInput));
         }
         work.Write("out/empty.bmp", {});
         // One byte short of a complete picture, to show that an existing file is not accepted
         // just because its headers are good. The folder's failure sets the exit code, but the
         // other two must still be converted.
         work.Write("out/cut.bmp", Prefix(OldConverted(), OldConverted().size() - 1));
         fs::create_directory(work.File("out/folder.bmp"));
         return Runs(arguments, 1, "out/folder.bmp: could not be written: Is a directory",
                     {{"out/empty.bmp", Converted()}, {"out/cut.bmp", Converted()}}, "");
       }},
      {"a top-down picture through a pipe converts as the whole-image path converts it",
       [](const ScratchDirectory& work) {
         Bytes topDown = kInput;
         Put32(topDown, 22, static_cast<std::uint32_t>(-200));
         const std::string in = work.Write("topdown.bmp", topDown);
         Scenario setup = Runs({in, "-"}, 0, "", {}, AsText(WholeImageOutput(topDown)));
         setup.run.pipedOutput = true;
         return setup;
       }},
      {"a 66-byte top-down file declaring 16384 x 16384 pixels costs little memory",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("huge.bmp", kHugeTopDown);
         Scenario setup = Runs({in, work.File("out.bmp")}, 1,
                               "huge.bmp: picture cut short: 0 of 16384 rows present", {}, "");
         // 64 MiB, against the 768 MiB that the declared size would need. Peaks are not judged
         // under a sanitizer, whose own memory would count.
         setup.mostKiB = 64 << 10;
         setup.skip = kNoMemoryLimits;
         return setup;
       }},
      {"eight such files at once with -j 8 cost little memory",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         std::vector<std::string> arguments = {"-j", "8", "-o", work.File("out")};
         for (int i = 0; i < 8; ++i) {
           arguments.push_back(work.Write("huge" + std::to_string(i) + ".bmp", kHugeTopDown));
         }
         // All eight fail, so nothing is written. The limit is the same as for one file: what the
         // eight declare would come to 6 GiB together.
         Scenario setup = Runs(arguments, 1, "huge7.bmp: picture cut short", {}, "");
         setup.mostKiB = 64 << 10;
         setup.skip = kNoMemoryLimits;
         return setup;
       }},
      {"--max-pixels refuses a larger picture before reading it",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // 300 * 200 is 60000, one more than allowed. The next case gives exactly 60000 and must
         // pass, so the two fix the limit as inclusive.
         return Runs({"--max-pixels=59999", in, work.File("out.bmp")}, 1,
                     "in.bmp: picture of 300 x 200 pixels is larger than --max-pixels 59999", {},
                     "");
       }},
      {"--max-pixels converts a picture of as many pixels",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         return Runs({"--max-pixels", "60000", in, work.File("out.bmp")}, 0, "",
                     {{"out.bmp", Converted()}}, "");
       }},
      {"a 144 MB picture dithered to 1 bit through a pipe costs little memory",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("wide.bmp", WhiteRle8Picture(8000, 6000));
         Scenario setup = Runs({"--no-shade", "--depth", "1", in, "-"}, 0, "", {}, "");
         setup.run.pipedOutput = true;
         setup.mostKiB = 64 << 10;
         setup.skip = kNoMemoryLimits;
         // Compared with the output to a file, which the corpus of forms checks against the
         // module: the whole picture in this process would count in the next run's peak.
         setup.during = [&work, in](Bmp2bwProcess& process) {
           Bmp2bwResult result = process.Wait();
           const Bmp2bwResult toFile =
               RunBmp2bw({"--no-shade", "--depth", "1", in, work.File("wide.out")});
           EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
           EXPECT_TRUE(result.out == AsText(ReadFileBytes(work.File("wide.out"))))
               << "the pipe gave " << result.out.size() << " bytes";
           // The comparison file is made by this function, not by the run under test, and has to
           // go before Check looks for stray files. The output is cleared because it was compared
           // here and the scenario expects none.
           fs::remove(work.File("wide.out"));
           result.out.clear();
           return result;
         };
         return setup;
       }},
      {"a longer side whose picture is over the pixel limit keeps the output as it was",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // The limit also covers the picture to be made. 300 x 200 with a longer side of 30000
         // becomes 30000 x 20000, or 600 million pixels, against the default of 268435456. The
         // three bytes are no picture, just something to keep.
         const std::string out = work.Write("out.bmp", {1, 2, 3});
         return Runs({"--fit", "30000", in, out}, 1,
                     "fitted picture of 30000 x 20000 pixels is larger than --max-pixels "
                     "268435456; nothing written",
                     {}, "");
       }},
      {"a box over --max-pixels is refused before any input is read",
       [](const ScratchDirectory& work) {
         const std::string out = work.Write("out.bmp", {1, 2, 3});
         // The input does not exist. The message is about the box, 40 * 30 = 1200 against 1000, so
         // the options are judged before any file is opened; a failed open would give another
         // message.
         return Runs({"--max-pixels", "1000", "--fit", "40x30", work.File("missing.bmp"), out}, 2,
                     "--fit 40x30 is larger than --max-pixels 1000", {}, "");
       }},
      {"a 48-megapixel picture fitted to a panel at 1 bit holds one filter window",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("wide.bmp", WhiteRle8Picture(8000, 6000));
         Scenario setup = Runs({"--no-shade", "--fit", "800x480", "--depth", "1", "--background",
                                "000000", in, work.File("panel.bmp")},
                               0, "", {}, "");
         // 16 MiB for a picture of 144 MB decoded. This is a bound on the scaled path, which must
         // not hold the source picture whole.
         setup.mostKiB = 16 << 10;
         setup.skip = kNoMemoryLimits;
         // The module's bytes are made after the run, so that the whole picture held here does
         // not count in its peak.
         setup.during = [&work, in](Bmp2bwProcess& process) {
           const Bmp2bwResult result = process.Wait();
           OutputSteps steps;
           steps.shade = false;
           steps.depth = 1;
           steps.method = DitherMethod::kFloydSteinberg;
           // At the picture's own proportions the box has room for 640 x 480, so 160 of its 800
           // columns are left for the background and the case tests the padding as well.
           steps.geometry.fit = PictureFit::kPad;
           steps.geometry.width = 800;
           steps.geometry.height = 480;
           steps.geometry.background = Pixel{0, 0, 0, 255};
           EXPECT_TRUE(ReadFileBytes(work.File("panel.bmp")) ==
                       WholeImageOutput(ReadFileBytes(in), steps));
           // Compared here and then removed, since the scenario lists no written files and Check
           // would report it as stray.
           fs::remove(work.File("panel.bmp"));
           return result;
         };
         return setup;
       }},
      {"a 144 MB picture through a pipe costs little memory",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("wide.bmp", WhiteRle8Picture(8000, 6000));
         Scenario setup = Runs({in, "-"}, 0, "", {}, "");
         setup.run.pipedOutput = true;
         setup.mostKiB = 64 << 10;
         setup.skip = kNoMemoryLimits;
         // The expected bytes are made after the run: a process forked from a large one starts
         // its peak memory count at that one's size.
         setup.during = [in](Bmp2bwProcess& process) {
           Bmp2bwResult result = process.Wait();
           EXPECT_TRUE(result.out == AsText(WholeImageOutput(ReadFileBytes(in))))
               << "the pipe gave " << result.out.size() << " bytes";
           // Emptied after the comparison, as the scenario expects no output. The expected bytes
           // could not be put into the scenario without being made before the fork.
           result.out.clear();
           return result;
         };
         return setup;
       }},
      {"a -j 8 batch at 1 bit writes every picture dithered as the module dithers it",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         std::vector<std::string> arguments = {
             "-q", "-j", "8", "--depth", "1", "-o", work.File("out")};
         std::map<std::string, Bytes> written;
         OutputSteps steps;
         steps.depth = 1;
         // No --dither is given here, yet the expected picture is made with error diffusion: that
         // is what the run has to choose by itself at this depth.
         steps.method = DitherMethod::kFloydSteinberg;
         for (int i = 0; i < 8; ++i) {
           const std::string name = "p" + std::to_string(i) + ".bmp";
           // The sizes run from 40 x 30 to 47 x 23, so an output written under another input's
           // name, or rows mixed up between workers, would not match.
           const Bytes picture = Picture(40 + i, 30 - i);
           arguments.push_back(work.Write(name, picture));
           written["out/" + name] = WholeImageOutput(picture, steps);
         }
         return Runs(arguments, 0, "", written, "");
       }},
      {"a pipe gets run-length rows, whose sizes are written into the headers at the end",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         OutputSteps steps;
         steps.depth = 8;
         steps.method = DitherMethod::kFloydSteinberg;
         // The expected bytes have their final sizes in the headers. A pipe cannot be rewound, so
         // the picture has to be complete before its headers are sent.
         steps.save.runLength = true;
         Scenario setup = Runs({"--depth", "8", "--rle", in, "-"}, 0, "", {},
                               AsText(WholeImageOutput(kInput, steps)));
         setup.run.pipedOutput = true;
         return setup;
       }},
      {"a top-down picture under error diffusion through a pipe is held and dithered bottom-up",
       [](const ScratchDirectory& work) {
         Bytes topDown = kInput;
         Put32(topDown, 22, static_cast<std::uint32_t>(-200));
         const std::string in = work.Write("topdown.bmp", topDown);
         OutputSteps steps;
         steps.shade = false;
         steps.depth = 4;
         steps.grey = true;
         // Error diffusion carries each row's error into the next, so the order of the rows
         // changes the result. The reference dithers the whole image, and a run that diffused in
         // the order of the input's rows would differ.
         steps.method = DitherMethod::kAtkinson;
         Scenario setup =
             Runs({"--no-shade", "--depth=4", "--grey", "--dither", "atkinson", in, "-"}, 0, "", {},
                  AsText(WholeImageOutput(topDown, steps)));
         setup.run.pipedOutput = true;
         return setup;
       }},
      {"a form no reader takes is refused before anything is opened",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("out.bmp", OldConverted());
         // Exit code 2 goes with refused options or arguments in this table, and 1 with work that
         // failed. The existing output must be kept.
         return Runs({"--depth", "4", "--rle", "--top-down", in, work.File("out.bmp")}, 2,
                     "--rle and --top-down cannot be combined", {}, "");
       }},
      {"an output path of 4078 bytes is written, as short a name as it may be",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // folder ends in a slash, so the full path is the work path, a slash, folder and o.bmp.
         // Taking the work path and the six characters of "/o.bmp" from 4078 leaves the length for
         // folder.
         const std::size_t folderLength = 4078 - work.Path().size() - std::string("/o.bmp").size();
         std::string folder;
         while (folder.size() < folderLength) {
           // One character is kept back for the slash, and a name may have at most 255. Taking 200
           // while more than 255 remain leaves at least 55 for the next folder, so the last one is
           // never empty. The folders are made level by level as the path grows.
           const std::size_t rest = folderLength - folder.size() - 1;
           folder += std::string(rest > 255 ? 200 : rest, 'd') + "/";
           fs::create_directory(work.File(folder));
         }
         EXPECT_EQ(work.File(folder + "o.bmp").size(), 4078u);
         return Runs({in, work.File(folder + "o.bmp")}, 0, "", {{folder + "o.bmp", Converted()}},
                     "");
       }},
      {"a newline and a byte that is no UTF-8 in a name are quoted on one line",
       [](const ScratchDirectory& work) {
         // Neither file exists. The expected text has both bytes as escapes inside $'...', a form
         // that shells read back, and ends at its own newline, so a name cannot break the message
         // into two lines.
         return Runs({work.File("bad\nname\xff.bmp"), work.File("out.bmp")}, 1,
                     "bmp2bw: $'" + work.File("bad\\nname\\xff.bmp") +
                         "': cannot be opened: No such file or directory\n",
                     {}, "");
       }},
      {"--jobs=N and --output-dir=DIR",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         const std::string in = work.Write("in.bmp", kInput);
         return Runs({"--jobs=4", "--output-dir=" + work.File("out"), in}, 0, "",
                     {{"out/in.bmp", Converted()}}, "");
       }},
      {"clustered short options and an attached -o directory",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         const std::string in = work.Write("in.bmp", kInput);
         // -qj4 stands for -q and -j 4, and the folder follows -o without a blank.
         return Runs({"-qj4", "-o" + work.File("out"), in}, 0, "", {{"out/in.bmp", Converted()}},
                     "");
       }},
      {"a repeated -o is refused",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         fs::create_directory(work.File("other"));
         const std::string in = work.Write("in.bmp", kInput);
         return Runs({"-o", work.File("out"), "-o", work.File("other"), in}, 2,
                     "bmp2bw: option -o given more than once\n", {}, "");
       }},
      {"a folder as the last of several files gets a hint to use -o",
       [](const ScratchDirectory& work) {
         // With several inputs and no -o the last argument would be the output, which cannot be
         // one file. Neither a.bmp nor b.bmp may be touched, and the folder must stay empty.
         fs::create_directory(work.File("out"));
         const std::string a = work.Write("a.bmp", kInput);
         const std::string b = work.Write("b.bmp", kInput);
         return Runs({a, b, work.File("out")}, 2,
                     work.File("out") + " is a directory; to write the pictures into it, use -o " +
                         work.File("out"),
                     {}, "");
       }},
      {"standard input on a terminal is refused",
       [](const ScratchDirectory& work) {
         Scenario setup =
             Runs({"-", work.File("out.bmp")}, 2, "standard input is a terminal", {}, "");
         setup.run.terminalInput = true;
         return setup;
       }},
      {"--help that cannot be written fails",
       [](const ScratchDirectory&) {
         Scenario setup =
             Runs({"--help"}, 1, "bmp2bw: the help could not be written: No space left on device\n",
                  {}, "");
         // Every write to /dev/full fails with "No space left on device", so this tests that the
         // result of the write is looked at, also when output is buffered until the end.
         setup.run.standardOutput = "/dev/full";
         return setup;
       }},
      {"--version that cannot be written fails",
       [](const ScratchDirectory&) {
         Scenario setup =
             Runs({"--version"}, 1,
                  "bmp2bw: the version could not be written: No space left on device\n", {}, "");
         setup.run.standardOutput = "/dev/full";
         return setup;
       }},
      {"an interrupted batch on a terminal says how far it got",
       [](const ScratchDirectory& work) {
         fs::create_directory(work.File("out"));
         const std::string a = work.Write("a.bmp", kInput);
         const std::string b = work.Write("b.bmp", kInput);
         mkfifo(work.File("c.fifo").c_str(), 0600);
         // The message starts with a carriage return and the sequence that clears the line, so it
         // replaces the progress shown there. The terminal is in raw mode, which keeps the final
         // newline from becoming a carriage return and newline.
         Scenario setup = Runs({"-j", "1", "-o", work.File("out"), a, b, work.File("c.fifo")}, -1,
                               "\r\x1b[Kbmp2bw: interrupted; 2 of 3 files converted before it\n",
                               {{"out/a.bmp", Converted()}, {"out/b.bmp", Converted()}}, "");
         setup.expected.signal = SIGINT;
         setup.run.terminalErrors = true;
         setup.during = [&work](Bmp2bwProcess& process) {
           // The third input is opened once the first two are done.
           const int fifo = OpenFifoWhenRead(work.File("c.fifo"));
           // The FIFO gets a writer but no data. With one job the inputs are taken in order, so
           // the count in the message is certain to be 2 of 3.
           kill(process.Pid(), SIGINT);
           const Bmp2bwResult result = process.Wait();
           close(fifo);
           return result;
         };
         return setup;
       }},
      {"SIGKILL in the middle of a write leaves nothing behind",
       [](const ScratchDirectory& work) {
         Scenario setup = SignalledMidWrite(work, SIGKILL);
         // SIGKILL cannot be caught, so no code of bmp2bw can clean up. Nothing is left only if
         // the unfinished file had no name and vanishes with its descriptor; where such files
         // cannot be made the case does not apply.
         setup.skip = UnnamedFilesUnavailable(work.Path());
         return setup;
       }},
      {"--skip-existing converts over an RLE8 file of 62 bytes that declares 300 x 200 pixels",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         BmpFields empty;
         empty.biWidth = 300;
         empty.biHeight = 200;
         empty.biBitCount = 8;
         empty.biCompression = 1;
         AppendQuad(empty.afterHeader, 0, 0, 0);
         AppendQuad(empty.afterHeader, 255, 255, 255);
         Bytes header = BuildBmp(empty);
         // Without this count an 8-bit file is taken to have 256 colours. With two entries of four
         // bytes the file is 54 + 8 = 62 bytes and ends where its pixel data should begin. The
         // size of run-length data does not follow from the dimensions, so such a file has to be
         // recognised by its missing rows.
         Put32(header, 46, 2);  // biClrUsed: the table's two entries
         EXPECT_EQ(header.size(), 62u);
         work.Write("out.bmp", header);
         return Runs({"--skip-existing", in, work.File("out.bmp")}, 0, "",
                     {{"out.bmp", Converted()}}, "");
       }},
      {"with /dev/stderr as the output the picture holds no warning",
       [](const ScratchDirectory& work) {
         const Bytes cut = Prefix(kInput, kHeaderAndOneRow + 10);
         const std::string in = work.Write("cut.bmp", cut);
         Scenario setup = Runs({"--keep-partial", in, "/dev/stderr"}, 0, "", {}, "");
         setup.during = [cut](Bmp2bwProcess& process) {
           Bmp2bwResult result = process.Wait();
           // An exact comparison: the warning that --keep-partial would print goes to the same
           // place as the picture and would spoil it. The text is cleared afterwards because the
           // scenario expects no message.
           EXPECT_TRUE(result.err == AsText(ExportOutput(cut)))
               << "standard error holds " << result.err.size() << " bytes";
           result.err.clear();
           return result;
         };
         return setup;
       }},
      {"a failed conversion to a file opened read-write (1<>) leaves every byte of it",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("cut.bmp", Prefix(kInput, kHeaderAndOneRow + 10));
         // A small picture followed by text, 109 bytes, so that both a changed start and a cut end
         // would show.
         work.Write("old.bmp", kOld + kPrefix);
         return OnReadWriteOutput(
             Runs({in, "/dev/stdout"}, 1, "cut.bmp: picture cut short", {}, ""),
             work.File("old.bmp"));
       }},
      {"a conversion to a longer file opened read-write leaves the picture alone in it",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // The old file has 54 + 300 * 1200 = 360054 bytes and the new picture 180054. Since
         // opening does not truncate, the rest of the old file has to be cut off by the run.
         work.Write("old.bmp", Picture(400, 300));
         return OnReadWriteOutput(Runs({in, "/dev/stdout"}, 0, "", {{"old.bmp", Converted()}}, ""),
                                  work.File("old.bmp"));
       }},
      {"run-length rows to a shorter file opened read-write",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         // The reverse of the case above: the file has 102 bytes and must grow.
         work.Write("old.bmp", kOld);
         OutputSteps steps;
         steps.depth = 8;
         steps.method = DitherMethod::kFloydSteinberg;
         steps.save.runLength = true;
         return OnReadWriteOutput(Runs({"--depth", "8", "--rle", in, "/dev/stdout"}, 0, "",
                                       {{"old.bmp", WholeImageOutput(kInput, steps)}}, ""),
                                  work.File("old.bmp"));
       }},
      {"a file size limit with a file opened read-write leaves every byte of it",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         work.Write("old.bmp", kOld);
         Scenario setup =
             OnReadWriteOutput(Runs({in, "/dev/stdout"}, 1,
                                    "/dev/stdout: could not be written: File too large", {}, ""),
                               work.File("old.bmp"));
         // The output does not fit, and the file has no second copy. Its old bytes can survive
         // only if the shortage is found before they are overwritten, or if they are put back.
         setup.run.fileSize = 100000;
         return setup;
       }},
      {"SIGTERM during a conversion to a file opened read-write leaves every byte of it",
       [](const ScratchDirectory& work) {
         work.Write("old.bmp", Picture(400, 300));
         // Half the rows are converted once half the input is read, wherever they go.
         return OnReadWriteOutput(
             SignalledHalfway(work, "/dev/stdout", SIGTERM,
                              [](pid_t pid) { return WaitForReading(pid, kInput.size() / 2); }),
             work.File("old.bmp"));
       }},
      {"the input itself as the output's descriptor is refused, the input as it was",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("self.bmp", kInput);
         // Nothing is truncated on opening, so the input is still whole when bmp2bw starts. The
         // message has to give the input's path, and the file must come out unchanged.
         return OnReadWriteOutput(Runs({in, "/dev/stdout"}, 1,
                                       "/dev/stdout: its descriptor is open on the input " + in +
                                           " itself; nothing written",
                                       {}, ""),
                                  in);
       }},
      {"a picture for a pipe costs at most 4 MiB more memory than one for a file",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("large.bmp", Picture(3000, 2000));
         mkfifo(work.File("out.fifo").c_str(), 0600);
         mkfifo(work.File("in.fifo").c_str(), 0600);
         Scenario setup = Runs({in, work.File("out.fifo")}, 0, "", {}, "");
         setup.skip = kNoMemoryLimits;
         setup.during = [&work, in](Bmp2bwProcess& process) {
           // The held picture's peak: bmp2bw waits with its first bytes in the full FIFO.
           const int out = open(work.File("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
           EXPECT_TRUE(WaitForFullFifo(out)) << "the picture was never sent";
           const long pipeKiB = HighWaterKiB(process.Pid());
           // Back to blocking reads: otherwise the loop would take a moment without data for the
           // end and close the FIFO too early.
           fcntl(out, F_SETFL, 0);
           char drain[1 << 16];
           while (read(out, drain, sizeof drain) > 0) {
           }
           close(out);
           const Bmp2bwResult result = process.Wait();
           // A file's peak: every row but the last is converted, the input waits for its last
           // byte.
           Bmp2bwRun run;
           run.arguments = {work.File("in.fifo"), work.File("large.out")};
           Bmp2bwProcess toFile(run);
           const Bytes picture = ReadFileBytes(in);
           const int feed = OpenFifoWhenRead(work.File("in.fifo"));
           EXPECT_EQ(write(feed, picture.data(), picture.size() - 1),
                     static_cast<ssize_t>(picture.size() - 1));
           // The write above returns once the last bytes are in the FIFO, not once they are read.
           // The pause gives bmp2bw time to convert them before its memory is read.
           std::this_thread::sleep_for(std::chrono::milliseconds(300));
           const long fileKiB = HighWaterKiB(toFile.Pid());
           EXPECT_EQ(write(feed, &picture.back(), 1), 1);
           close(feed);
           EXPECT_EQ(toFile.Wait().exitCode, 0);
           fs::remove(work.File("large.out"));
           // HighWaterKiB gives 0 when it cannot read the figure, and the comparison below would
           // mean nothing with that.
           EXPECT_GT(fileKiB, 0);
           // The 4 MiB named in the case are 4096 KiB; 512 KiB more are allowed for variation
           // between runs.
           EXPECT_LE(pipeKiB, fileKiB + (4 << 10) + 512)
               << "KiB at the peak to a pipe, " << fileKiB << " KiB to a file";
           return result;
         };
         return setup;
       }},
      {"SIGTERM under a 12000 KiB address-space limit cuts a >> log back to what it held",
       [](const ScratchDirectory& work) {
         work.Write("app.log", kPrefix);
         Scenario setup = SignalledHalfway(work, "/dev/stdout", SIGTERM, [&work](pid_t) {
           // Once the log is longer than the prefix, part of the picture is really in it. The run
           // must then cut it back to the prefix, as the scenario lists nothing as written.
           return WaitForGrowth(work.File("app.log"), kPrefix.size());
         });
         setup.run.standardOutput = work.File("app.log");
         setup.run.appendOutput = true;
         setup.run.addressSpace = 12000u << 10;
         setup.skip = kNoMemoryLimits;
         return setup;
       }},
  };
  // A 7-colour panel's palette in each of --palette's three spellings: the same picture.
  const std::vector<std::pair<std::string, std::string>> spellings = {
      {"a list", ""},
      {"a file of colour lines",
       "# panel\n#000000 black\nffffff\n\n00ff00 green\n0000ff\n"
       "#ff0000\nffff00 yellow\r\nff8000\n"},
      {"a GIMP palette",
       "GIMP Palette\nName: panel\nColumns: 7\n# its order\n  0   0   0 black\n"
       "255 255 255\n0 255 0\n0 0 255 blue\n255 0 0\n255 255 0\n255 128 0\n"}};
  for (const auto& [spelling, text] : spellings) {
    cases.push_back({"--palette as " + spelling + " gives the panel's 4-bit picture",
                     [text = text](const ScratchDirectory& work) {
                       const std::string in = work.Write("in.bmp", kInput);
                       const std::string given =
                           text.empty() ? "000000,ffffff,00ff00,0000ff,ff0000,ffff00,ff8000"
                                        : work.Write("panel.txt", Bytes(text.begin(), text.end()));
                       OutputSteps steps;
                       steps.depth = 4;
                       steps.method = DitherMethod::kFloydSteinberg;
                       // The pixels are blue first: 0000ff is {255, 0, 0, 0} and ff8000 is {0,
                       // 128, 255, 0}. The order must be that of the spellings, since it gives the
                       // indices in the file. Seven colours need three bits, so 4 is the expected
                       // depth without a --depth.
                       steps.palette = {{0, 0, 0, 0},    {255, 255, 255, 0}, {0, 255, 0, 0},
                                        {255, 0, 0, 0},  {0, 0, 255, 0},     {0, 255, 255, 0},
                                        {0, 128, 255, 0}};
                       return Runs({"--palette", given, in, work.File("out.bmp")}, 0, "",
                                   {{"out.bmp", WholeImageOutput(kInput, steps)}}, "");
                     }});
  }
  cases.push_back(
      {"a palette file with a line that is not a colour is refused and the old "
       "output kept",
       [](const ScratchDirectory& work) {
         const std::string in = work.Write("in.bmp", kInput);
         const std::string text = "#000000\nffffff\n\nff00 red\n";
         const std::string given = work.Write("panel.txt", Bytes(text.begin(), text.end()));
         work.Write("out.bmp", kOld);
         return Runs({"--palette", given, in, work.File("out.bmp")}, 2,
                     "line 4: \"ff00 red\" is not a colour", {}, "");
       }});
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // Four signals at six delays make 24 cases. The delays are meant to hit different moments of
    // the batch, from the start of the program to when the pictures may all be done; the
    // expectations hold for each of them.
    for (int delay : {0, 2, 5, 10, 20, 40}) {
      cases.push_back({"signal " + std::to_string(signalNumber) + " after " +
                           std::to_string(delay) + " ms of a -j 8 batch leaves no temporary file",
                       [signalNumber, delay](const ScratchDirectory& work) {
                         return InterruptedBatch(work, signalNumber,
                                                 std::chrono::milliseconds(delay));
                       }});
    }
  }
  return cases;
}

class Bmp2bwScenarioTableTest : public Bmp2bwScenarioTest,
                                public testing::WithParamInterface<ScenarioCase> {};

TEST_P(Bmp2bwScenarioTableTest, LeavesTheWorkDirectoryAsExpected) {
  // Many cases compare with these bytes. Had the export failed, they would be empty and the
  // failures hard to understand, so this stops first.
  ASSERT_FALSE(Converted().empty());
  const Scenario setup = GetParam().make(work);
  // The reason is known only after make has run, since some cases find it out by trying in the
  // work directory.
  if (!setup.skip.empty()) GTEST_SKIP() << setup.skip;
  Check(setup);
}

INSTANTIATE_TEST_SUITE_P(Table, Bmp2bwScenarioTableTest, testing::ValuesIn(ScenarioCases()),
                         CaseName);

// Under every address-space limit from the least that converts a small picture down by 400 KiB,
// 4 KiB at a time, a >> log gets the whole picture or keeps what it held; at some of them no
// thread can be started to take interrupts, which bmp2bw says before it writes anything.
TEST_F(Bmp2bwScenarioTest, EveryAddressSpaceLimitAppendsAllOrNothing) {
  if (kNoMemoryLimits[0] != '\0') GTEST_SKIP() << kNoMemoryLimits;
  const Bytes small = Picture(4, 4);
  const std::string in = Write("small.bmp", small);
  const Bytes converted = ExportOutput(small);
  const auto runUnder = [&](rlim_t kib) {
    // Rewritten for each run, so that what one run appended does not count in the next.
    Write("app.log", kPrefix);
    Bmp2bwRun run;
    run.arguments = {in, "/dev/stdout"};
    run.standardOutput = File("app.log");
    run.appendOutput = true;
    run.addressSpace = kib << 10;
    return RunBmp2bw(run);
  };
  // Bisection with low as a limit assumed to fail and high as one that converts, which the
  // assertion checks. From 1024 and 262144 KiB it takes about 16 runs until they are at most 4 KiB
  // apart; high is then the least limit found to convert.
  rlim_t low = 1024;
  rlim_t high = 256 << 10;
  ASSERT_EQ(runUnder(high).exitCode, 0);
  while (high - low > 4) {
    const rlim_t middle = (low + high) / 2;
    (runUnder(middle).exitCode == 0 ? high : low) = middle;
  }
  bool said = false;
  // 100 runs, from high down to high - 396. The bound is written as a sum because rlim_t is
  // unsigned; high stays above 1024, so the subtraction does not wrap either.
  for (rlim_t kib = high; kib + 400 > high; kib -= 4) {
    const Bmp2bwResult result = runUnder(kib);
    const Bytes log = ReadFileBytes(File("app.log"));
    // Exit code and log must agree: success means the whole picture behind the prefix, failure the
    // prefix alone. A run that appended a part and then ran out of memory would match neither.
    if (result.exitCode == 0) {
      EXPECT_TRUE(log == kPrefix + converted) << kib << " KiB";
    } else {
      EXPECT_TRUE(log == kPrefix) << kib << " KiB: " << result.err;
    }
    said = said ||
           result.err.find("no thread could be started to take interrupts") != std::string::npos;
  }
  // Shows that the range really reached the point where the thread fails to start. Without this
  // the loop could pass without having tested that message.
  EXPECT_TRUE(said) << "the least limit that converts is " << high << " KiB";
}

// Threads of the running process, counted while its workers wait for their inputs: the main
// thread, the one that takes interrupts, and the workers. Without -j there is a worker per
// processor it may use.
TEST_F(Bmp2bwScenarioTest, OneFileOrOneJobStartsNoWorker) {
  if (kNoThreadCount[0] != '\0') GTEST_SKIP() << kNoThreadCount;
  struct Case {
    std::vector<std::string> jobs;
    int inputs;
    std::size_t threads;
    int processors;
  };
  // One input or one job gives 2 threads, so the main thread converts by itself. Two jobs with two
  // inputs give 2 + 2 = 4. The last case has no -j and three inputs on two processors, so the
  // processors decide and it is 4 again.
  const Case cases[] = {{{"-j", "8"}, 1, 2, 0},
                        {{"-j", "1"}, 2, 2, 0},
                        {{"-j", "2"}, 2, 4, 0},
                        {{}, 1, 2, 0},
                        {{}, 3, 4, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.jobs) + " inputs " + std::to_string(c.inputs));
    // Clears the previous case, the work directory included; create_directories makes that again
    // together with out.
    fs::remove_all(work.Path());
    fs::create_directories(File("out"));
    Bmp2bwRun run;
    run.processors = c.processors;
    run.arguments = c.jobs;
    run.arguments.insert(run.arguments.end(), {"-o", File("out")});
    for (int i = 0; i < c.inputs; ++i) {
      run.arguments.push_back(File(std::to_string(i) + ".fifo"));
      mkfifo(run.arguments.back().c_str(), 0600);
    }
    Bmp2bwProcess process(run);
    // Once every worker has opened its input, every worker has started.
    std::vector<int> fifos;
    // Two of the threads are not workers, so the rest is the number of inputs open at the same
    // time. With no workers the main thread opens the first input, hence at least 1. This relies
    // on the inputs being taken in order.
    for (std::size_t i = 0; i < std::max<std::size_t>(c.threads - 2, 1); ++i) {
      fifos.push_back(OpenFifoWhenRead(File(std::to_string(i) + ".fifo")));
      ASSERT_GE(fifos.back(), 0);
    }
    std::size_t threads = 0;
    // Linux has one directory here for each thread of the process. The writers are held open
    // without sending anything, so no thread can finish its input while they are counted.
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(process.Pid()) + "/task")) {
      threads += task.is_directory() ? 1 : 0;
    }
    EXPECT_EQ(threads, c.threads);
    // The process is not waited for: with a second FIFO still to come it might never end. Its
    // destructor kills it at the end of the loop's body.
    for (int fifo : fifos) close(fifo);
  }
}

TEST_F(Bmp2bwScenarioTest, ReplacedOutputKeepsItsModeAndOwner) {
  const std::string in = Write("in.bmp", kInput);
  const std::string out = Write("out.bmp", kOld);
  // A mode that no common umask gives to a new file: the group gets nothing while others may read.
  // A replaced file that merely got a default mode would not match.
  chmod(out.c_str(), 0604);
  // Only root may give a file to another owner, so as another user the test covers the mode alone.
  // The numbers need not belong to an account.
  const bool mayGiveAway = geteuid() == 0;
  if (mayGiveAway) {
    ASSERT_EQ(chown(out.c_str(), 4321, 4322), 0);
  }
  const Bmp2bwResult result = RunBmp2bw({in, out});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFileBytes(out), ExportOutput(kInput));
  struct stat status;
  ASSERT_EQ(stat(out.c_str(), &status), 0);
  // The mask drops the bits for the file's type and keeps the permissions with the set-ID and
  // sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  if (mayGiveAway) {
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 4322u);
  }
  // A new output gets the mode any new file gets.
  const mode_t mask = umask(022);
  umask(mask);
  ASSERT_EQ(RunBmp2bw({in, File("new.bmp")}).exitCode, 0);
  ASSERT_EQ(stat(File("new.bmp").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
}

TEST_F(Bmp2bwScenarioTest, BatchWritesAndSaysTheSameForEveryJobCount) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "in/" + std::to_string(i) + ".bmp";
    fs::create_directories(File("in"));
    // Good pictures of several sizes among cut-short and foreign files.
    const Bytes picture = Picture(40 + 17 * i, 30 + 5 * i);
    // Of the 24 files, numbers 3, 8, 13, 18 and 23 are cut to 200 bytes and 4 and 11 hold no
    // picture; 18 meets both conditions and is cut. That leaves 17 good ones. The rows of the cut
    // ones are longer than what is left behind the header, so they have no whole row.
    inputs.push_back(Write(name, i % 5 == 3   ? Prefix(picture, 200)
                                 : i % 7 == 4 ? Bytes{'n', 'o', 'p', 'e'}
                                              : picture));
  }
  inputs.push_back(File("in/missing.bmp"));
  std::string firstErrors;
  Snapshot first;
  for (const char* jobs : {"1", "3", "8", "24"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    // Starts each job count with an empty folder, so outputs of the previous one cannot stand in
    // for missing ones.
    fs::remove_all(File("out"));
    fs::create_directory(File("out"));
    Bmp2bwRun run;
    run.arguments = {"-j", jobs, "-o", File("out")};
    run.arguments.insert(run.arguments.end(), inputs.begin(), inputs.end());
    const Bmp2bwResult result = RunBmp2bw(run);
    EXPECT_EQ(result.exitCode, 1);
    const Snapshot outputs = TakeSnapshot(File("out"));
    // The first run, with one job, becomes the reference and is itself compared with the export.
    // The later runs are compared with it alone.
    if (first.empty()) {
      first = outputs;
      firstErrors = result.err;
      for (std::size_t i = 0; i < 24; ++i) {
        const Bytes input = ReadFileBytes(inputs[i]);
        // Must stay the opposite of the conditions used when the inputs were made.
        const bool good = i % 5 != 3 && i % 7 != 4;
        const std::string name = std::to_string(i) + ".bmp";
        EXPECT_EQ(first.count(name), good ? 1u : 0u) << name;
        if (good) {
          EXPECT_TRUE(first[name].bytes == ExportOutput(input)) << name;
        }
      }
    }
    // The whole text is compared, so the messages must also come in the same order whichever
    // worker finishes first.
    EXPECT_EQ(result.err, firstErrors);
    EXPECT_TRUE(outputs == first);
  }
  EXPECT_NE(firstErrors.find("missing.bmp: cannot be opened: No such file or directory"),
            std::string::npos);
}

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
