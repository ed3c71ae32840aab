// test_kit_config.cpp: making and reading config.lsn with lectern-kit config.
#include <gtest/gtest.h>

#include <sstream>

#include "kit/cli/subcommands.h"
#include "kit/course/config_file.h"
#include "test_kit_dir.h"

namespace lectern::kit_test {
namespace {

// Runs the config subcommand in a scratch folder, both to write config.lsn from options and to
// show files given byte by byte. The first two tests share the helper that builds the "new"
// command line: one compares the exact bytes written and parses them again with read_config, the
// other expects an error and no file at all. The third skips writing through the tool and puts odd
// bytes on disk itself, since "new" would refuse some of them. In each test a table holds the
// cases, and every case gets its own folder, so no file is left over from the one before.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  // Values above 127 go through the cast to char, and zeros are kept as ordinary bytes, where a
  // string built from a C literal would stop at the first one.
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// "config new" with `options`, writing config.lsn into `dir`.
std::vector<std::string> config_new_args(const std::vector<std::string>& options,
                                         const ScratchDir& dir) {
  // The subcommand's own word comes first and the output path last, so a case lists just the
  // options it is about.
  std::vector<std::string> args = {"new"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--out", dir / "config.lsn"});
  return args;
}

// Byte 0 is the row count, and bytes 3 and 4 are the calibration, low byte first. For 100 ms, 2500
// x 4 + 1 gives 10001 passes of 10 us, or 100.01 ms, and 2500 is 0x09C4, stored as C4 09.
TEST(KitConfig, NewWritesWhatThePlayerReadsBack) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    const char* said;
  };
  const Case cases[] = {
      {{"--rows", "25", "--calibration", "250"},
       bytes({25, 0, 0, 250, 0, 0, 0, 0, 0}),
       "25 rows, calibration 250, delay unit 10.01 ms"},
      // A delay unit is calibration x 4 + 1 passes of 10 us: 10 ms is nearest 250 (10.01 ms).
      // A new course fits the commonest terminal, 80 x 24.
      {{"--delay-ms", "10"},
       bytes({24, 0, 0, 250, 0, 0, 0, 0, 0}),
       "24 rows, calibration 250, delay unit 10.01 ms"},
      {{"--rows", "50", "--delay-ms", "100"},
       bytes({50, 0, 0, 0xC4, 0x09, 0, 0, 0, 0}),
       "50 rows, calibration 2500, delay unit 100.01 ms"},
      // 1.05 ms asks for calibration 26, whose byte 0x1A would end the file: 25 is as near.
      {{"--rows", "1", "--delay-ms", "1.05"},
       bytes({1, 0, 0, 25, 0, 0, 0, 0, 0}),
       "1 row, calibration 25, delay unit 1.01 ms"},
      {{"--rows", "255", "--delay-ms", "0"},
       bytes({255, 0, 0, 0, 0, 0, 0, 0, 0}),
       "255 rows, calibration 0, delay unit 0.01 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ScratchDir dir;
    std::ostringstream out, err;
    const std::vector<std::string> args = config_new_args(c.args, dir);
    // A failure ends the test here, because the checks below need the file to exist.
    ASSERT_EQ(run_subcommand(kConfigCommand, args, out, err), 0) << err.str();
    EXPECT_EQ(dir.read("config.lsn"), c.file);
    EXPECT_EQ(dir.relative(out.str()), std::string("config.lsn: ") + c.said + "\n");
    // The bytes parsed are the expected ones, which the check above has compared with the file on
    // disk.
    ConfigInfo info = read_config(c.file);
    // The last row counts from 0, so one is added to get the total. The cast matters for 255 rows:
    // where char is signed, that byte would otherwise compare as -1.
    EXPECT_EQ(info.screen_last_row + 1, static_cast<unsigned char>(c.file[0]));
    EXPECT_TRUE(info.warnings.empty());
  }
}

// Status 2 goes with options that cannot be read or do not go together, status 1 with numbers that
// are read but do not fit. So "1e300" gives 2 for --rows, which takes whole numbers, but 1 for
// --delay-ms, where it is a number out of range. The longest delay, 327.65 ms, is 32765 passes,
// from calibration 8191. Calibration 2573 is 0x0A0D, whose low byte comes first and so makes the
// pair 0D 0A.
TEST(KitConfig, RefusesWhatTheFileCannotHold) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // A part of the message is enough, as it is searched for in the error output.
    const char* said;
  };
  const Case cases[] = {
      {{"--rows", "26", "--calibration", "250"},
       1,
       "error: 26 rows cannot be written: its byte 0 would be 0x1A, which ends the file"},
      {{"--rows", "0", "--calibration", "250"}, 1, "error: a screen has 1 to 255 rows"},
      {{"--rows", "256", "--calibration", "250"}, 1, "error: a screen has 1 to 255 rows"},
      {{"--calibration", "26"},
       1,
       "error: the file cannot be written: its byte 3 would be 0x1A, which ends the file"},
      {{"--calibration", "2573"},
       1,
       "error: the file cannot be written: its bytes 3 and 4 would be 0x0D 0x0A, which read as "
       "one byte"},
      {{"--delay-ms", "400"}, 1, "error: a delay unit lasts 0.01 ms to 327.65 ms"},
      {{"--delay-ms", "x"}, 2, "--delay-ms needs a number of milliseconds, 0 or more, not 'x'"},
      {{"--rows", "25"}, 2, "give one of --delay-ms and --calibration"},
      {{"--rows", "2.5", "--delay-ms", "1"}, 2, "--rows needs a whole number, not '2.5'"},
      // Numbers are read as whole numbers, however large or odd, and refused with the range.
      {{"--rows", "1e300", "--delay-ms", "1"}, 2, "--rows needs a whole number, not '1e300'"},
      {{"--rows", "99999999999999999999", "--delay-ms", "1"},
       1,
       "error: a screen has 1 to 255 rows"},
      {{"--calibration", "1e20"}, 2, "--calibration needs a whole number, not '1e20'"},
      {{"--calibration", "4294967296"}, 1, "error: the calibration is a 16-bit word (0 to 65535)"},
      {{"--calibration", "nan"}, 2, "--calibration needs a whole number, not 'nan'"},
      {{"--delay-ms", "nan"}, 2, "--delay-ms needs a number of milliseconds, 0 or more"},
      {{"--delay-ms", "1e300"}, 1, "error: a delay unit lasts 0.01 ms to 327.65 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    ScratchDir dir;
    std::ostringstream out, err;
    const std::vector<std::string> args = config_new_args(c.args, dir);
    EXPECT_EQ(run_subcommand(kConfigCommand, args, out, err), c.status);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    // A refusal must come before the file is created, or a rejected command would leave a partial
    // config behind.
    EXPECT_FALSE(dir.exists("config.lsn"));
  }
}

// Calibration 250 gives a delay_unit of 1000 and 1001 passes, so the timeout is 45 x 1001 x 10 us,
// or 450.45 ms. With both calibration bytes missing the value is -1, the unit -4 and the passes
// would be -3, shown as 0. Calibration 8192 x 4 is 32768, which wraps to -32768 in 16 bits. Each
// string follows its length byte: the one of 15 loses its last letter but is still read to its
// end, so the next length is found in the right place.
TEST(KitConfig, ShowReadsOddFilesAsThePlayerDoes) {
  struct Case {
    const char* name;
    std::string file;
    const char* shown;  // the lines of show after the file name
    // Empty means that nothing at all may be written to standard error.
    const char* warned;
  };
  const Case cases[] = {
      {"plain", bytes({25, 0, 0, 250, 0, 0, 0, 0, 0}),
       "  screen rows:      25 (rows 0 to 24)\n"
       "  reserved bytes:   0, 0\n"
       "  calibration:      250 (delay_unit 1000)\n"
       "  delay unit:       10.01 ms (1001 passes of 10 us)\n"
       "  timeout period:   450.45 ms (45 x 1001 polls of 10 us)\n"
       "  reserved strings: \"\", \"\", \"\", \"\"\n",
       ""},
      {"strings, one too long, and CR LF read as one byte",
       bytes({24,  7,   9,   1,   0,   2,   'h', 'i', 0,   15,  'a', 'b',  'c',  'd', 'e',
              'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 2,   0x0D, 0x0A, 'x'}),
       "  screen rows:      24 (rows 0 to 23)\n"
       "  reserved bytes:   7, 9\n"
       "  calibration:      1 (delay_unit 4)\n"
       "  delay unit:       0.05 ms (5 passes of 10 us)\n"
       "  timeout period:   2.25 ms (45 x 5 polls of 10 us)\n"
       "  reserved strings: \"hi\", \"\", \"abcdefghijklmn\", \"\\x0Ax\"\n",
       "warning: string 2 is 15 bytes long; the player keeps only the first 14\n"},
      {"short: missing bytes count as -1", bytes({25, 0}),
       "  screen rows:      25 (rows 0 to 24)\n"
       "  reserved bytes:   0, -1\n"
       "  calibration:      -1 (delay_unit -4)\n"
       "  delay unit:       0.00 ms (0 passes of 10 us)\n"
       "  timeout period:   0.00 ms (45 x 0 polls of 10 us)\n"
       "  reserved strings: \"\", \"\", \"\", \"\"\n",
       "warning: the file ends after 2 of the 9 bytes the player reads; missing bytes count as "
       "-1\n"},
      {"no rows, and a calibration that wraps", bytes({0, 0, 0, 0x00, 0x20, 0, 0, 0, 0, 0x1A}),
       "  screen rows:      0\n"
       "  reserved bytes:   0, 0\n"
       "  calibration:      8192 (delay_unit -32768)\n"
       "  delay unit:       0.00 ms (0 passes of 10 us)\n"
       "  timeout period:   0.00 ms (45 x 0 polls of 10 us)\n"
       "  reserved strings: \"\", \"\", \"\", \"\"\n",
       "warning: a screen of 0 rows cannot be cleared: the player stops with \"line number too "
       "large: 0\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("config.lsn", c.file);
    std::ostringstream out, err;
    // Odd contents are reported as warnings and still end with status 0.
    EXPECT_EQ(run_subcommand(kConfigCommand, {"show", dir / "config.lsn"}, out, err), 0);
    EXPECT_EQ(dir.relative(out.str()), std::string("config.lsn\n") + c.shown);
    std::string warned = dir.relative(err.str());
    if (*c.warned == '\0') {
      EXPECT_EQ(warned, "");
    } else {
      // The file name must stand directly before the warning, though other text may surround the
      // pair.
      EXPECT_NE(warned.find(std::string("config.lsn: ") + c.warned), std::string::npos) << warned;
    }
  }
}

}  // namespace
}  // namespace lectern::kit_test
