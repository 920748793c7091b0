// bmp2bw.exe under Windows (and Wine): file names beyond any ANSI code page, a batch on several
// threads, in-place conversion, a cut-short input that leaves the old output, standard output.
// The program is found beside the test program, where the build puts both.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bwshade/bwshade.h"
#include "support/bmp_builder.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// Runs the converter program as a child process and compares what it writes, byte for byte, with a
// result made in this process through the library. The fixture builds one picture, shades it with
// BMP2BWShade into the expected bytes and makes a working directory with a difficult name. Each
// test writes input files there, starts the program through RunIn and then looks at the exit code,
// the captured error text and the files left behind.
struct Outcome {
  // Stays 999 when the process cannot be started, which matches neither the 0 nor the 1 the tests
  // expect.
  DWORD exitCode = 999;
  std::string err;
};

fs::path ProgramBesideTests() {
  std::wstring path(MAX_PATH, L'\0');
  // The call returns the number of characters copied, without the terminator, so the resize cuts
  // the unused zeros off before the path is taken apart.
  path.resize(GetModuleFileNameW(nullptr, &path[0], MAX_PATH));
  return fs::path(path).parent_path() / L"bmp2bw.exe";
}

// The TRUE in the attributes lets the child inherit the handle. CREATE_ALWAYS empties the file, so
// a second run in the same test does not see the first one's output.
HANDLE Inheritable(const fs::path& path) {
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs bmp2bw.exe with the arguments; standard output goes to out, standard error is returned.
Outcome RunProgram(const std::vector<std::wstring>& arguments, const fs::path& out,
                   const fs::path& errors) {
  // Quotes keep a path with spaces as one argument. Nothing is escaped, so an argument must not
  // contain a quote or end in a backslash.
  std::wstring line = L"\"" + ProgramBesideTests().wstring() + L"\"";
  for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = Inheritable(out);
  startup.hStdError = Inheritable(errors);
  PROCESS_INFORMATION process = {};
  Outcome outcome;
  // CreateProcessW may write into the command line, hence the mutable buffer. With no application
  // name given, the program is taken from the first quoted part.
  if (CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    // Without the wait the exit code could still read as "still active" and the output files could
    // be incomplete.
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &outcome.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  // These are the parent's own copies. Left open, they would make the next CREATE_ALWAYS on the
  // same files fail, because they share reading but not writing.
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  const Bytes text = ReadFileBytes(errors);
  outcome.err.assign(text.begin(), text.end());
  return outcome;
}

Bytes Picture() {
  BmpFields fields;
  fields.biWidth = 40;
  fields.biHeight = 30;
  // A row takes 40 * 3 = 120 bytes, already a multiple of four, so no fill is needed. Values wrap
  // at 256: i = 37 gives 259, stored as 3.
  for (int i = 0; i < 40 * 30 * 3; ++i) fields.pixels.push_back(static_cast<std::uint8_t>(i * 7));
  return BuildBmp(fields);
}

// A failed ASSERT leaves this helper but not the calling test, which goes on and fails at its
// later checks.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<std::wstring> Names(const fs::path& directory) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().wstring());
  }
  // Directory iteration has no fixed order, so two listings can be compared only once sorted.
  std::sort(names.begin(), names.end());
  return names;
}

class Bmp2bwWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(scratch.Path());
    // The space tests the quoting, and the last character takes two wchar_t units.
    work = root / L"Bilder \u00e4\u65e5\u672c \U0001F600";
    fs::create_directory(work);
    const std::string ascii = scratch.Write("in.bmp", input);
    const std::string out = scratch.File("expected.bmp");
    // Widening char by char is right for ASCII alone, so the scratch path must be ASCII.
    BMP2BWShade(std::wstring(ascii.begin(), ascii.end()).c_str(),
                std::wstring(out.begin(), out.end()).c_str());
    expected = ReadFileBytes(out);
    ASSERT_FALSE(expected.empty());
  }
  Outcome RunIn(const std::vector<std::wstring>& arguments) {
    // The captures go to root rather than work, so they never show up in a listing of work.
    return RunProgram(arguments, root / L"stdout", root / L"stderr");
  }

  ScratchDirectory scratch;
  fs::path root;
  fs::path work;
  const Bytes input = Picture();
  Bytes expected;
};

TEST_F(Bmp2bwWindowsTest, WideNamesSingleBatchAndInPlace) {
  const fs::path in = work / L"foto-\u00e9\u00df.bmp";
  WriteBytes(in, input);
  const fs::path out = work / L"schatten-\u4e2d\u6587.bmp";
  Outcome outcome = RunIn({in.wstring(), out.wstring()});
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  EXPECT_EQ(ReadFileBytes(out), expected);

  const fs::path batch = work / L"ausgabe-\u00f8";
  fs::create_directory(batch);
  std::vector<std::wstring> arguments = {L"-j", L"3", L"-o", batch.wstring()};
  for (const wchar_t* name : {L"eins-\u00e4.bmp", L"zwei-\u65e5.bmp", L"drei-\U0001F600.bmp"}) {
    WriteBytes(work / name, input);
    arguments.push_back((work / name).wstring());
  }
  outcome = RunIn(arguments);
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  for (const wchar_t* name : {L"eins-\u00e4.bmp", L"zwei-\u65e5.bmp", L"drei-\U0001F600.bmp"}) {
    EXPECT_EQ(ReadFileBytes(batch / name), expected);
  }

  // Input and output are the same file, so the whole picture must be read before its old contents
  // are replaced.
  outcome = RunIn({in.wstring(), in.wstring()});
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  EXPECT_EQ(ReadFileBytes(in), expected);
}

TEST_F(Bmp2bwWindowsTest, FailuresKeepTheOldOutputAndLeaveNothingBehind) {
  const fs::path cut = work / L"kurz-\u00e4.bmp";
  // After 54 header bytes, 246 remain: two full rows of 120 and 6 bytes of a third, hence "2 of
  // 30" below.
  WriteBytes(cut, Bytes(input.begin(), input.begin() + 300));
  const fs::path out = work / L"alt-\u00e4.bmp";
  const Bytes old = {'o', 'l', 'd'};
  WriteBytes(out, old);
  // Taken after both files are written, so any extra name afterwards is something the failed run
  // left.
  const std::vector<std::wstring> before = Names(work);
  Outcome outcome = RunIn({cut.wstring(), out.wstring()});
  EXPECT_EQ(outcome.exitCode, 1u);
  EXPECT_NE(outcome.err.find("picture cut short: 2 of 30 rows present"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadFileBytes(out), old);
  EXPECT_EQ(Names(work), before);

  outcome = RunIn({(work / L"fehlt.bmp").wstring(), out.wstring()});
  EXPECT_EQ(outcome.exitCode, 1u);
  EXPECT_NE(outcome.err.find("cannot be opened: No such file or directory"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(ReadFileBytes(out), old);
}

TEST_F(Bmp2bwWindowsTest, StandardOutputGetsThePicture) {
  const fs::path in = work / L"foto-\u00e9.bmp";
  WriteBytes(in, input);
  const Outcome outcome = RunIn({in.wstring(), L"-"});
  EXPECT_EQ(outcome.exitCode, 0u) << outcome.err;
  // Byte equality would also show a standard output in text mode, where each 0x0A byte becomes
  // two.
  EXPECT_EQ(ReadFileBytes(root / L"stdout"), expected);
}

}  // namespace
}  // namespace bwshade::test

#endif  // _WIN32
