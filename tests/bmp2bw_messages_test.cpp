// Every line bmp2bw can show a user, each in the situation that brings it, word for word: one
// table, so that a changed or lost message is a failed row. {W} stands for the work directory.
#ifdef BWSHADE_BMP2BW_PATH

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "bmp2bw_runner.h"
#include "support/bmp_builder.h"

namespace bwshade::test {
namespace {

namespace fs = std::filesystem;

// Replaces every occurrence of from, which must not be empty: an empty one would be found at every
// position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Continues after the inserted text, so a replacement that itself contains from is not
    // expanded again.
    at += to.size();
  }
  return text;
}

Bytes SmallPicture() {
  BmpFields fields;
  fields.biWidth = 2;
  fields.biHeight = 3;
  // 24 bytes for 3 rows make 8 bytes a row. The cut-short rows of the table below rely on this
  // size.
  fields.pixels.assign(24, 200);
  return BuildBmp(fields);
}

// The conventional unprivileged user.
constexpr uid_t kNobody = 65534;

// Ends each message that comes with exit code 2, the code for a wrong command line; messages with
// exit code 1 stand without it.
const char kTryHelp[] = "Try 'bmp2bw --help' for more information.\n";

TEST(Bmp2bwMessagesTest, EveryMessageWordForWord) {
  ScratchDirectory work;
  const std::string w = work.Path();
  const Bytes picture = SmallPicture();
  work.Write("a.bmp", picture);
  // Two bytes are enough to be told that the signature is wrong. The one-byte file of the progress
  // test gets a different message, that it ends inside the headers.
  work.Write("text.bmp", {'h', 'i'});
  // Of the 24 pixel bytes 14 are left: one whole row of 8 and 6 bytes of the second. Only whole
  // rows count, hence "1 of 3 rows present" in the expected text.
  work.Write("cut.bmp", Bytes(picture.begin(), picture.end() - 10));
  fs::create_directories(w + "/one");
  fs::create_directories(w + "/two");
  fs::create_directories(w + "/out");
  fs::create_directories(w + "/folder.bmp");
  fs::create_directories(w + "/locked");
  // Read and search permission for everyone but write permission for no one, so creating a file in
  // it is refused to any user but a privileged one.
  fs::permissions(w + "/locked", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  // Two inputs that share a file name would both become a.bmp in one output directory; the batch
  // has to skip the second.
  work.Write("one/a.bmp", picture);
  work.Write("two/a.bmp", picture);
  work.Write("b2.bmp", picture);
  const std::string palette = "#000000\nffffff\nff00\n";
  work.Write("panel.txt", Bytes(palette.begin(), palette.end()));
  fs::create_directories(w + "/linked");
  // The link makes linked/a.bmp and b2.bmp one file under two names. Writing the output of
  // one/a.bmp into linked would then overwrite the input b2.bmp, which can be seen only by
  // comparing the files themselves, not their paths.
  fs::create_hard_link(w + "/b2.bmp", w + "/linked/a.bmp");
  // Longer than the 255 bytes that common Linux file systems allow for one name, so opening the
  // output fails with "File name too long".
  const std::string longName(300, 'n');
  // The rows are initialised by position, so a row that needs a later flag has to spell out those
  // before it: the closed-output row gives false three times and then true.
  struct Row {
    const char* situation;
    std::vector<std::string> arguments;
    int exitCode;
    std::string errors;
    bool terminalOutput = false;
    // Runs as a user without write permission where the test runs as root, who has it anywhere.
    bool unprivileged = false;
    bool terminalErrors = false;
    bool closedOutput = false;
  };
  // A std::string rather than the array itself, so that a string literal can be joined to it with
  // +.
  const std::string usage = std::string(kTryHelp);
  // The sizes in the pixel-limit rows follow from the 2 x 3 picture. "--fit 30000" makes it 20000
  // x 30000, or 600000000 pixels, above 268435456. Turned by 90 degrees it is 3 x 2, so "--fit 9"
  // gives 9 x 6, or 54 pixels, above the 50 allowed. A box has its size on the command line, so
  // 30000x30000 is already a usage error with exit code 2, while a longer side is judged only
  // against an input.
  const Row rows[] = {
      {"unknown option",
       {"--frobnicate", "a", "b"},
       2,
       "bmp2bw: unknown option --frobnicate\n" + usage},
      {"-o without a value", {"a.bmp", "-o"}, 2, "bmp2bw: option -o needs a directory\n" + usage},
      {"--dither without a table",
       {"--dither", "fs", "a", "b"},
       2,
       "bmp2bw: option --dither needs --depth 1, 2, 4 or 8 or --palette\n" + usage},
      {"unknown --dither method",
       {"--depth", "1", "--dither", "floyd", "a", "b"},
       2,
       "bmp2bw: floyd is not a dithering method: none, fs, atkinson, bayer, jarvis, stucki, "
       "burkes, sierra, sierra2, sierra-lite or blue-noise\n" +
           usage},
      {"--gamma without a value",
       {"a", "b", "--gamma"},
       2,
       "bmp2bw: option --gamma needs a gamma from 0.1 to 10\n" + usage},
      {"--gamma out of range",
       {"--gamma", "12", "a", "b"},
       2,
       "bmp2bw: 12 is not a gamma from 0.1 to 10\n" + usage},
      {"--linear at 24 bits",
       {"--linear", "a", "b"},
       2,
       "bmp2bw: option --linear needs --depth 1, 2, 4 or 8 or --palette\n" + usage},
      {"--palette without a value",
       {"a", "b", "--palette"},
       2,
       "bmp2bw: option --palette needs a palette: a list of colours RRGGBB,RRGGBB,... or a "
       "file\n" +
           usage},
      {"--palette list with a bad colour",
       {"--palette", "000000,fffff", "a", "b"},
       2,
       "bmp2bw: --palette 000000,fffff: colour 2: \"fffff\" is not RRGGBB\n" + usage},
      {"--palette file with a bad line",
       {"--palette", "{W}/panel.txt", "a", "b"},
       2,
       "bmp2bw: --palette {W}/panel.txt: line 3: \"ff00\" is not a colour\n" + usage},
      {"--palette larger than the depth",
       {"--depth", "1", "--palette", "000000,ffffff,ff0000", "a", "b"},
       2,
       "bmp2bw: a palette of 3 colours needs --depth 2 or a larger one of 1, 2, 4 and 8\n" + usage},
      {"--grey with --palette",
       {"--grey", "--palette", "000000,ffffff", "a", "b"},
       2,
       "bmp2bw: options --grey and --palette cannot be combined\n" + usage},
      {"-j without a value",
       {"a", "b", "--jobs"},
       2,
       "bmp2bw: option --jobs needs a number of jobs\n" + usage},
      {"-j of no jobs",
       {"-j", "0", "a", "b"},
       2,
       "bmp2bw: 0 is not a number of jobs from 1 to 256\n" + usage},
      {"-j of too many",
       {"-j300", "a", "b"},
       2,
       "bmp2bw: 300 is not a number of jobs from 1 to 256\n" + usage},
      {"--fit without a value",
       {"a", "b", "--fit"},
       2,
       "bmp2bw: option --fit needs a side length N or a box WxH in pixels\n" + usage},
      {"--fit of no size",
       {"--fit", "0x4", "a", "b"},
       2,
       "bmp2bw: 0x4 is not a side length N nor a box WxH, each from 1 to 268435456 pixels\n" +
           usage},
      {"--rotate without a value",
       {"a", "b", "--rotate"},
       2,
       "bmp2bw: option --rotate needs a turn: 90, 180 or 270\n" + usage},
      {"--rotate of no quarter turn",
       {"--rotate", "45", "a", "b"},
       2,
       "bmp2bw: 45 is not a clockwise turn: 90, 180 or 270\n" + usage},
      {"--filter without a value",
       {"a", "b", "--filter"},
       2,
       "bmp2bw: option --filter needs a filter: box, triangle, catmull-rom or lanczos\n" + usage},
      {"--filter unknown",
       {"--fit", "9", "--filter", "cubic", "a", "b"},
       2,
       "bmp2bw: cubic is not a filter: box, triangle, catmull-rom or lanczos\n" + usage},
      {"--background without a value",
       {"a", "b", "--background"},
       2,
       "bmp2bw: option --background needs a colour RRGGBB\n" + usage},
      {"--background of no colour",
       {"--fit", "9x9", "--background", "red", "a", "b"},
       2,
       "bmp2bw: red is not a colour RRGGBB of six hexadecimal digits\n" + usage},
      {"--crop without a box",
       {"--crop", "a", "b"},
       2,
       "bmp2bw: option --crop needs --fit WxH\n" + usage},
      {"--background without padding",
       {"--fit", "9", "--background", "000000", "a", "b"},
       2,
       "bmp2bw: option --background needs --fit WxH without --crop: only padding shows it\n" +
           usage},
      {"--filter without a fit",
       {"--filter", "box", "a", "b"},
       2,
       "bmp2bw: option --filter needs --fit\n" + usage},
      {"box over the pixel limit",
       {"--fit", "30000x30000", "a", "b"},
       2,
       "bmp2bw: --fit 30000x30000 is larger than --max-pixels 268435456 or wider than 67108863 "
       "pixels\n" +
           usage},
      {"longer side over the pixel limit",
       {"--fit", "30000", "{W}/a.bmp", "{W}/big.bmp"},
       1,
       "bmp2bw: {W}/a.bmp: fitted picture of 20000 x 30000 pixels is larger than --max-pixels "
       "268435456; nothing written\n"},
      {"longer side over --max-pixels",
       {"--max-pixels", "50", "--rotate", "90", "--fit", "9", "{W}/a.bmp", "{W}/big.bmp"},
       1,
       "bmp2bw: {W}/a.bmp: fitted picture of 9 x 6 pixels is larger than --max-pixels 50; "
       "nothing written\n"},
      {"one file", {"a"}, 2, "bmp2bw: expected an input and an output file\n" + usage},
      {"-o without inputs", {"-o", "{W}/out"}, 2, "bmp2bw: no input files given\n" + usage},
      {"missing output directory",
       {"-o", "{W}/nowhere", "{W}/a.bmp"},
       1,
       "bmp2bw: {W}/nowhere: not a directory (No such file or directory)\n"},
      {"output directory that is a file",
       {"-o", "{W}/a.bmp", "{W}/text.bmp"},
       1,
       "bmp2bw: {W}/a.bmp: not a directory\n"},
      {"two inputs of one name",
       {"-o", "{W}/out", "{W}/one/a.bmp", "{W}/two/a.bmp"},
       1,
       "bmp2bw: {W}/two/a.bmp: has the same file name as an earlier input; skipped\n"},
      {"standard input in a batch",
       {"-o", "{W}/out", "-"},
       1,
       "bmp2bw: -: standard input has no file name to write into a directory\n"},
      {"missing input",
       {"{W}/missing.bmp", "{W}/b.bmp"},
       1,
       "bmp2bw: {W}/missing.bmp: cannot be opened: No such file or directory\n"},
      {"input that is a directory",
       {"{W}/folder.bmp", "{W}/b.bmp"},
       1,
       "bmp2bw: {W}/folder.bmp: is a directory\n"},
      {"input whose reading fails",
       {"/proc/self/mem", "{W}/b.bmp"},
       1,
       "bmp2bw: /proc/self/mem: cannot be read: Input/output error\n"},
      {"input that is no BMP",
       {"{W}/text.bmp", "{W}/b.bmp"},
       1,
       "bmp2bw: {W}/text.bmp: not a BMP file (it does not start with \"BM\")\n"},
      {"input cut short",
       {"{W}/cut.bmp", "{W}/b.bmp"},
       1,
       "bmp2bw: {W}/cut.bmp: picture cut short: 1 of 3 rows present; nothing written "
       "(--keep-partial converts what is there)\n"},
      {"input cut short, kept",
       {"--keep-partial", "{W}/cut.bmp", "{W}/kept.bmp"},
       0,
       "bmp2bw: {W}/cut.bmp: picture cut short: 1 of 3 rows present; converted what is there, "
       "the missing rows white\n"},
      {"output in a missing directory",
       {"{W}/a.bmp", "{W}/missing/b.bmp"},
       1,
       "bmp2bw: {W}/missing/b.bmp: could not be written: No such file or directory\n"},
      {"output name too long",
       {"{W}/a.bmp", "{W}/" + longName},
       1,
       "bmp2bw: {W}/" + longName + ": could not be written: File name too long\n"},
      {"output that is a directory",
       {"{W}/a.bmp", "{W}/out"},
       1,
       "bmp2bw: {W}/out: could not be written: Is a directory\n"},
      {"output in a directory it may not write",
       {"{W}/a.bmp", "{W}/locked/b.bmp"},
       1,
       "bmp2bw: {W}/locked/b.bmp: could not be written: Permission denied\n",
       false,
       true},
      {"output on a full device",
       {"{W}/a.bmp", "/dev/full"},
       1,
       "bmp2bw: /dev/full: could not be written: No space left on device\n"},
      {"standard output on a terminal",
       {"{W}/a.bmp", "-"},
       2,
       "bmp2bw: -: standard output is a terminal; redirect it to a file or a pipe\n" + usage,
       true},
      {"-o onto an input",
       {"-o", "{W}", "{W}/a.bmp"},
       1,
       "bmp2bw: {W}/a.bmp: would replace the input {W}/a.bmp; --in-place allows it\n"},
      {"-o with --in-place onto another input",
       {"--in-place", "-o", "{W}/linked", "{W}/one/a.bmp", "{W}/b2.bmp"},
       1,
       "bmp2bw: {W}/linked/a.bmp: would replace the input {W}/b2.bmp, which is not its own\n"},
      {"a terminal by another name",
       {"{W}/a.bmp", "/dev/ptmx"},
       2,
       "bmp2bw: /dev/ptmx: is a terminal; write the picture to a file or a pipe\n" + usage},
      {"standard error on a terminal",
       {"{W}/a.bmp", "/dev/stderr"},
       2,
       "bmp2bw: /dev/stderr: is a terminal; write the picture to a file or a pipe\n" + usage,
       false,
       false,
       true},
      {"standard output closed",
       {"{W}/a.bmp", "-"},
       1,
       "bmp2bw: -: standard output is closed; nothing written\n",
       false,
       false,
       false,
       true},
  };
  // The rows run in order in one work directory, so no row may change a file that a later one
  // reads; a.bmp is still the input of the last row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    Bmp2bwRun run;
    for (const std::string& argument : row.arguments) {
      // Only now is the work directory's path known to the row, so {W} is filled in here and again
      // in the expected text.
      run.arguments.push_back(Replace(argument, "{W}", w));
    }
    run.terminalOutput = row.terminalOutput;
    run.terminalErrors = row.terminalErrors;
    run.closedOutput = row.closedOutput;
    // Root ignores the directory's permission bits, so the row would succeed there; any other user
    // is already refused and keeps its own identity.
    if (row.unprivileged && geteuid() == 0) run.user = kNobody;
    const Bmp2bwResult result = RunBmp2bw(run);
    EXPECT_EQ(result.exitCode, row.exitCode);
    // Compares the whole of standard error, so an extra line fails the row just as a changed or
    // lost one does.
    EXPECT_EQ(result.err, Replace(row.errors, "{W}", w));
  }
}

// Cuts every progress line out of text and gives the files-done counts they showed, in order;
// -1 for a line that is not of the form "\rbmp2bw: D of TOTAL files, R.R files/s" + clear.
std::vector<int> TakeProgress(std::string& text, int total) {
  // The carriage return takes the cursor back to the start of the line, so each progress line is
  // drawn over the one before it.
  const std::string begin = "\rbmp2bw: ";
  // The escape sequence erases from the cursor to the end of the line; without it the tail of a
  // longer earlier line would stay visible.
  const std::string end = " files/s\x1b[K";
  std::vector<int> counts;
  // The search resumes at the same position after an erase, because the text that followed the cut
  // line has moved up to it.
  for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
    const std::size_t stop = text.find(end, at);
    // A progress line without its end stays in the text, where the caller's comparison with the
    // expected lines then fails.
    if (stop == std::string::npos) break;
    const std::string line = text.substr(at + begin.size(), stop - at - begin.size());
    int done = -1;
    double rate = -1;
    char check[64] = "";
    // The last conversion is there to catch anything after the rate: it would raise sscanf's count
    // to 3, so a count of exactly 2 means nothing follows. Its limit of 63 leaves room in check
    // for the terminating null.
    const std::string form = "%d of " + std::to_string(total) + " files, %lf%63s";
    // The dot has to be the last character but one, which means exactly one decimal. In "3 of 3
    // files, 12.5", of 18 characters, it is at index 16. A rate such as 12.50 or 12 is refused.
    const bool wellFormed = std::sscanf(line.c_str(), form.c_str(), &done, &rate, check) == 2 &&
                            line.find('.') == line.size() - 2;
    counts.push_back(wellFormed ? done : -1);
    text.erase(at, stop + end.size() - at);
  }
  return counts;
}

// To be used after TakeProgress: it removes only the bare clearing sequence that precedes an
// ordinary line, not a progress line.
std::string WithoutClearing(std::string text) { return Replace(text, "\r\x1b[K", ""); }

// On a terminal a batch redraws one progress line and ends with a summary; -q leaves both out.
// Lines of the files come in the order of the inputs, each after the progress line is cleared.
TEST(Bmp2bwMessagesTest, ProgressAndSummaryOnATerminal) {
  ScratchDirectory work;
  fs::create_directory(work.File("out"));
  const std::string a = work.Write("a.bmp", SmallPicture());
  const std::string bad = work.Write("bad.bmp", {'x'});
  const std::string missing = work.File("missing.bmp");
  // The two failures in the order of the inputs, which has to hold even though the runs below use
  // two jobs.
  const std::string lines = "bmp2bw: " + bad + ": file ends inside the BMP headers\n" +
                            "bmp2bw: " + missing +
                            ": cannot be opened: No such file or directory\n";
  struct Row {
    std::vector<std::string> options;
    std::string summary;  // empty: no progress either
  };
  // The order matters, since all rows write to one output directory: the first converts a.bmp, and
  // only because of that does --skip-existing find one file already there in the second. The
  // numbers of a summary add up to the 3 inputs.
  const Row rows[] = {
      {{}, "bmp2bw: 1 converted, 2 failed\n"},
      {{"--skip-existing"}, "bmp2bw: 0 converted, 1 already there, 2 failed\n"},
      {{"-q"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.summary);
    Bmp2bwRun run;
    run.arguments = row.options;
    run.arguments.insert(run.arguments.end(), {"-j", "2", "-o", work.File("out"), a, bad, missing});
    // Progress and summary are expected only where standard error is a terminal, so the run is
    // given one.
    run.terminalErrors = true;
    const Bmp2bwResult result = RunBmp2bw(run);
    EXPECT_EQ(result.exitCode, 1);
    // A copy, because TakeProgress cuts the progress lines out of the string it is given;
    // result.err stays whole for the failure messages.
    std::string text = result.err;
    const std::vector<int> counts = TakeProgress(text, 3);
    if (row.summary.empty()) {
      EXPECT_TRUE(counts.empty());
      // With -q the lines of the failed files still appear, and with no clearing sequences around
      // them, as there is no progress line to clear.
      EXPECT_EQ(text, lines);
      continue;
    }
    // Has to be an assertion: front() and back() below are undefined for an empty vector.
    ASSERT_FALSE(counts.empty()) << result.err;
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    // Together with the sorted order this rules out the -1 of a malformed line anywhere in the
    // list, not just at its start.
    EXPECT_GE(counts.front(), 0);
    // Failed files count as done too, so the last line drawn has to show all 3.
    EXPECT_EQ(counts.back(), 3);
    // The clearing sequence is 4 characters long: carriage return, escape, "[" and "K". Finding it
    // exactly that far before the summary proves that the progress line is cleared first and that
    // nothing follows the summary.
    EXPECT_EQ(text.rfind("\r\x1b[K" + row.summary), text.size() - row.summary.size() - 4);
    EXPECT_EQ(WithoutClearing(text), lines + row.summary);
  }
}

}  // namespace
}  // namespace bwshade::test

#endif  // BWSHADE_BMP2BW_PATH
